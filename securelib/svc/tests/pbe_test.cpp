#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "crypto/bsafe_crypto_library.h"
#include "crypto_fixtures.h"
#include "recording_trace.h"
#include "asn1/set_module.h"
#include "svc/key_factory.h"
#include "svc/pbe.h"

namespace {

const unsigned char kAbc[] = {'a', 'b', 'c'};

TEST(PBEOp, DigestOfThePassword) {
    CVKLBSAFECryptoLibrary library;  // never initialised, as the installer uses it
    struct Case {
        std::string password, digest;
    };
    for (const Case& c : {Case{"abc", "900150983cd24fb0d6963f7d28e17f72"},
                          Case{"abc123", "e99a18c428cb38d5f260853678922e03"}}) {
        CVKLPBEOp op(&library, reinterpret_cast<const unsigned char*>(c.password.data()),
                     static_cast<unsigned>(c.password.size()), nullptr);
        unsigned char digest[16];
        unsigned length = 0;
        ASSERT_EQ(op.GetHashedPassword(digest, 16, &length), eVKL_OK);
        EXPECT_EQ(Hex(digest, length), c.digest);
        EXPECT_EQ(op.VerifyPassword(digest, 16), 1);
        EXPECT_EQ(op.VerifyPassword(digest, 15), 0);
        EXPECT_EQ(op.VerifyPassword(reinterpret_cast<const unsigned char*>(c.password.data()),
                                    static_cast<unsigned>(c.password.size())),
                  0);
        unsigned char small[15];
        std::memset(small, 0xEE, sizeof small);
        EXPECT_EQ(op.GetHashedPassword(small, 15, &length), eVKL_InvalidArgument);
        EXPECT_EQ(small[0], 0xEE);
    }
}

TEST(PBEOp, EncryptsWithTheDigestAsSalt) {
    CVKLBSAFECryptoLibrary library;
    CVKLPBEOp op(&library, kAbc, 3, nullptr);
    const unsigned char data[] = {'1', '2', '3', '4', '5', '6', '7', '8'};
    unsigned char out[16], back[16];
    unsigned length = 0, backLength = 0;
    ASSERT_EQ(op.Encrypt(data, 8, out, 16, &length, nullptr), eVKL_OK);
    EXPECT_EQ(Hex(out, length), "11b4cd95621752ade62b36f94220b768");
    ASSERT_EQ(op.Decrypt(out, length, back, 16, &backLength, nullptr), eVKL_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), backLength), "12345678");
    EXPECT_EQ(op.Encrypt(data, 8, out, 15, &length, nullptr), eVKL_InvalidArgument);

    RecordingTrace trace;
    const unsigned char ragged[] = {1, 2, 3};
    EXPECT_EQ(op.Decrypt(ragged, 3, back, 16, &backLength, &trace), eVKL_PBEDecryptFailed);
    EXPECT_TRUE(
        trace.Has("CVKLPBEOp::CVKLPBEOp - CVKLCryptoLibrary::DecryptWithPassword() Error"));
    for (const auto& line : trace.lines) EXPECT_EQ(line.find("abc"), std::string::npos) << line;
}

TEST(PBEOp, DefaultConstructedRefusesEverything) {
    CVKLPBEOp op;
    unsigned char buffer[32];
    unsigned length = 0;
    EXPECT_EQ(op.GetHashedPassword(buffer, 32, &length), eVKL_NotInitialized);
    EXPECT_EQ(op.Encrypt(kAbc, 3, buffer, 32, &length, nullptr), eVKL_NotInitialized);
    EXPECT_EQ(op.Decrypt(kAbc, 3, buffer, 32, &length, nullptr), eVKL_NotInitialized);
    EXPECT_EQ(op.VerifyPassword(buffer, 16), 0);

    // A library without a digest: traced, the digest stays empty.
    RecordingTrace trace;
    CVKLPBEOp broken(nullptr, kAbc, 3, &trace);
    EXPECT_TRUE(trace.Has("CVKLPBEOp::CVKLPBEOp - CVKLCryptoLibrary::Hash() Error"));
    EXPECT_EQ(broken.GetHashedPassword(buffer, 32, &length), eVKL_OK);
    EXPECT_EQ(length, 0u);
}

