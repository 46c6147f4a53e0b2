// Our bytes against the openssl command line, both ways: it decrypts our DES and PBE output,
// reads our keys and verifies our signatures, and we decrypt and verify its.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "crypto/bsafe_crypto_library.h"
#include "crypto_fixtures.h"
#include "recording_trace.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

class OpensslPeer : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/securelib-openssl-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
    CVKLBSAFECryptoLibrary library;
    RecordingTrace trace;
    CVKLHeap heap;
    TestEntropy entropy{11};
};

const std::vector<std::string> kLegacy = {"-provider", "legacy", "-provider", "default"};

std::vector<std::string> Enc(bool decrypt, const std::string& key, const std::string& iv,
                             const std::string& in, const std::string& out) {
    std::vector<std::string> args = {"openssl", "enc", decrypt ? "-d" : "-e", "-des-cbc"};
    args.insert(args.end(), kLegacy.begin(), kLegacy.end());
    args.insert(args.end(), {"-K", key, "-iv", iv, "-in", in, "-out", out});
    return args;
}

TEST_F(OpensslPeer, DesBothWays) {
    auto key = std::make_unique<CVKLBSAFEKey>(eKeyType_DES);
    std::string raw = Unhex("0123456789abcdef");
    key->SetRawKey(reinterpret_cast<unsigned char*>(raw.data()), 8);
    TVKLEncryptParms parms{};
    std::memcpy(parms.m_IV, Unhex("1234567890abcdef").data(), 8);

    const std::string plain = "Now is the time for all ";
    CVKLItem in = Item(plain), out;
    ASSERT_EQ(library.Encrypt(eEncrAlg_DES_CBC_IV8, &parms, key.get(), nullptr, &out, &in, &trace,
                              &heap),
              eVKL_OK);
    WriteFile(Path("ours.bin"), Text(out));
    ASSERT_EQ(RunProgram(Enc(true, "0123456789abcdef", "1234567890abcdef", Path("ours.bin"),
                             Path("ours.txt"))),
              0);
    EXPECT_EQ(ReadFile(Path("ours.txt")), plain);

    WriteFile(Path("theirs.txt"), "card data 4111");
    ASSERT_EQ(RunProgram(Enc(false, "0123456789abcdef", "1234567890abcdef", Path("theirs.txt"),
                             Path("theirs.bin"))),
              0);
    CVKLItem cipher = Item(ReadFile(Path("theirs.bin"))), back;
    ASSERT_EQ(library.Decrypt(eEncrAlg_DES_CBC_IV8, &parms, key.get(), nullptr, &back, &cipher,
                              &trace, &heap),
              eVKL_OK);
    EXPECT_EQ(Text(back), std::string("card data 4111") + "\x02\x02");
}

TEST_F(OpensslPeer, PasswordEncryptionBothWays) {
    // The PKCS #5 key and vector of "abc" with the salt MD5("abc")[0..8] and one iteration are
    // MD5("abc" + salt): 45e79de7d2590a84 and f750d2072c48b9d7.
    TVKLPBEParms parms{};
    std::memcpy(parms.m_Salt, Unhex("900150983cd24fb0").data(), 8);
    parms.m_uIterations = 1;
    CVKLItem password = Item("abc"), in = Item("a longer secret text"), out;
    ASSERT_EQ(library.EncryptWithPassword(ePBEAlg_MD5WithDES_CBCPad, &parms, &password, nullptr,
                                          &out, &in, &trace, &heap),
              eVKL_OK);
    WriteFile(Path("pbe.bin"), Text(out));
    ASSERT_EQ(RunProgram(Enc(true, "45e79de7d2590a84", "f750d2072c48b9d7", Path("pbe.bin"),
                             Path("pbe.txt"))),
              0);
    EXPECT_EQ(ReadFile(Path("pbe.txt")), "a longer secret text");

    WriteFile(Path("theirs.txt"), "from the peer");
    ASSERT_EQ(RunProgram(Enc(false, "45e79de7d2590a84", "f750d2072c48b9d7", Path("theirs.txt"),
                             Path("theirs.bin"))),
              0);
    CVKLItem cipher = Item(ReadFile(Path("theirs.bin"))), back;
    ASSERT_EQ(library.DecryptWithPassword(ePBEAlg_MD5WithDES_CBCPad, &parms, &password, nullptr,
                                          &back, &cipher, &trace, &heap),
              eVKL_OK);
    EXPECT_EQ(Text(back), "from the peer");
}

