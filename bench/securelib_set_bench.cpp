// The SET operations beside raw OpenSSL on the same keys, chains and data:
// - ValidateCertChain over cardholder, CCA, GCA, BCA and root (types, names, periods, every
//   signature, the trusted root) beside X509_verify_cert with the root in an X509_STORE;
// - InitSignOnly, AddSigner and the encoding beside CMS_sign with SHA-1, both carrying the
//   merchant chain; VerifyOnly with its five-certificate chain beside CMS_verify;
// - Envelop and DeEnvelop of 1 KiB beside one raw RSA operation and DES-CBC through EVP.
#include <benchmark/benchmark.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstdio>
#include <cstring>

#include <memory>
#include <string>
#include <vector>

#include "crypto/bsafe_crypto_library.h"
#include "crypto_fixtures.h"
#include "floor.h"
#include "memory_stores.h"
#include "svc/cert_factory.h"
#include "svc/enveloped_data.h"
#include "svc/signed_data.h"

namespace {

const char* const kChain[] = {"cardholder", "cca", "gca", "bca", "root"};

std::string Der(const char* name) { return ReadFile(std::string(SETPKI_DIR "/") + name + ".der"); }

void SecurelibSetValidateCertChain(benchmark::State& state) {
    CVKLBSAFECryptoLibrary library;
    CVKLOList chain;
    std::vector<std::unique_ptr<CVKLSETCertificate>> certs;
    for (const char* name : kChain) {
        certs.push_back(std::make_unique<CVKLSETCertificate>());
        CVKLItem der = Item(Der(name));
        certs.back()->PutDEREncoded(&der, nullptr);
        chain.AddLast(certs.back().get());
    }
    memstore::CertStore store;
    memstore::TRStore trusted;
    memstore::CRLStore crls;
    memstore::BCIStore bcis;
    CVKLSETCertificate* root = certs.back().get();
    CVKLItem thumb;
    root->GetThumb(&library, &thumb, nullptr);
    trusted.entries.push_back({static_cast<char*>(*root->GetIssuerName()),
                               memstore::Bytes(root->GetSerialNumber()), memstore::Bytes(&thumb),
                               "", ""});
    CVKLCertFactory* factory = CVKLCertFactory::Instance();
    for (auto _ : state) {
        EVKLErrorCode rc = factory->ValidateCertChain(&store, &trusted, &crls, &bcis, &chain,
                                                      0x8000, 0x80, 1, 0, &library, nullptr,
                                                      nullptr, nullptr);
        if (rc != eVKL_OK) state.SkipWithError("chain does not validate");
        trusted.calls.clear();
        bcis.calls.clear();
    }
    factory->Destroy();
    zov::bench::AgainstFloor(state, "SecurelibSetOpensslVerifyCert", "1.5x");
}

void SecurelibSetOpensslVerifyCert(benchmark::State& state) {
    std::vector<X509*> x;
    for (const char* name : kChain) {
        std::string der = Der(name);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
        x.push_back(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
    }
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, x.back());
    STACK_OF(X509)* untrusted = sk_X509_new_null();
    for (std::size_t i = 1; i + 1 < x.size(); ++i) sk_X509_push(untrusted, x[i]);
    for (auto _ : state) {
        X509_STORE_CTX* ctx = X509_STORE_CTX_new();
        X509_STORE_CTX_init(ctx, store, x[0], untrusted);
        X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx);
        X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_IGNORE_CRITICAL | X509_V_FLAG_NO_CHECK_TIME);
        X509_VERIFY_PARAM_set_auth_level(param, 0);
        if (X509_verify_cert(ctx) != 1) state.SkipWithError("openssl does not verify the chain");
        X509_STORE_CTX_free(ctx);
    }
    sk_X509_free(untrusted);
    X509_STORE_free(store);
    for (X509* c : x) X509_free(c);
}

// ---- signed data and envelopes

const char* const kMerchantChain[] = {"merchant", "mca", "gca", "bca", "root"};

EVP_PKEY* PemKey(const char* name) {
    std::FILE* f = std::fopen((std::string(SETPKI_DIR "/") + name + ".key").c_str(), "r");
    EVP_PKEY* key = f ? PEM_read_PrivateKey(f, nullptr, nullptr, nullptr) : nullptr;
    if (f) std::fclose(f);
    return key;
}

std::string KeyDer(EVP_PKEY* key) {
    unsigned char* der = nullptr;
    int n = i2d_PrivateKey(key, &der);
    std::string out(reinterpret_cast<char*>(der), n > 0 ? n : 0);
    OPENSSL_free(der);
    return out;
}

