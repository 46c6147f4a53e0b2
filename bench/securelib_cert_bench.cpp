// The certificate services beside OpenSSL on the nine certificates of the test set: decoding
// with every part extracted beside d2i_X509 and reading the same parts (names as text, serial,
// validity, key usage, authority key, private-key period, basic constraints, the SET type);
// encoding beside i2d_X509; HMAC of 1 KiB beside OpenSSL's HMAC().
#include <benchmark/benchmark.h>
#include <openssl/hmac.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "crypto/bsafe_crypto_library.h"
#include "floor.h"
#include "svc/certificate.h"
#include "svc/wrapped_data.h"

namespace {

const std::vector<std::string>& Certificates() {
    static const std::vector<std::string> ders = [] {
        std::vector<std::string> out;
        for (const char* name : {"root", "bca", "gca", "cca", "mca", "pca", "cardholder",
                                 "merchant", "gateway"}) {
            std::ifstream in(std::string(SETPKI_DIR "/") + name + ".der", std::ios::binary);
            out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return out;
    }();
    return ders;
}

void SecurelibCertDecode(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& der : Certificates()) {
            CVKLSETCertificate cert;
            cert.PutDEREncoded(reinterpret_cast<unsigned char*>(const_cast<char*>(der.data())),
                               static_cast<unsigned>(der.size()), nullptr);
            benchmark::DoNotOptimize(cert.GetCertificateType());
        }
    }
    zov::bench::AgainstFloor(state, "SecurelibCertOpensslDecode", "1.5x");
}

void SecurelibCertOpensslDecode(benchmark::State& state) {
    static const ASN1_OBJECT* certType = OBJ_txt2obj("2.23.42.7.1", 1);
    for (auto _ : state) {
        for (const auto& der : Certificates()) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
            X509* x = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
            char issuer[256], subject[256];
            X509_NAME_oneline(X509_get_issuer_name(x), issuer, sizeof issuer);
            X509_NAME_oneline(X509_get_subject_name(x), subject, sizeof subject);
            benchmark::DoNotOptimize(ASN1_INTEGER_get(X509_get_serialNumber(x)));
            benchmark::DoNotOptimize(ASN1_TIME_to_tm(X509_get0_notBefore(x), nullptr));
            benchmark::DoNotOptimize(X509_get_key_usage(x));
            auto* aki = static_cast<AUTHORITY_KEYID*>(
                X509_get_ext_d2i(x, NID_authority_key_identifier, nullptr, nullptr));
            AUTHORITY_KEYID_free(aki);
            auto* bc = static_cast<BASIC_CONSTRAINTS*>(
                X509_get_ext_d2i(x, NID_basic_constraints, nullptr, nullptr));
            BASIC_CONSTRAINTS_free(bc);
            auto* pkup = static_cast<PKEY_USAGE_PERIOD*>(
                X509_get_ext_d2i(x, NID_private_key_usage_period, nullptr, nullptr));
            PKEY_USAGE_PERIOD_free(pkup);
            int at = X509_get_ext_by_OBJ(x, certType, -1);
            if (at >= 0) {
                const ASN1_OCTET_STRING* value = X509_EXTENSION_get_data(X509_get_ext(x, at));
                const unsigned char* q = ASN1_STRING_get0_data(value);
                ASN1_BIT_STRING* bits = d2i_ASN1_BIT_STRING(nullptr, &q, ASN1_STRING_length(value));
                ASN1_BIT_STRING_free(bits);
            }
            benchmark::DoNotOptimize(issuer);
            benchmark::DoNotOptimize(subject);
            X509_free(x);
        }
    }
}

void SecurelibCertEncode(benchmark::State& state) {
    std::vector<std::unique_ptr<CVKLSETCertificate>> certs;
    for (const auto& der : Certificates()) {
        certs.push_back(std::make_unique<CVKLSETCertificate>());
        certs.back()->PutDEREncoded(reinterpret_cast<unsigned char*>(const_cast<char*>(der.data())),
                                    static_cast<unsigned>(der.size()), nullptr);
    }
    for (auto _ : state) {
        for (auto& cert : certs) {
            CVKLItem out;
            cert->GetDEREncoded(&out, nullptr);
            benchmark::DoNotOptimize(out.GetBuffer());
        }
    }
    zov::bench::AgainstFloor(state, "SecurelibCertOpensslEncode", "1.5x");
}

void SecurelibCertOpensslEncode(benchmark::State& state) {
    std::vector<X509*> certs;
    for (const auto& der : Certificates()) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
        certs.push_back(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
    }
    for (auto _ : state) {
        for (X509* x : certs) {
            // i2d_X509 keeps the bytes it decoded; re-encoding the parsed to-be-signed part is
            // the work ours does too.
            unsigned char* out = nullptr;
            int n = i2d_re_X509_tbs(x, &out);
            OPENSSL_free(out);
            out = nullptr;
            n += i2d_X509(x, &out);
            OPENSSL_free(out);
            benchmark::DoNotOptimize(n);
        }
    }
    for (X509* x : certs) X509_free(x);
}

std::vector<unsigned char> KiB() {
    std::vector<unsigned char> data(1024);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7);
    return data;
}

void SecurelibHmac(benchmark::State& state) {
    CVKLBSAFECryptoLibrary library;
    CVKLHMAC hmac(&library, nullptr, eHashAlg_SHA1);
    auto data = KiB();
    CVKLItem in(data.data(), 1024), key(data.data(), 20);
    CVKLHeap heap;
    for (auto _ : state) {
        CVKLItem out;  // an item's memory grows with every re-initialisation
        hmac.HMAC(&out, &in, &key, nullptr, &heap);
        benchmark::DoNotOptimize(out.GetBuffer());
    }
    zov::bench::AgainstFloor(state, "SecurelibOpensslHmac", "1.2x");
}

void SecurelibOpensslHmac(benchmark::State& state) {
    auto data = KiB();
    unsigned char mac[20];
    unsigned length = 0;
    for (auto _ : state) {
        HMAC(EVP_sha1(), data.data(), 20, data.data(), 1024, mac, &length);
        benchmark::DoNotOptimize(mac);
    }
}

}  // namespace

BENCHMARK(SecurelibCertDecode);
BENCHMARK(SecurelibCertOpensslDecode);
BENCHMARK(SecurelibCertEncode);
BENCHMARK(SecurelibCertOpensslEncode);
BENCHMARK(SecurelibHmac);
BENCHMARK(SecurelibOpensslHmac);
