// The crypto library beside raw EVP on the same DER keys (parsed on every call, as the library
// must: its keys are raw bytes) and the same data: signing and verifying 64 bytes with 1,024-bit
// RSA and SHA-1, DES-CBC and SHA-1 of 1 MiB; and the entropy pool's stretching beside the
// ceil(pool/20) SHA-1 runs over the pool that it amounts to.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "crypto/bsafe_crypto_library.h"
#include "floor.h"
#include "frame/openssl_context.h"

namespace {

class BenchEntropy : public CVKLEntropySource {
public:
    EVKLErrorCode GetEntropy(unsigned char* buffer, unsigned length, CVKLTrace*) override {
        for (unsigned i = 0; i < length; ++i) buffer[i] = static_cast<unsigned char>(m_rng());
        return eVKL_OK;
    }

private:
    std::mt19937 m_rng{83};
};

struct Keys {
    CVKLBSAFECryptoLibrary library;
    std::unique_ptr<CVKLKey> publicKey, privateKey;
    CVKLItem publicDer, privateDer;
    Keys() {
        BenchEntropy entropy;
        CVKLHeap heap;
        TVKLKeyGenParms parms{1024};
        CVKLKey* first = nullptr;
        CVKLKey* second = nullptr;
        library.GenerateKeys(eKeyGenAlg_RSAKeyGen, &parms, &first, &second, &entropy, nullptr,
                             &heap);
        publicKey.reset(first);
        privateKey.reset(second);
        publicKey->GetRawKey(&publicDer);
        privateKey->GetRawKey(&privateDer);
    }
};

Keys& TheKeys() {
    static Keys keys;
    return keys;
}

std::vector<unsigned char> Data(std::size_t size) {
    std::vector<unsigned char> data(size);
    std::mt19937 rng(7);
    for (auto& b : data) b = static_cast<unsigned char>(rng());
    return data;
}

void SecurelibSign(benchmark::State& state) {
    Keys& keys = TheKeys();
    const auto data = Data(64);
    CVKLItem in(data.data(), 64), signature;
    TVKLSignParms parms{1024};
    CVKLHeap heap;
    for (auto _ : state) {
        keys.library.Sign(eSignAlg_SHA1WithRSAEncryption, &parms, keys.privateKey.get(), nullptr,
                          &signature, &in, nullptr, &heap);
        benchmark::DoNotOptimize(signature.GetBuffer());
    }
    zov::bench::AgainstFloor(state, "SecurelibEvpSign", "1.1x");
}

void SecurelibEvpSign(benchmark::State& state) {
    Keys& keys = TheKeys();
    const auto data = Data(64);
    unsigned char signature[256];
    for (auto _ : state) {
        const unsigned char* p = keys.privateDer.GetBuffer();
        EVP_PKEY* key = d2i_AutoPrivateKey_ex(nullptr, &p, keys.privateDer.GetLength(),
                                              VKLOpenSSLContext(), nullptr);
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        std::size_t length = sizeof signature;
        EVP_DigestSignInit_ex(context, nullptr, "SHA1", VKLOpenSSLContext(), nullptr, key,
                              nullptr);
        EVP_DigestSign(context, signature, &length, data.data(), data.size());
        EVP_MD_CTX_free(context);
        EVP_PKEY_free(key);
        benchmark::DoNotOptimize(signature);
    }
}

void SecurelibVerify(benchmark::State& state) {
    Keys& keys = TheKeys();
    const auto data = Data(64);
    CVKLItem in(data.data(), 64), signature;
    TVKLSignParms parms{1024};
    CVKLHeap heap;
    keys.library.Sign(eSignAlg_SHA1WithRSAEncryption, &parms, keys.privateKey.get(), nullptr,
                      &signature, &in, nullptr, &heap);
    for (auto _ : state) {
        benchmark::DoNotOptimize(keys.library.Verify(eSignAlg_SHA1WithRSAEncryption, &parms,
                                                     keys.publicKey.get(), nullptr, &signature,
                                                     &in, nullptr, &heap));
    }
    zov::bench::AgainstFloor(state, "SecurelibEvpVerify", "1.3x");
}

void SecurelibEvpVerify(benchmark::State& state) {
    Keys& keys = TheKeys();
    const auto data = Data(64);
    CVKLItem in(data.data(), 64), signature;
    TVKLSignParms parms{1024};
    CVKLHeap heap;
    keys.library.Sign(eSignAlg_SHA1WithRSAEncryption, &parms, keys.privateKey.get(), nullptr,
                      &signature, &in, nullptr, &heap);
    for (auto _ : state) {
        const unsigned char* p = keys.publicDer.GetBuffer();
        EVP_PKEY* key = d2i_PUBKEY_ex(nullptr, &p, keys.publicDer.GetLength(), VKLOpenSSLContext(),
                                      nullptr);
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestVerifyInit_ex(context, nullptr, "SHA1", VKLOpenSSLContext(), nullptr, key,
                                nullptr);
        benchmark::DoNotOptimize(EVP_DigestVerify(context, signature.GetBuffer(),
                                                  signature.GetLength(), data.data(), data.size()));
        EVP_MD_CTX_free(context);
        EVP_PKEY_free(key);
    }
}

constexpr std::size_t kMiB = 1 << 20;

void SecurelibDes(benchmark::State& state) {
    CVKLBSAFECryptoLibrary library;
    CVKLBSAFEKey key(eKeyType_DES);
    unsigned char raw[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    key.SetRawKey(raw, 8);
    TVKLEncryptParms parms{{0x12, 0x34, 0x56, 0x78, 0x90, 0xab, 0xcd, 0xef}, 0};
    const auto data = Data(kMiB);
    CVKLItem in(data.data(), kMiB), out;
    CVKLHeap heap;
    for (auto _ : state) {
        library.Encrypt(eEncrAlg_DES_CBC_IV8, &parms, &key, nullptr, &out, &in, nullptr, &heap);
        benchmark::DoNotOptimize(out.GetBuffer());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMiB));
    zov::bench::AgainstFloor(state, "SecurelibEvpDes", "1.2x");
}

void SecurelibEvpDes(benchmark::State& state) {
    EVP_CIPHER* des = EVP_CIPHER_fetch(VKLOpenSSLContext(), "DES-CBC", nullptr);
    const unsigned char key[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    const unsigned char iv[8] = {0x12, 0x34, 0x56, 0x78, 0x90, 0xab, 0xcd, 0xef};
    const auto data = Data(kMiB);
    std::vector<unsigned char> out(kMiB + 8);
    for (auto _ : state) {
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        int written = 0, last = 0;
        EVP_EncryptInit_ex2(context, des, key, iv, nullptr);
        EVP_EncryptUpdate(context, out.data(), &written, data.data(), static_cast<int>(kMiB));
        EVP_EncryptFinal_ex(context, out.data() + written, &last);
        EVP_CIPHER_CTX_free(context);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMiB));
    EVP_CIPHER_free(des);
}

void SecurelibSha1(benchmark::State& state) {
    CVKLBSAFECryptoLibrary library;
    const auto data = Data(kMiB);
    CVKLItem in(data.data(), kMiB), digest;
    CVKLHeap heap;
    for (auto _ : state) {
        library.Hash(eHashAlg_SHA1, nullptr, nullptr, nullptr, &digest, &in, nullptr, &heap);
        benchmark::DoNotOptimize(digest.GetBuffer());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMiB));
    zov::bench::AgainstFloor(state, "SecurelibEvpSha1", "1.2x");
}

