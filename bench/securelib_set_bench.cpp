// SET chain validation beside OpenSSL on the test set's cardholder chain: ValidateCertChain
// over cardholder, CCA, GCA, BCA and root (types, names, periods, every signature, the trusted
// root) beside X509_verify_cert with the root in an X509_STORE and the CAs as untrusted.
#include <benchmark/benchmark.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>
#include <string>
#include <vector>

#include "crypto/bsafe_crypto_library.h"
#include "crypto_fixtures.h"
#include "floor.h"
#include "memory_stores.h"
#include "svc/cert_factory.h"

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

}  // namespace

BENCHMARK(SecurelibSetValidateCertChain);
BENCHMARK(SecurelibSetOpensslVerifyCert);