X509* X509Of(const char* name) {
    std::string der = Der(name);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    return d2i_X509(nullptr, &p, static_cast<long>(der.size()));
}

// The merchant chain, its key, the trusted root and the stores for both sides.
struct SetFixture {
    CVKLBSAFECryptoLibrary library;
    TestEntropy entropy;
    std::vector<std::unique_ptr<CVKLSETCertificate>> certs;
    CVKLOList chain;
    std::unique_ptr<CVKLKey> key;
    memstore::CertStore store;
    memstore::TRStore trusted;
    memstore::CRLStore crls;
    memstore::BCIStore bcis;
    std::string content = std::string(100, 'c');
    SetFixture() {
        for (const char* name : kMerchantChain) {
            certs.push_back(std::make_unique<CVKLSETCertificate>());
            CVKLItem der = Item(Der(name));
            certs.back()->PutDEREncoded(&der, nullptr);
            chain.AddLast(certs.back().get());
        }
        CVKLSETCertificate* root = certs.back().get();
        CVKLItem thumb;
        root->GetThumb(&library, &thumb, nullptr);
        trusted.entries.push_back({static_cast<char*>(*root->GetIssuerName()),
                                   memstore::Bytes(root->GetSerialNumber()),
                                   memstore::Bytes(&thumb), "", ""});
        EVP_PKEY* pkey = PemKey("merchant");
        CVKLItem bytes = Item(KeyDer(pkey));
        EVP_PKEY_free(pkey);
        key.reset(library.ImportKey(&bytes, nullptr, nullptr));
    }
};

void SecurelibSetSign(benchmark::State& state) {
    SetFixture f;
    CVKLSignedData signer(&f.library, &f.entropy, eHashAlg_SHA1, eSignAlg_SHA1WithRSAEncryption,
                          eProtocolSET);
    CVKLASN1EncDecOSS coder;
    coder.Init(nullptr);
    CVKLItem content = Item(f.content);
    for (auto _ : state) {
        CVKLHeap heap;
        TVKLSignedData sd{};
        CVKLItem der;
        if (signer.InitSignOnly(&sd, const_cast<TVKLOID*>(&VKLASN_data), &content, &f.chain,
                                nullptr, 0, nullptr, &heap) != eVKL_OK ||
            signer.AddSigner(&sd, f.certs[0].get(), f.key.get(), 0, 0, nullptr, &heap) !=
                eVKL_OK ||
            coder.Encode(eVKLPdu_SignedData, &sd, &der, nullptr, nullptr) != eVKL_OK)
            state.SkipWithError("signing failed");
        benchmark::DoNotOptimize(der.GetBuffer());
    }
    zov::bench::AgainstFloor(state, "SecurelibSetOpensslCmsSign", "1.3x");
}

void SecurelibSetOpensslCmsSign(benchmark::State& state) {
    std::vector<X509*> x;
    for (const char* name : kMerchantChain) x.push_back(X509Of(name));
    STACK_OF(X509)* extra = sk_X509_new_null();
    for (std::size_t i = 1; i < x.size(); ++i) sk_X509_push(extra, x[i]);
    EVP_PKEY* key = PemKey("merchant");
    std::string content(100, 'c');
    const unsigned flags = CMS_DETACHED | CMS_BINARY | CMS_NOSMIMECAP | CMS_PARTIAL;
    for (auto _ : state) {
        BIO* in = BIO_new_mem_buf(content.data(), static_cast<int>(content.size()));
        CMS_ContentInfo* cms = CMS_sign(nullptr, nullptr, extra, nullptr, flags);
        unsigned char* der = nullptr;
        if (cms == nullptr || CMS_add1_signer(cms, x[0], key, EVP_sha1(), flags) == nullptr ||
            CMS_final(cms, in, nullptr, flags) != 1 || i2d_CMS_ContentInfo(cms, &der) <= 0)
            state.SkipWithError("CMS_sign failed");
        OPENSSL_free(der);
        CMS_ContentInfo_free(cms);
        BIO_free(in);
    }
    EVP_PKEY_free(key);
    sk_X509_free(extra);
    for (X509* c : x) X509_free(c);
}

