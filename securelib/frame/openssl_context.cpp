#include "frame/openssl_context.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstdio>
#include <memory>

namespace {

struct Context {
    OSSL_LIB_CTX* context = nullptr;
    OSSL_PROVIDER* base = nullptr;
    OSSL_PROVIDER* legacy = nullptr;
    EVP_MD* sha1 = nullptr;

    Context() {
        context = OSSL_LIB_CTX_new();
        if (context == nullptr) return;
        base = OSSL_PROVIDER_load(context, "default");
        legacy = OSSL_PROVIDER_load(context, "legacy");
        if (base == nullptr || legacy == nullptr) {
            Release();
            return;
        }
        sha1 = EVP_MD_fetch(context, "SHA1", nullptr);
    }
    ~Context() { Release(); }
    void Release() {
        EVP_MD_free(sha1);
        if (legacy != nullptr) OSSL_PROVIDER_unload(legacy);
        if (base != nullptr) OSSL_PROVIDER_unload(base);
        OSSL_LIB_CTX_free(context);
        sha1 = nullptr;
        legacy = base = nullptr;
        context = nullptr;
    }
};

Context& TheContext() {
    static Context context;
    return context;
}

}  // namespace

OSSL_LIB_CTX* VKLOpenSSLContext() { return TheContext().context; }

int VKLOpenSSLReason() {
    const unsigned long error = ERR_peek_last_error();
    ERR_clear_error();
    return error == 0 ? 0 : ERR_GET_REASON(error);
}

namespace {

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

DigestContext StartSHA1() {
    DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    const EVP_MD* sha1 = TheContext().sha1;
    if (!context || sha1 == nullptr || EVP_DigestInit_ex(context.get(), sha1, nullptr) != 1) {
        context.reset();
    }
    return context;
}

}  // namespace

bool VKLSHA1(const unsigned char* data, std::size_t length, unsigned char digest[20]) {
    DigestContext context = StartSHA1();
    unsigned size = 0;
    return context && EVP_DigestUpdate(context.get(), data, length) == 1 &&
           EVP_DigestFinal_ex(context.get(), digest, &size) == 1 && size == 20;
}

bool VKLSHA1(FILE* stream, unsigned char digest[20]) {
    DigestContext context = StartSHA1();
    if (!context || stream == nullptr) return false;
    unsigned char block[4096];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, stream)) > 0) {
        if (EVP_DigestUpdate(context.get(), block, got) != 1) return false;
    }
    unsigned size = 0;
    return std::ferror(stream) == 0 && EVP_DigestFinal_ex(context.get(), digest, &size) == 1 &&
           size == 20;
}
