#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "crypto/bsafe_crypto_library.h"
#include "crypto/set_oaep.h"
#include "crypto_fixtures.h"
#include "recording_trace.h"

namespace {

TVKLEncryptParms DesParms() {
    TVKLEncryptParms parms{};
    std::memcpy(parms.m_IV, Unhex("1234567890abcdef").data(), 8);
    return parms;
}

std::unique_ptr<CVKLKey> DesKey(const std::string& hex = "0123456789abcdef") {
    auto key = std::make_unique<CVKLBSAFEKey>(eKeyType_DES);
    const std::string bytes = Unhex(hex);
    key->SetRawKey(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())), 8);
    return key;
}

class CryptoLibrary : public ::testing::Test {
protected:
    CVKLBSAFECryptoLibrary library;
    RecordingTrace trace;
    CVKLHeap heap;
    TestEntropy entropy;
};

TEST_F(CryptoLibrary, DesCbcPadsOnEncryptionOnly) {
    struct Case {
        std::string plain, cipher;
    };
    const Case cases[] = {
        {"Now is t", "e5c7cdde872bf27c5e535b24beee9ffb"},
        {"", "c21106448c1e13c5"},
    };
    TVKLEncryptParms parms = DesParms();
    auto key = DesKey();
    for (const Case& c : cases) {
        CVKLItem in = Item(c.plain), out, back;
        ASSERT_EQ(library.Encrypt(eEncrAlg_DES_CBC_IV8, &parms, key.get(), nullptr, &out, &in,
                                  &trace, &heap),
                  eVKL_OK);
        EXPECT_EQ(Hex(out), c.cipher);
        ASSERT_EQ(library.Decrypt(eEncrAlg_DES_CBC_IV8, &parms, key.get(), nullptr, &back, &out,
                                  &trace, &heap),
                  eVKL_OK);
        const std::size_t pad = 8 - c.plain.size() % 8;
        EXPECT_EQ(Text(back), c.plain + std::string(pad, static_cast<char>(pad)));
    }
    CVKLItem ragged = Item("1234567"), out;
    EXPECT_EQ(library.Decrypt(eEncrAlg_DES_CBC_IV8, &parms, key.get(), nullptr, &out, &ragged,
                              &trace, &heap),
              eVKL_DecryptFailed);
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(trace.lines[0].rfind(
                  "CVKLBSAFECryptoLibrary::Decrypt::eEncrAlg_DES_CBC_IV8 - BSAFE Return Code ", 0),
              0u);
}