void SecurelibSetVerify(benchmark::State& state) {
    SetFixture f;
    CVKLSignedData signer(&f.library, &f.entropy, eHashAlg_SHA1, eSignAlg_SHA1WithRSAEncryption,
                          eProtocolSET);
    CVKLHeap keep;
    TVKLSignedData sd{};
    CVKLItem content = Item(f.content);
    signer.InitSignOnly(&sd, const_cast<TVKLOID*>(&VKLASN_data), &content, &f.chain, nullptr, 0,
                        nullptr, &keep);
    signer.AddSigner(&sd, f.certs[0].get(), f.key.get(), 0, 0, nullptr, &keep);
    CVKLCertFactory* factory = CVKLCertFactory::Instance();
    for (auto _ : state) {
        CVKLHeap heap;
        if (signer.VerifyOnly(&sd, CVKLSETCertificate::eMerchant,
                              const_cast<TVKLOID*>(&VKLASN_data), &content, &f.store, &f.crls,
                              &f.trusted, &f.bcis, factory, 0, nullptr, &heap) != eVKL_OK)
            state.SkipWithError("VerifyOnly failed");
        f.trusted.calls.clear();
        f.bcis.calls.clear();
        f.store.calls.clear();
    }
    factory->Destroy();
    zov::bench::AgainstFloor(state, "SecurelibSetOpensslCmsVerify", "1.5x");
}

void SecurelibSetOpensslCmsVerify(benchmark::State& state) {
    std::vector<X509*> x;
    for (const char* name : kMerchantChain) x.push_back(X509Of(name));
    STACK_OF(X509)* extra = sk_X509_new_null();
    for (std::size_t i = 1; i < x.size(); ++i) sk_X509_push(extra, x[i]);
    EVP_PKEY* key = PemKey("merchant");
    std::string content(100, 'c');
    const unsigned flags = CMS_DETACHED | CMS_BINARY | CMS_NOSMIMECAP | CMS_PARTIAL;
    BIO* in = BIO_new_mem_buf(content.data(), static_cast<int>(content.size()));
    CMS_ContentInfo* cms = CMS_sign(nullptr, nullptr, extra, nullptr, flags);
    CMS_add1_signer(cms, x[0], key, EVP_sha1(), flags);
    CMS_final(cms, in, nullptr, flags);
    BIO_free(in);
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, x.back());
    X509_STORE_set_purpose(store, X509_PURPOSE_ANY);
    X509_STORE_set_flags(store, X509_V_FLAG_IGNORE_CRITICAL);
    for (auto _ : state) {
        BIO* data = BIO_new_mem_buf(content.data(), static_cast<int>(content.size()));
        if (CMS_verify(cms, nullptr, store, data, nullptr, CMS_BINARY) != 1)
            state.SkipWithError("CMS_verify failed");
        BIO_free(data);
    }
    X509_STORE_free(store);
    CMS_ContentInfo_free(cms);
    EVP_PKEY_free(key);
    sk_X509_free(extra);
    for (X509* c : x) X509_free(c);
}

struct EnvelopeFixture {
    CVKLBSAFECryptoLibrary library;
    TestEntropy entropy;
    CVKLSETCertificate gateway;
    std::unique_ptr<CVKLKey> key;
    std::string t = std::string(1024, 't');
    EnvelopeFixture() {
        CVKLItem der = Item(Der("gateway"));
        gateway.PutDEREncoded(&der, nullptr);
        EVP_PKEY* pkey = PemKey("gateway");
        CVKLItem bytes = Item(KeyDer(pkey));
        EVP_PKEY_free(pkey);
        key.reset(library.ImportKey(&bytes, nullptr, nullptr));
    }
};

void SecurelibSetEnvelop(benchmark::State& state) {
    EnvelopeFixture f;
    CVKLEnvelopedData sender(&f.library, &f.entropy, eEncrAlg_DES_CBC_IV8,
                             eEncrAlg_PKCS_RSAPublicSET, eHashAlg_SHA1,
                             eSignAlg_SHA1WithRSAEncryption);
    CVKLItem t = Item(f.t);
    for (auto _ : state) {
        CVKLHeap heap;
        TVKLEnvelopedData env{};
        if (sender.Envelop(&env, const_cast<TVKLOID*>(&VKLASN_data), &f.gateway, &t, 0, nullptr,
                           &heap) != eVKL_OK)
            state.SkipWithError("Envelop failed");
    }
    zov::bench::AgainstFloor(state, "SecurelibSetOpensslSeal", "1.3x");
}