TEST_F(OpensslPeer, KeysAndSignaturesBothWays) {
    TVKLKeyGenParms gen{1024};
    CVKLKey* first = nullptr;
    CVKLKey* second = nullptr;
    ASSERT_EQ(library.GenerateKeys(eKeyGenAlg_RSAKeyGen, &gen, &first, &second, &entropy, &trace,
                                   &heap),
              eVKL_OK);
    std::unique_ptr<CVKLKey> publicKey(first), privateKey(second);
    CVKLItem publicDer, privateDer;
    publicKey->GetRawKey(&publicDer);
    privateKey->GetRawKey(&privateDer);
    WriteFile(Path("pub.der"), Text(publicDer));
    WriteFile(Path("priv.der"), Text(privateDer));

    std::string text;
    ASSERT_EQ(RunProgram({"openssl", "pkey", "-pubin", "-inform", "DER", "-in", Path("pub.der"),
                          "-noout", "-text"},
                         &text),
              0);
    EXPECT_NE(text.find("Public-Key: (1024 bit)"), std::string::npos) << text;
    EXPECT_NE(text.find("Exponent: 65537"), std::string::npos) << text;
    ASSERT_EQ(RunProgram({"openssl", "pkey", "-inform", "DER", "-in", Path("priv.der"), "-noout"}),
              0);

    const std::string data = "signed order 0001";
    WriteFile(Path("data"), data);
    struct Case {
        EVKLSignAlg alg;
        const char* digest;
        const char* failure;
    };
    const Case cases[] = {
        {eSignAlg_SHA1WithRSAEncryption, "-sha1",
         "CVKLBSAFECryptoLibrary::Verify::eSignAlg_SHA1WithRSAEncryption - BSAFE Return Code "},
        {eSignAlg_MD5WithRSAEncryption, "-md5",
         "CVKLBSAFECryptoLibrary::Verify::eSignAlg_MD5WithRSAEncryption - BSAFE Return Code "},
    };
    for (const Case& c : cases) {
        TVKLSignParms parms{1024};
        CVKLItem in = Item(data), signature;
        ASSERT_EQ(library.Sign(c.alg, &parms, privateKey.get(), nullptr, &signature, &in, &trace,
                               &heap),
                  eVKL_OK);
        WriteFile(Path("ours.sig"), Text(signature));
        ASSERT_EQ(RunProgram({"openssl", "dgst", c.digest, "-verify", Path("pub.der"), "-keyform",
                              "DER", "-signature", Path("ours.sig"), Path("data")},
                             &text),
                  0);
        EXPECT_EQ(text, "Verified OK\n");

        ASSERT_EQ(RunProgram({"openssl", "dgst", c.digest, "-sign", Path("priv.der"), "-keyform",
                              "DER", "-out", Path("theirs.sig"), Path("data")}),
                  0);
        std::string theirs = ReadFile(Path("theirs.sig"));
        CVKLItem theirSignature = Item(theirs);
        EXPECT_EQ(library.Verify(c.alg, &parms, publicKey.get(), nullptr, &theirSignature, &in,
                                 &trace, &heap),
                  eVKL_OK);
        theirs[40] ^= 0x01;
        CVKLItem spoiled = Item(theirs);
        trace.lines.clear();
        EXPECT_EQ(library.Verify(c.alg, &parms, publicKey.get(), nullptr, &spoiled, &in, &trace,
                                 &heap),
                  eVKL_VerifyFailed);
        ASSERT_EQ(trace.lines.size(), 1u);
        EXPECT_EQ(trace.lines[0].rfind(c.failure, 0), 0u) << trace.lines[0];
    }
}

}  // namespace
