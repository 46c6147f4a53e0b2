#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "asn1/asn1_coder.h"
#include "crypto/bsafe_crypto_library.h"
#include "crypto_fixtures.h"
#include "recording_trace.h"
#include "run_program.h"
#include "svc/object_id.h"
#include "svc/wrapped_data.h"

namespace fs = std::filesystem;

namespace {

class WrappedData : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vkl_wrapped_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        key->SetRawKey(reinterpret_cast<unsigned char*>(raw.data()), 8);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // openssl asn1parse reads the whole encoding.
    bool Parses(const CVKLItem& der) {
        WriteFile(Path("v.der"), Text(der));
        std::string out;
        return RunProgram({"openssl", "asn1parse", "-inform", "DER", "-in", Path("v.der")},
                          &out) == 0 &&
               out.find("error") == std::string::npos;
    }

    fs::path dir;
    CVKLBSAFECryptoLibrary library;
    TestEntropy entropy{5};
    RecordingTrace trace;
    CVKLHeap heap;
    std::string raw = Unhex("0123456789abcdef");
    std::unique_ptr<CVKLBSAFEKey> key = std::make_unique<CVKLBSAFEKey>(eKeyType_DES);
    TVKLOID data = VKLASN_data;
};

TEST_F(WrappedData, DetachedDigestOfNothing) {
    CVKLDigestedData dd(&library, &entropy, eHashAlg_SHA1, nullptr);
    TVKLDigestedData value{};
    CVKLItem empty;
    ASSERT_EQ(dd.DetachedDigest(&value, &data, &empty, 0, &trace, &heap), eVKL_OK);
    EXPECT_EQ(Hex(value.digest.value, value.digest.length),
              "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(value.contentInfo.bit_mask & TVKLContentInfo::content_present, 0u);

    CVKLItem der;
    ASSERT_EQ(dd.DetachedDigest(&der, &data, &empty, 0, &trace, &heap), eVKL_OK);
    EXPECT_EQ(Hex(der),
              "3031020100300906052b0e03021a0500300b06092a864886f70d0107010414"
              "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_TRUE(Parses(der));

    CVKLItem content = Item(Unhex("0403616263"));
    ASSERT_EQ(dd.Digest(&der, &data, &content, 0, &trace, &heap), eVKL_OK);
    EXPECT_TRUE(Parses(der));
    EXPECT_NE(Hex(der).find("a0050403616263"), std::string::npos);

    for (const TVKLOID* oid : {&VKLASN_id_sha1, &VKLASN_id_set_rootKeyThumb, &VKLASN_id_desCBC}) {
        CVKLObjectID id(const_cast<TVKLOID*>(oid));
        CVKLItem oidDer;
        ASSERT_EQ(id.GetDEREncoded(&oidDer, nullptr, nullptr), eVKL_OK);
        EXPECT_TRUE(Parses(oidDer)) << static_cast<char*>(id);
    }

    CVKLDigestedData a(&value), b(&value);
    EXPECT_TRUE(a == b);
}

TEST_F(WrappedData, OnlySha1Digests) {
    TVKLAlgorithmIdentifier id{};
    EXPECT_EQ(CVKLDigestedData::SetAlgorithmInfo(&id, eHashAlg_MD5, &trace, &heap),
              eVKL_AlgorithmNotSupported);
    EXPECT_TRUE(trace.Has("CVKLDigestedData::SetAlgorithmInfo - Hash Algorithm Not Supported"));
    CVKLDigestedData md5(&library, &entropy, eHashAlg_MD5, nullptr);
    CVKLItem der, empty;
    EXPECT_EQ(md5.DetachedDigest(&der, &data, &empty, 0, &trace, &heap),
              eVKL_AlgorithmNotSupported);
}

TEST_F(WrappedData, EncryptedDataRoundTripsAndOpensslDecryptsIt) {
    CVKLEncryptedData ek(&library, &entropy, eEncrAlg_DES_CBC_IV8);
    const std::string plain = "card data 4111";
    CVKLItem in = Item(plain), der;
    ASSERT_EQ(ek.EK(&data, &in, &der, key.get(), 0, &trace, &heap), eVKL_OK);
    EXPECT_TRUE(Parses(der));

    CVKLItem back;
    ASSERT_EQ(ek.DeEK(&data, &back, &der, key.get(), 0, &trace, &heap), eVKL_OK);
    EXPECT_EQ(Text(back), plain + "\x02\x02");

    // The peer decrypts the content under the key and the CBC8Parameter we wrote.
    CVKLASN1EncDecOSS coder;
    coder.Init(nullptr);
    int pdu = eVKLPdu_EncryptedData;
    void* value = nullptr;
    ASSERT_EQ(coder.Decode(&pdu, &der, &value, 0, nullptr, &heap), eVKL_OK);
    auto* ed = static_cast<TVKLEncryptedData*>(value);
    const TVKLOpenType& params = ed->encryptedContentInfo.contentEncryptionAlgorithm.parameters;
    ASSERT_EQ(params.length, 10u);
    EXPECT_EQ(Hex(params.encoded, 2), "0408");
    std::string iv = Hex(params.encoded + 2, 8);
    WriteFile(Path("c.bin"), std::string(reinterpret_cast<char*>(ed->encryptedContentInfo.encryptedContent.value),
                                         ed->encryptedContentInfo.encryptedContent.length));
    ASSERT_EQ(RunProgram({"openssl", "enc", "-d", "-des-cbc", "-provider", "legacy", "-provider",
                          "default", "-K", "0123456789abcdef", "-iv", iv, "-in", Path("c.bin"),
                          "-out", Path("p.txt")}),
              0);
    EXPECT_EQ(ReadFile(Path("p.txt")), plain);

    // Version 1 is refused before anything is decrypted.
    ed->version = 1;
    CVKLItem none;
    EXPECT_EQ(ek.DeEK(ed, &data, &none, key.get(), 0, &trace, &heap), eVKL_EncryptedDataVersion);
    EXPECT_TRUE(trace.Has("CVKLEncryptedData::DeEK - Version Mismatch Error"));
    EXPECT_EQ(none.GetBuffer(), nullptr);
}

TEST_F(WrappedData, PaddingIsOneToEightBytes) {
    CVKLEncryptedData ek(&library, &entropy, eEncrAlg_DES_CBC_IV8);
    for (unsigned n : {0u, 1u, 7u, 8u, 9u}) {
        CVKLItem in = Item(std::string(n, 'x')), der, back;
        ASSERT_EQ(ek.EK(&data, &in, &der, key.get(), 0, nullptr, &heap), eVKL_OK);
        ASSERT_EQ(ek.DeEK(&data, &back, &der, key.get(), 0, nullptr, &heap), eVKL_OK);
        unsigned pad = 8 - n % 8;
        EXPECT_EQ(Text(back), std::string(n, 'x') + std::string(pad, static_cast<char>(pad)));
    }
    CVKLEncryptedData rsa(&library, &entropy, eEncrAlg_PKCS_RSAPublicSET);
    CVKLItem in = Item("x"), der;
    EXPECT_EQ(rsa.EK(&data, &in, &der, key.get(), 0, &trace, &heap), eVKL_AlgorithmNotSupported);
    EXPECT_TRUE(trace.Has("CVKLEncryptedData::SetAlgorithmInfo - Algorithm Not Supported Error"));
}

TEST_F(WrappedData, LinkAndDeLink) {
    CVKLLinkedData link(&library, &entropy, eHashAlg_SHA1, nullptr);
    CVKLItem from = Item(Unhex("0403010203")), to = Item("the order"), linked;
    ASSERT_EQ(link.Link(&linked, &from, &to, &data, 0, &trace, &heap), eVKL_OK);
    EXPECT_TRUE(Parses(linked));
    EXPECT_EQ(Hex(linked).substr(0, 14), "30" + Hex(linked).substr(2, 2) + "0403010203");

    CVKLItem back;
    ASSERT_EQ(link.DeLink(&back, &linked, &to, &data, 0, &trace, &heap), eVKL_OK);
    EXPECT_EQ(Hex(back), "0403010203");
    CVKLItem other = Item("another order");
    EXPECT_EQ(link.DeLink(&back, &linked, &other, &data, 0, &trace, &heap), eVKL_DeLinkFailed);

    CVKLItem notDer = Item("abc");
    EXPECT_EQ(link.Link(&linked, &notDer, &to, &data, 0, &trace, &heap), eVKL_LinkFailed);
    EXPECT_EQ(link.Link(nullptr, &from, &to, &data, 0, &trace, &heap), eVKL_InvalidArgument);
    EXPECT_EQ(link.DeLink(&back, &notDer, &to, &data, 0, &trace, &heap), eVKL_DeLinkFailed);
}

TEST_F(WrappedData, HmacVectors) {
    struct Case {
        EVKLHashAlg alg;
        std::string key, data, mac;
    } cases[] = {
        {eHashAlg_SHA1, std::string(20, '\x0b'), "Hi There",
         "b617318655057264e28bc0b6fb378c8ef146be00"},
        {eHashAlg_MD5, std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
        {eHashAlg_SHA1, "Jefe", "what do ya want for nothing?",
         "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {eHashAlg_SHA1, std::string(80, '\xaa'),
         "Test Using Larger Than Block-Size Key - Hash Key First",
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {eHashAlg_SHA1, std::string(80, '\xaa'),
         "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
        {eHashAlg_MD5, std::string(80, '\xaa'),
         "Test Using Larger Than Block-Size Key - Hash Key First",
         "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
    };
    for (auto& c : cases) {
        CVKLHMAC hmac(&library, &entropy, c.alg);
        CVKLItem key = Item(c.key), in = Item(c.data), out;
        ASSERT_EQ(hmac.HMAC(&out, &in, &key, &trace, &heap), eVKL_OK);
        EXPECT_EQ(Hex(out), c.mac) << c.data;
    }
    CVKLHMAC hmac(&library, &entropy, eHashAlg_SHA1);
    CVKLItem key = Item("k"), out;
    EXPECT_EQ(hmac.HMAC(&out, nullptr, &key, &trace, &heap), eVKL_InvalidArgument);
}

}  // namespace