void SecurelibSetDeEnvelop(benchmark::State& state) {
    EnvelopeFixture f;
    CVKLEnvelopedData sender(&f.library, &f.entropy, eEncrAlg_DES_CBC_IV8,
                             eEncrAlg_PKCS_RSAPublicSET, eHashAlg_SHA1,
                             eSignAlg_SHA1WithRSAEncryption);
    CVKLEnvelopedData receiver(&f.library, &f.entropy, eEncrAlg_DES_CBC_IV8,
                               eEncrAlg_PKCS_RSAPrivateSET, eHashAlg_SHA1,
                               eSignAlg_SHA1WithRSAEncryption);
    CVKLItem t = Item(f.t);
    CVKLHeap keep;
    TVKLEnvelopedData env{};
    sender.Envelop(&env, const_cast<TVKLOID*>(&VKLASN_data), &f.gateway, &t, 0, nullptr, &keep);
    for (auto _ : state) {
        CVKLHeap heap;
        CVKLItem out;
        if (receiver.DeEnvelop(&env, nullptr, f.key.get(), &out, 0, nullptr, &heap) != eVKL_OK)
            state.SkipWithError("DeEnvelop failed");
    }
    zov::bench::AgainstFloor(state, "SecurelibSetOpensslOpen", "1.3x");
}

// One 1024-bit RSA operation without padding and DES-CBC over 1 KiB, the keys parsed once.
void SealOrOpen(benchmark::State& state, bool seal) {
    static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    static OSSL_PROVIDER* base = OSSL_PROVIDER_load(nullptr, "default");
    benchmark::DoNotOptimize(legacy);
    benchmark::DoNotOptimize(base);
    X509* cert = X509Of("gateway");
    EVP_PKEY* publicKey = X509_get_pubkey(cert);
    EVP_PKEY* privateKey = PemKey("gateway");
    EVP_CIPHER* des = EVP_CIPHER_fetch(nullptr, "DES-CBC", nullptr);
    std::vector<unsigned char> block(128, 0), out(128), data(1024 + 8, 't'), cipher(1024 + 16);
    block[1] = 1;
    unsigned char desKey[8] = {1, 2, 3, 4, 5, 6, 7, 8}, iv[8] = {};
    std::size_t n = out.size();
    EVP_PKEY_CTX* encrypt = EVP_PKEY_CTX_new(publicKey, nullptr);
    EVP_PKEY_encrypt_init(encrypt);
    EVP_PKEY_CTX_set_rsa_padding(encrypt, RSA_NO_PADDING);
    EVP_PKEY_encrypt(encrypt, out.data(), &n, block.data(), block.size());
    std::vector<unsigned char> sealed = out;
    for (auto _ : state) {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(seal ? publicKey : privateKey, nullptr);
        n = out.size();
        bool ok = seal ? EVP_PKEY_encrypt_init(ctx) == 1 &&
                             EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING) == 1 &&
                             EVP_PKEY_encrypt(ctx, out.data(), &n, block.data(), 128) == 1
                       : EVP_PKEY_decrypt_init(ctx) == 1 &&
                             EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_NO_PADDING) == 1 &&
                             EVP_PKEY_decrypt(ctx, out.data(), &n, sealed.data(), 128) == 1;
        EVP_PKEY_CTX_free(ctx);
        EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
        int len = 0, fin = 0;
        ok = ok && EVP_CipherInit_ex(c, des, nullptr, desKey, iv, seal ? 1 : 0) == 1 &&
             EVP_CIPHER_CTX_set_padding(c, seal ? 1 : 0) == 1 &&
             EVP_CipherUpdate(c, cipher.data(), &len, data.data(), seal ? 1024 : 1024 + 8) == 1 &&
             EVP_CipherFinal_ex(c, cipher.data() + len, &fin) == 1;
        EVP_CIPHER_CTX_free(c);
        if (!ok) state.SkipWithError("openssl failed");
    }
    EVP_PKEY_CTX_free(encrypt);
    EVP_CIPHER_free(des);
    EVP_PKEY_free(publicKey);
    EVP_PKEY_free(privateKey);
    X509_free(cert);
}

void SecurelibSetOpensslSeal(benchmark::State& state) { SealOrOpen(state, true); }
void SecurelibSetOpensslOpen(benchmark::State& state) { SealOrOpen(state, false); }

}  // namespace

BENCHMARK(SecurelibSetValidateCertChain);
BENCHMARK(SecurelibSetOpensslVerifyCert);
BENCHMARK(SecurelibSetSign);
BENCHMARK(SecurelibSetOpensslCmsSign);
BENCHMARK(SecurelibSetVerify);
BENCHMARK(SecurelibSetOpensslCmsVerify);
BENCHMARK(SecurelibSetEnvelop);
BENCHMARK(SecurelibSetOpensslSeal);
BENCHMARK(SecurelibSetDeEnvelop);
BENCHMARK(SecurelibSetOpensslOpen);