// A key store holding one key under one subject name.
class OneKeyStore : public CVKLKeyDataStore {
public:
    EVKLErrorCode FindKeyBySubjectNameAndKeyUsage(char* subject, unsigned char usage,
                                                  CVKLItem* out, CVKLTrace*,
                                                  CVKLHeap*) override {
        std::string text(subject);
        if ((text != "CN=Merchant" && text != "c=US,cn=Merchant") || usage != 0x80)
            return eVKL_NotFound;
        out->Init(reinterpret_cast<const unsigned char*>("keybytes"), 8);
        return eVKL_OK;
    }
    EVKLErrorCode FindKeyByIssuerNameAndSerialNumber(char*, CVKLItem* serial, CVKLItem* out,
                                                     CVKLTrace*, CVKLHeap*) override {
        if (serial == nullptr || serial->GetLength() != 1) return eVKL_NotFound;
        out->Init(reinterpret_cast<const unsigned char*>("serialkey"), 9);
        return eVKL_OK;
    }
};

TEST(KeyFactory, TurnsStoredBytesIntoKeys) {
    CVKLBSAFECryptoLibrary library;
    OneKeyStore store;
    RecordingTrace trace;
    CVKLHeap heap;
    CVKLKeyFactory* factory = CVKLKeyFactory::Instance();
    EXPECT_EQ(CVKLKeyFactory::Instance(), factory);
    char subject[] = "CN=Merchant", other[] = "CN=Other";
    CVKLKey* key =
        factory->FindKeyBySubjectNameAndKeyUsage(&store, subject, 0x80, &library, &trace, &heap);
    ASSERT_NE(key, nullptr);
    CVKLItem raw;
    key->GetRawKey(&raw);
    EXPECT_EQ(Text(raw), "keybytes");
    EXPECT_EQ(factory->DeleteKey(&key), eVKL_OK);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(factory->DeleteKey(&key), eVKL_OK);

    EXPECT_EQ(factory->FindKeyBySubjectNameAndKeyUsage(&store, other, 0x80, &library, &trace, &heap),
              nullptr);
    EXPECT_TRUE(trace.Has("CVKLKeyFactory::FindKeyBySubjectNameAndKeyUsage - "
                          "CVKLKeyDataStore::FindKeyBySubjectNameAndKeyUsage() Error"));

    const unsigned char one = 1;
    CVKLItem serial(&one, 1);
    CVKLKey* bySerial = factory->FindKeyByIssuerNameAndSerialNumber(&store, other, &serial,
                                                                    &library, &trace, &heap);
    ASSERT_NE(bySerial, nullptr);
    EXPECT_EQ(factory->Release(bySerial), eVKL_OK);

    // Decoded names go by their text form; a country that is not two characters has none.
    unsigned char us[] = {0x13, 0x02, 'U', 'S'}, usa[] = {0x13, 0x03, 'U', 'S', 'A'};
    unsigned char merchant[] = {0x0c, 0x08, 'M', 'e', 'r', 'c', 'h', 'a', 'n', 't'};
    TVKLRDN cn{nullptr, {0, VKLASN_id_at_commonName, {0, sizeof merchant, merchant, nullptr}}};
    TVKLRDN c{nullptr, {0, VKLASN_id_at_countryName, {0, sizeof us, us, nullptr}}};
    TVKLRDNSequence second{nullptr, &cn};
    TVKLRDNSequence first{&second, &c};
    TVKLName name{1, &first};
    key = factory->FindKeyBySubjectNameAndKeyUsage(&store, static_cast<void*>(&name), 0x80,
                                                   &library, &trace, &heap);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(factory->Release(key), eVKL_OK);
    TVKLOctets serialOne{1, const_cast<unsigned char*>(&one)};
    bySerial = factory->FindKeyByIssuerNameAndSerialNumber(&store, &name, &serialOne, &library,
                                                           &trace, &heap);
    ASSERT_NE(bySerial, nullptr);
    EXPECT_EQ(factory->Release(bySerial), eVKL_OK);

    c.value.value = TVKLOpenType{0, sizeof usa, usa, nullptr};
    EXPECT_EQ(factory->FindKeyBySubjectNameAndKeyUsage(&store, static_cast<void*>(&name), 0x80,
                                                       &library, &trace, &heap),
              nullptr);
    EXPECT_TRUE(trace.Has("CVKLKeyFactory::FindKeyBySubjectNameAndKeyUsage - "
                          "CVKLX500Name::GetNameString() Error"));
    EXPECT_EQ(factory->Destroy(), eVKL_OK);
}

}  // namespace