TEST_F(CryptoLibrary, DigestsMatchTheirStandards) {
    struct Case {
        EVKLHashAlg alg;
        std::string data, digest;
    };
    const Case cases[] = {
        {eHashAlg_MD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {eHashAlg_MD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {eHashAlg_SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {eHashAlg_SHA1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    };
    for (const Case& c : cases) {
        CVKLItem data = Item(c.data), digest;
        ASSERT_EQ(library.Hash(c.alg, nullptr, nullptr, nullptr, &digest, &data, &trace, &heap),
                  eVKL_OK);
        EXPECT_EQ(Hex(digest), c.digest);
    }
    CVKLItem never, digest;  // an item never set hashes as empty
    ASSERT_EQ(library.Hash(eHashAlg_SHA1, nullptr, nullptr, nullptr, &digest, &never, &trace,
                           &heap),
              eVKL_OK);
    EXPECT_EQ(Hex(digest), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST_F(CryptoLibrary, UnsupportedAlgorithmsAndAnUninitialisedLibrary) {
    TVKLEncryptParms parms = DesParms();
    auto key = DesKey();
    CVKLItem in = Item("data"), out;
    EXPECT_EQ(library.Encrypt(static_cast<EVKLEncryptAlg>(1), &parms, key.get(), &entropy, &out,
                              &in, &trace, &heap),
              eVKL_AlgorithmNotSupported);
    EXPECT_EQ(library.Decrypt(eEncrAlg_PKCS_RSAPublicSET, &parms, key.get(), &entropy, &out, &in,
                              &trace, &heap),
              eVKL_AlgorithmNotSupported);
    EXPECT_EQ(library.Hash(static_cast<EVKLHashAlg>(2), nullptr, nullptr, nullptr, &out, &in,
                           &trace, &heap),
              eVKL_AlgorithmNotSupported);

    EXPECT_EQ(library.Init(&trace, 255, 0), eVKL_NotInitialized);
    EXPECT_EQ(library.IsInitialized(), 0);
    TVKLSignParms sign{1024};
    TVKLKeyGenParms gen{1024};
    TVKLPBEParms pbe{};
    CVKLKey* first = nullptr;
    CVKLKey* second = nullptr;
    unsigned char buffer[8];
    const EVKLErrorCode results[] = {
        library.GetEntropy(buffer, 8, &trace),
        library.Encrypt(eEncrAlg_DES_CBC_IV8, &parms, key.get(), &entropy, &out, &in, &trace,
                        &heap),
        library.Decrypt(eEncrAlg_DES_CBC_IV8, &parms, key.get(), &entropy, &out, &in, &trace,
                        &heap),
        library.Sign(eSignAlg_SHA1WithRSAEncryption, &sign, key.get(), &entropy, &out, &in,
                     &trace, &heap),
        library.Verify(eSignAlg_SHA1WithRSAEncryption, &sign, key.get(), &entropy, &out, &in,
                       &trace, &heap),
        library.Hash(eHashAlg_MD5, nullptr, nullptr, nullptr, &out, &in, &trace, &heap),
        library.GenerateKeys(eKeyGenAlg_DES, &gen, &first, &second, &entropy, &trace, &heap),
        library.EncryptWithPassword(ePBEAlg_MD5WithDES_CBCPad, &pbe, &in, &entropy, &out, &in,
                                    &trace, &heap),
        library.DecryptWithPassword(ePBEAlg_MD5WithDES_CBCPad, &pbe, &in, &entropy, &out, &in,
                                    &trace, &heap),
        library.ExportKey(key.get(), &out, &trace, &heap),
    };
    for (EVKLErrorCode result : results) EXPECT_EQ(result, eVKL_NotInitialized);
    EXPECT_EQ(library.ImportKey(&in, &trace, &heap), nullptr);
    EXPECT_EQ(first, nullptr);
}

TEST_F(CryptoLibrary, RawKeyIntoACallersBuffer) {
    CVKLItem bytes = Item("0123456789");
    std::unique_ptr<CVKLKey> key(library.ImportKey(&bytes, &trace, &heap));
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetKeyType(), eKeyType_DES);
    unsigned char small[9];
    std::memset(small, 0xEE, sizeof small);
    unsigned char* target = small;
    unsigned length = 0;
    EXPECT_EQ(key->GetRawKey(&target, 9, &length, &heap), eVKL_InvalidArgument);
    EXPECT_EQ(small[0], 0xEE);
    EXPECT_EQ(length, 0u);
    unsigned char fits[10];
    target = fits;
    EXPECT_EQ(key->GetRawKey(&target, 10, &length, &heap), eVKL_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(fits), length), "0123456789");
    unsigned char* fromHeap = nullptr;
    EXPECT_EQ(key->GetRawKey(&fromHeap, 0, &length, &heap), eVKL_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(fromHeap), length), "0123456789");
    CVKLItem exported;
    EXPECT_EQ(library.ExportKey(key.get(), &exported, &trace, &heap), eVKL_OK);
    EXPECT_EQ(Text(exported), "0123456789");
    EXPECT_EQ(library.ImportKey(nullptr, &trace, &heap), nullptr);
    EXPECT_TRUE(trace.Has("CVKLBSAFECryptoLibrary::ImportKey - SetRawKey() Error"));
}

TEST_F(CryptoLibrary, DesKeysSkipWeakKeysAndAFailingSourceEndsTheDraws) {
    // Draws a weak key (parity bits aside), a semi-weak one, then a usable one.
    class Scripted : public CVKLEntropySource {
    public:
        EVKLErrorCode GetEntropy(unsigned char* b, unsigned n, CVKLTrace*) override {
            static const char* kDraws[] = {"0001010101010100", "01fe01fe01fe01fe",
                                           "0123456789abcdef"};
            const std::string bytes = Unhex(kDraws[draws < 2 ? draws : 2]);
            ++draws;
            std::memcpy(b, bytes.data(), n);
            return eVKL_OK;
        }
        int draws = 0;
    } scripted;
    TVKLKeyGenParms parms{0};
    CVKLKey* key = nullptr;
    ASSERT_EQ(library.GenerateKeys(eKeyGenAlg_DES, &parms, &key, nullptr, &scripted, &trace, &heap),
              eVKL_OK);
    std::unique_ptr<CVKLKey> owned(key);
    EXPECT_EQ(scripted.draws, 3);
    CVKLItem raw;
    key->GetRawKey(&raw);
    EXPECT_EQ(Hex(raw), "0123456789abcdef");

    // Weak keys for ever: the draws stop after 64.
    class Weak : public CVKLEntropySource {
    public:
        EVKLErrorCode GetEntropy(unsigned char* b, unsigned n, CVKLTrace*) override {
            ++draws;
            std::memset(b, 0xFE, n);
            return eVKL_OK;
        }
        int draws = 0;
    } weak;
    key = nullptr;
    EXPECT_EQ(library.GenerateKeys(eKeyGenAlg_DES, &parms, &key, nullptr, &weak, &trace, &heap),
              eVKL_KeyGenFailed);
    EXPECT_EQ(weak.draws, 64);
    entropy.failing = true;
    EXPECT_EQ(library.GenerateKeys(eKeyGenAlg_DES, &parms, &key, nullptr, &entropy, &trace, &heap),
              eVKL_KeyGenFailed);
    EXPECT_EQ(entropy.draws, 1);
    EXPECT_EQ(key, nullptr);
    EXPECT_TRUE(trace.Has(
        "CVKLBSAFECryptoLibrary::GenerateKeys::eKeyGenAlg_DES - BSAFE Return Code 0"));
}

// One generated pair shared by the RSA tests: generating is the slow part.
class RsaPair : public CryptoLibrary {
protected:
    static void SetUpTestSuite() {
        CVKLBSAFECryptoLibrary library;
        TestEntropy entropy(9);
        CVKLHeap heap;
        TVKLKeyGenParms parms{1024};
        for (int i = 0; i < 2; ++i) {
            CVKLKey* pub = nullptr;
            CVKLKey* priv = nullptr;
            ASSERT_EQ(library.GenerateKeys(eKeyGenAlg_RSAKeyGen, &parms, &pub, &priv, &entropy,
                                           nullptr, &heap),
                      eVKL_OK);
            publicKeys[i].reset(pub);
            privateKeys[i].reset(priv);
        }
    }
    static void TearDownTestSuite() {
        for (auto& k : publicKeys) k.reset();
        for (auto& k : privateKeys) k.reset();
    }
    static std::unique_ptr<CVKLKey> publicKeys[2];
    static std::unique_ptr<CVKLKey> privateKeys[2];
};
std::unique_ptr<CVKLKey> RsaPair::publicKeys[2];
std::unique_ptr<CVKLKey> RsaPair::privateKeys[2];

TEST_F(RsaPair, SetOaepRoundTripAndTheWrongKey) {
    EXPECT_EQ(publicKeys[0]->GetKeyType(), eKeyType_RSAPublic);
    EXPECT_EQ(privateKeys[0]->GetKeyType(), eKeyType_RSAPrivate);
    TVKLEncryptParms parms{{}, 1024};
    std::string payload(103, '\0');
    for (int i = 0; i < 103; ++i) payload[i] = static_cast<char>(i * 7 + 1);
    CVKLItem in = Item(payload), block, back, again;
    ASSERT_EQ(library.Encrypt(eEncrAlg_PKCS_RSAPublicSET, &parms, publicKeys[0].get(), &entropy,
                              &block, &in, &trace, &heap),
              eVKL_OK);
    EXPECT_EQ(block.GetLength(), 128u);
    ASSERT_EQ(library.Decrypt(eEncrAlg_PKCS_RSAPrivateSET, &parms, privateKeys[0].get(), &entropy,
                              &back, &block, &trace, &heap),
              eVKL_OK);
    EXPECT_EQ(Text(back), payload);

    // The salt comes from the source: the same payload never gives the same block twice.
    ASSERT_EQ(library.Encrypt(eEncrAlg_PKCS_RSAPublicSET, &parms, publicKeys[0].get(), &entropy,
                              &again, &in, &trace, &heap),
              eVKL_OK);
    EXPECT_NE(Text(again), Text(block));

    EXPECT_EQ(library.Decrypt(eEncrAlg_PKCS_RSAPrivateSET, &parms, privateKeys[1].get(), &entropy,
                              &back, &block, &trace, &heap),
              eVKL_DecryptFailed);
    EXPECT_EQ(trace.lines.back().rfind("CVKLBSAFECryptoLibrary::Decrypt::eEncrAlg_PKCS_"
                                       "RSAPrivateSET - BSAFE Return Code ",
                                       0),
              0u);

    CVKLItem tooLong = Item(payload + "x");
    EXPECT_EQ(library.Encrypt(eEncrAlg_PKCS_RSAPublicSET, &parms, publicKeys[0].get(), &entropy,
                              &block, &tooLong, &trace, &heap),
              eVKL_EncryptFailed);
    EXPECT_TRUE(trace.Has(
        "CVKLBSAFECryptoLibrary::Encrypt::eEncrAlg_PKCS_RSAPublicSET - BSAFE Return Code 0"));

    // Shorter data comes back behind zero bytes.
    CVKLItem shortIn = Item("abc");
    ASSERT_EQ(library.Encrypt(eEncrAlg_PKCS_RSAPublicSET, &parms, publicKeys[0].get(), &entropy,
                              &block, &shortIn, &trace, &heap),
              eVKL_OK);
    ASSERT_EQ(library.Decrypt(eEncrAlg_PKCS_RSAPrivateSET, &parms, privateKeys[0].get(), &entropy,
                              &back, &block, &trace, &heap),
              eVKL_OK);
    EXPECT_EQ(Text(back), std::string(100, '\0') + "abc");
}

TEST(SetOaep, SpoiledLeadingOrCheckBytesAreRefused) {
    unsigned char data[103], block[128], out[103];
    for (int i = 0; i < 103; ++i) data[i] = static_cast<unsigned char>(i);
    const unsigned char salt[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(vkl::set_oaep::Encode(data, 103, salt, block, 128));
    EXPECT_EQ(block[0], 0);
    ASSERT_TRUE(vkl::set_oaep::Decode(block, 128, out));
    EXPECT_EQ(std::memcmp(out, data, 103), 0);
    EXPECT_EQ(vkl::set_oaep::Capacity(128), 103u);
    unsigned char big[104] = {};
    EXPECT_FALSE(vkl::set_oaep::Encode(big, 104, salt, block, 128));
    ASSERT_TRUE(vkl::set_oaep::Encode(data, 103, salt, block, 128));
    // Any spoiled byte spoils the unmasking, which the check bytes show.
    for (int spoiled : {0, 1, 16, 17, 24, 127}) {
        unsigned char copy[128];
        std::memcpy(copy, block, 128);
        copy[spoiled] ^= 1;
        EXPECT_FALSE(vkl::set_oaep::Decode(copy, 128, out)) << spoiled;
    }
}

TEST_F(RsaPair, SignaturesVerifyOnlyForTheirData) {
    for (EVKLSignAlg alg : {eSignAlg_MD5WithRSAEncryption, eSignAlg_SHA1WithRSAEncryption}) {
        TVKLSignParms parms{1024};
        CVKLItem data = Item("order 1234"), signature;
        ASSERT_EQ(library.Sign(alg, &parms, privateKeys[0].get(), nullptr, &signature, &data,
                               &trace, &heap),
                  eVKL_OK);
        EXPECT_EQ(signature.GetLength(), 128u);
        EXPECT_EQ(library.Verify(alg, &parms, publicKeys[0].get(), nullptr, &signature, &data,
                                 &trace, &heap),
                  eVKL_OK);
        CVKLItem other = Item("order 1235");
        EXPECT_EQ(library.Verify(alg, &parms, publicKeys[0].get(), nullptr, &signature, &other,
                                 &trace, &heap),
                  eVKL_VerifyFailed);
        EXPECT_EQ(library.Verify(alg, &parms, publicKeys[1].get(), nullptr, &signature, &data,
                                 &trace, &heap),
                  eVKL_VerifyFailed);
        // A public key where a private one belongs fails in OpenSSL.
        EXPECT_EQ(library.Sign(alg, &parms, publicKeys[0].get(), nullptr, &signature, &data,
                               &trace, &heap),
                  eVKL_SignFailed);
    }
    EXPECT_TRUE(trace.HasPrefix(
        "CVKLBSAFECryptoLibrary::Sign::eSignAlg_MD5WithRSAEncryption - BSAFE Return Code "));
    EXPECT_TRUE(trace.HasPrefix(
        "CVKLBSAFECryptoLibrary::Verify::eSignAlg_SHA1WithRSAEncryption - BSAFE Return Code "));
}

TEST_F(RsaPair, AFailingSourceFailsRsaOperationsAndKeyGeneration) {
    entropy.failing = true;
    TVKLEncryptParms parms{{}, 1024};
    TVKLKeyGenParms gen{1024};
    CVKLItem in = Item("x"), out;
    CVKLKey* first = nullptr;
    CVKLKey* second = nullptr;
    EXPECT_EQ(library.Encrypt(eEncrAlg_PKCS_RSAPublicSET, &parms, publicKeys[0].get(), &entropy,
                              &out, &in, &trace, &heap),
              eVKL_EncryptFailed);
    EXPECT_EQ(library.Decrypt(eEncrAlg_PKCS_RSAPrivateSET, &parms, privateKeys[0].get(),
                              &entropy, &out, &in, &trace, &heap),
              eVKL_DecryptFailed);
    EXPECT_EQ(library.GenerateKeys(eKeyGenAlg_RSAKeyGen, &gen, &first, &second, &entropy, &trace,
                                   &heap),
              eVKL_KeyGenFailed);
    EXPECT_EQ(library.GenerateKeys(eKeyGenAlg_RSAKeyGen, &gen, &first, &second, nullptr, &trace,
                                   &heap),
              eVKL_KeyGenFailed);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(entropy.draws, 3);
    EXPECT_TRUE(trace.Has(
        "CVKLBSAFECryptoLibrary::GenerateKeys::eKeyGenAlg_RSAKeyGen - BSAFE Return Code 0"));
}

TEST_F(CryptoLibrary, PasswordEncryptionRoundTripAndWrongPassword) {
    TVKLPBEParms parms{};
    std::memcpy(parms.m_Salt, Unhex("900150983cd24fb0").data(), 8);
    parms.m_uIterations = 1;
    CVKLItem password = Item("abc"), in = Item("12345678"), out, back;
    ASSERT_EQ(library.EncryptWithPassword(ePBEAlg_MD5WithDES_CBCPad, &parms, &password, nullptr,
                                          &out, &in, &trace, &heap),
              eVKL_OK);
    EXPECT_EQ(Hex(out), "11b4cd95621752ade62b36f94220b768");
    ASSERT_EQ(library.DecryptWithPassword(ePBEAlg_MD5WithDES_CBCPad, &parms, &password, nullptr,
                                          &back, &out, &trace, &heap),
              eVKL_OK);
    EXPECT_EQ(Text(back), "12345678");

    CVKLItem wrong = Item("abd");
    const EVKLErrorCode result = library.DecryptWithPassword(
        ePBEAlg_MD5WithDES_CBCPad, &parms, &wrong, nullptr, &back, &out, &trace, &heap);
    // A wrong password shows as bad padding, but one time in 256 the padding happens to look
    // right; the test's bytes do not.
    EXPECT_EQ(result, eVKL_PBEDecryptFailed);
    EXPECT_EQ(trace.lines.back().rfind("CVKLBSAFECryptoLibrary::DecryptWithPassword::ePBEAlg_"
                                       "MD5WithDES_CBCPad - BSAFE Return Code ",
                                       0),
              0u);
    EXPECT_EQ(library.EncryptWithPassword(static_cast<EVKLPBEAlg>(1), &parms, &password, nullptr,
                                          &out, &in, &trace, &heap),
              eVKL_AlgorithmNotSupported);
}

TEST_F(CryptoLibrary, InitFillsThePoolForGetEntropy) {
    class Good : public CVKLOSEntropy {
        int EntropyFromSoundCard(unsigned char*, int) override { return 0; }
        int EntropyFromTimerSkew(unsigned char* b, int n) override {
            TestEntropy source(4);
            source.GetEntropy(b, static_cast<unsigned>(n), nullptr);
            return n;
        }
        int EntropyFromPhysicalDiskIOTiming(unsigned char*, int) override { return 0; }
        int EntropyFromRandFunction(unsigned char*, int) override { return 0; }
    } good;
    library.GetEntropyPool()->SetOSEntropy(&good);
    ASSERT_EQ(library.Init(&trace, 256, 0), eVKL_OK);
    EXPECT_EQ(library.IsInitialized(), 1);
    unsigned char a[16], b[16];
    ASSERT_EQ(library.GetEntropy(a, 16, &trace), eVKL_OK);
    ASSERT_EQ(library.GetEntropy(b, 16, &trace), eVKL_OK);
    EXPECT_NE(std::memcmp(a, b, 16), 0);
}

}  // namespace