void SecurelibEvpSha1(benchmark::State& state) {
    EVP_MD* sha1 = EVP_MD_fetch(VKLOpenSSLContext(), "SHA1", nullptr);
    const auto data = Data(kMiB);
    unsigned char digest[20];
    for (auto _ : state) {
        unsigned length = 0;
        EVP_Digest(data.data(), data.size(), digest, &length, sha1, nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMiB));
    EVP_MD_free(sha1);
}

constexpr int kPool = CVKLEntropyPool::eMaxPoolSize;

// Noise from a generator in place of the machine's slow sources.
class NoiseSources : public CVKLOSEntropy {
public:
    int EntropyFromSoundCard(unsigned char* b, int n) override { return Fill(b, n); }
    int EntropyFromTimerSkew(unsigned char* b, int n) override { return Fill(b, n); }
    int EntropyFromPhysicalDiskIOTiming(unsigned char* b, int n) override { return Fill(b, n); }
    int EntropyFromRandFunction(unsigned char* b, int n) override { return Fill(b, n); }

private:
    int Fill(unsigned char* b, int n) {
        for (int i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(m_rng());
        return n;
    }
    std::mt19937 m_rng{5};
};

void SecurelibPoolStretch(benchmark::State& state) {
    CVKLBSAFECryptoLibrary library;
    NoiseSources sources;
    CVKLEntropyPool pool;
    pool.SetOSEntropy(&sources);
    pool.Initialize(&library, nullptr, kPool, 0);
    std::vector<unsigned char> out(kPool);
    // Every draw of the whole pool after the first one stretches it.
    pool.GetEntropy(out.data(), kPool, nullptr);
    for (auto _ : state) {
        pool.GetEntropy(out.data(), kPool, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    zov::bench::AgainstFloor(state, "SecurelibRawPoolSha1", "1.2x");
}

void SecurelibRawPoolSha1(benchmark::State& state) {
    EVP_MD* sha1 = EVP_MD_fetch(VKLOpenSSLContext(), "SHA1", nullptr);
    std::vector<unsigned char> work = Data(kPool + 20);
    for (auto _ : state) {
        for (int k = 0; k * 20 < kPool; ++k) {
            unsigned char digest[20];
            unsigned length = 0;
            EVP_Digest(work.data(), kPool, digest, &length, sha1, nullptr);
            for (int i = 0; i < 20; ++i) work[20 * k + i] ^= digest[i];
        }
        benchmark::DoNotOptimize(work.data());
    }
    EVP_MD_free(sha1);
}

BENCHMARK(SecurelibSign);
BENCHMARK(SecurelibEvpSign);
BENCHMARK(SecurelibVerify);
BENCHMARK(SecurelibEvpVerify);
BENCHMARK(SecurelibDes);
BENCHMARK(SecurelibEvpDes);
BENCHMARK(SecurelibSha1);
BENCHMARK(SecurelibEvpSha1);
BENCHMARK(SecurelibPoolStretch);
BENCHMARK(SecurelibRawPoolSha1);

}  // namespace
