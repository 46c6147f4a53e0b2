#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "crypto/bsafe_crypto_library.h"
#include "crypto_fixtures.h"
#include "memory_stores.h"
#include "recording_trace.h"
#include "run_program.h"
#include "svc/signed_data.h"
#include "win32/clock.h"

namespace {

const std::string kPki = SETPKI_DIR "/";

std::string Der(unsigned char tag, const std::string& content) {
    std::string out(1, static_cast<char>(tag));
    std::size_t n = content.size();
    if (n < 0x80) {
        out += static_cast<char>(n);
    } else {
        std::string length;
        for (; n > 0; n >>= 8) length.insert(length.begin(), static_cast<char>(n & 0xff));
        out += static_cast<char>(0x80 | length.size());
        out += length;
    }
    return out + content;
}

// Past a TLV's header at pos; gives its content length.
std::size_t Header(const std::string& der, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(der.at(i)); };
    std::size_t length = byte(pos + 1), size = 2;
    if (length & 0x80) {
        std::size_t n = length & 0x7f;
        length = 0;
        for (std::size_t i = 0; i < n; ++i) length = length << 8 | byte(pos + 2 + i);
        size += n;
    }
    pos += size;
    return length;
}

const std::string kSignedDataOid = "\x2a\x86\x48\x86\xf7\x0d\x01\x07\x02";

std::string WrapContentInfo(const std::string& signedData) {
    return Der(0x30, Der(0x06, kSignedDataOid) + Der(0xa0, signedData));
}

std::string UnwrapContentInfo(const std::string& contentInfo) {
    std::size_t at = 0;
    Header(contentInfo, at);
    at += Header(contentInfo, at);
    std::size_t length = Header(contentInfo, at);
    return contentInfo.substr(at, length);
}

class SignedData : public ::testing::Test {
protected:
    void SetUp() override {
        factory = CVKLCertFactory::Instance();
        char pattern[] = "/tmp/signeddataXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        win32::clock::use_manual({2030, 6, 1, 12, 0, 0, 6});
        for (const char* n : {"merchant", "mca", "gca", "bca", "root"}) {
            auto* cert = new CVKLSETCertificate;
            CVKLItem der = Item(ReadFile(kPki + n + ".der"));
            ASSERT_EQ(cert->PutDEREncoded(&der, nullptr), eVKL_OK);
            chain.AddLast(cert);
        }
        auto* root = static_cast<CVKLSETCertificate*>(chain.GetItem(4));
        CVKLItem thumb, digest;
        ASSERT_EQ(root->GetThumb(&library, &thumb, nullptr), eVKL_OK);
        ASSERT_EQ(root->GetDDPublicKey(&library, &digest, nullptr), eVKL_OK);
        trusted.entries.push_back({static_cast<char*>(*root->GetIssuerName()),
                                   memstore::Bytes(root->GetSerialNumber()),
                                   memstore::Bytes(&thumb), memstore::Bytes(&digest),
                                   memstore::Bytes(root->GetDDNextPublicKey())});
        ASSERT_EQ(RunProgram({"openssl", "pkey", "-in", kPki + "merchant.key", "-outform", "DER",
                              "-out", Path("merchant.key.der")}),
                  0);
        CVKLItem keyBytes = Item(ReadFile(Path("merchant.key.der")));
        key.reset(library.ImportKey(&keyBytes, nullptr, nullptr));
        ASSERT_NE(key, nullptr);
        content = std::string(100, '\0');
        for (int i = 0; i < 100; ++i) content[i] = static_cast<char>(i * 7 + 1);
        WriteFile(Path("file"), content);
    }
    void TearDown() override {
        win32::clock::use_real();
        std::filesystem::remove_all(dir);
        while (chain.GetItem(0) != nullptr) {
            delete static_cast<CVKLSETCertificate*>(chain.GetItem(0));
            chain.DeleteItem(0);
        }
        factory->Destroy();
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    CVKLSETCertificate* Merchant() { return static_cast<CVKLSETCertificate*>(chain.GetItem(0)); }

    // Our SignedData over the content, the merchant chain as its certificates.
    TVKLSignedData* Sign(unsigned flags = 0, bool chainIncluded = true) {
        auto* sd = static_cast<TVKLSignedData*>(static_cast<void*>(heap.MemAlloc(sizeof(TVKLSignedData))));
        std::memset(sd, 0, sizeof *sd);
        CVKLItem item = Item(content);
        EXPECT_EQ(signer.InitSignOnly(sd, const_cast<TVKLOID*>(&VKLASN_data), &item,
                                      chainIncluded ? &chain : nullptr, nullptr, 0, &trace, &heap),
                  eVKL_OK);
        EXPECT_EQ(signer.AddSigner(sd, Merchant(), key.get(), 0, flags, &trace, &heap), eVKL_OK);
        return sd;
    }
    EVKLErrorCode Verify(TVKLSignedData* sd, const std::string& data,
                         const TVKLOID& type = VKLASN_data) {
        CVKLItem item = Item(data);
        return signer.VerifyOnly(sd, CVKLSETCertificate::eMerchant, const_cast<TVKLOID*>(&type),
                                 &item, &certs, &crls, &trusted, &bcis, factory, 0, &trace, &heap);
    }
    std::string Encode(TVKLSignedData* sd) {
        CVKLASN1EncDecOSS coder;
        coder.Init(nullptr);
        CVKLItem der;
        EXPECT_EQ(coder.Encode(eVKLPdu_SignedData, sd, &der, &trace, nullptr), eVKL_OK);
        return Text(der);
    }
    TVKLSignedData* Decode(const std::string& der) {
        CVKLASN1EncDecOSS coder;
        coder.Init(nullptr);
        void* out = nullptr;
        EXPECT_EQ(coder.DecodeFitted(eVKLPdu_SignedData,
                                     reinterpret_cast<const unsigned char*>(der.data()),
                                     static_cast<unsigned>(der.size()), &out, &trace, &heap),
                  eVKL_OK);
        return static_cast<TVKLSignedData*>(out);
    }

    std::string dir, content;
    CVKLCertFactory* factory = nullptr;
    CVKLBSAFECryptoLibrary library;
    CVKLSignedData signer{&library, nullptr, eHashAlg_SHA1, eSignAlg_SHA1WithRSAEncryption,
                          eProtocolSET};
    std::unique_ptr<CVKLKey> key;
    CVKLOList chain;
    CVKLHeap heap;
    memstore::CertStore certs;
    memstore::TRStore trusted;
    memstore::CRLStore crls;
    memstore::BCIStore bcis;
    RecordingTrace trace;
};

TEST_F(SignedData, OpensslVerifiesWhatWeSign) {
    TVKLSignedData* sd = Sign();
    EXPECT_EQ(Verify(sd, content), eVKL_OK);
    std::string der = Encode(sd);
    WriteFile(Path("sd.der"), WrapContentInfo(der));
    std::string out;
    EXPECT_EQ(RunProgram({"sh", "-c",
                          "openssl cms -verify -inform DER -in '" + Path("sd.der") +
                              "' -binary -content '" + Path("file") + "' -CAfile '" + kPki +
                              "root.pem' -purpose any -ignore_critical -out /dev/null 2>&1"},
                         &out),
              0)
        << out;
    EXPECT_NE(out.find("CMS Verification successful"), std::string::npos) << out;
    // What we encode decodes and verifies again.
    EXPECT_EQ(Verify(Decode(der), content), eVKL_OK);
}

TEST_F(SignedData, WeVerifyWhatOpensslSignsOnceItsVersionsAreSET) {
    for (const char* n : {"mca", "gca", "bca", "root"}) {
        auto* cert = new CVKLSETCertificate;
        CVKLItem der = Item(ReadFile(kPki + n + ".der"));
        ASSERT_EQ(cert->PutDEREncoded(&der, nullptr), eVKL_OK);
        CVKLItem thumb;
        ASSERT_EQ(cert->GetThumb(&library, &thumb, nullptr), eVKL_OK);
        CVKLHeap scratch;
        certs.InsertCertificate(*cert->GetIssuerName(),
                                const_cast<CVKLItem*>(cert->GetSerialNumber()),
                                *cert->GetSubjectName(),
                                const_cast<char*>(cert->GetBrandID(nullptr, &scratch)), nullptr,
                                cert->GetKeyUsage(), cert->GetCertificateType(), &thumb, &der);
        delete cert;
    }
    ASSERT_EQ(RunProgram({"openssl", "cms", "-sign", "-md", "sha1", "-binary", "-nosmimecap",
                          "-signer", kPki + "merchant.pem", "-inkey", kPki + "merchant.key",
                          "-in", Path("file"), "-outform", "DER", "-out", Path("os.der")}),
              0);
    TVKLSignedData* sd = Decode(UnwrapContentInfo(ReadFile(Path("os.der"))));
    ASSERT_NE(sd, nullptr);
    EXPECT_EQ(Verify(sd, content), eVKL_VerifySignedDataFailed);
    EXPECT_TRUE(trace.Has("CVKLSignedData::VerifyOnly - Version Mismatch Error"));
    sd->version = 2;
    sd->signerInfos->value.version = 2;
    EXPECT_EQ(Verify(sd, content), eVKL_OK);
}

TEST_F(SignedData, TheSignerInfoDecides) {
    std::string changed = content;
    changed[50] = static_cast<char>(changed[50] ^ 1);
    struct Case {
        std::string data;
        const TVKLOID* type;
        const char* trace;
    } cases[] = {
        {content, &VKLASN_signedData, "CVKLSignedData::VerifyOnly - CT OID Mismatch Error"},
        {changed, &VKLASN_data, "CVKLSignedData::VerifyOnly - Hash Mismatch Error"},
    };
    TVKLSignedData* sd = Sign();
    for (const auto& c : cases) {
        RecordingTrace t;
        CVKLItem item = Item(c.data);
        EXPECT_EQ(signer.VerifyOnly(sd, CVKLSETCertificate::eMerchant,
                                    const_cast<TVKLOID*>(c.type), &item, &certs, &crls, &trusted,
                                    &bcis, factory, 0, &t, &heap),
                  eVKL_VerifySignedDataFailed)
            << c.trace;
        EXPECT_TRUE(t.Has(c.trace)) << c.trace;
    }
    // A chain the signer type does not allow fails as the signed data's failure.
    CVKLItem item = Item(content);
    EXPECT_EQ(signer.VerifyOnly(sd, CVKLSETCertificate::eCardholder,
                                const_cast<TVKLOID*>(&VKLASN_data), &item, &certs, &crls,
                                &trusted, &bcis, factory, 0, &trace, &heap),
              eVKL_VerifySignedDataFailed);
    EXPECT_TRUE(trace.Has("CVKLSignedData::VerifyOnly - Signature Certificate validation failed"));

    // Without authenticated attributes nothing is checked: it fails.
    sd->signerInfos->value.bit_mask &= ~TVKLSignerInfo::authenticatedAttributes_present;
    EXPECT_EQ(Verify(sd, content), eVKL_VerifySignedDataFailed);
    sd->signerInfos->value.bit_mask |= TVKLSignerInfo::authenticatedAttributes_present;

    // An expired signer.
    win32::clock::use_manual({2050, 6, 1, 12, 0, 0, 3});
    EXPECT_EQ(Verify(sd, content), eVKL_VerifySignedDataFailed);
}

TEST_F(SignedData, TheSignerAddedLastIsJudged) {
    TVKLSignedData* sd = Sign();
    // The new signer info names nobody: empty issuer, serial number 00.
    ASSERT_EQ(signer.AddSigner(sd, Merchant(), key.get(), 0, CVKLSignedData::eFlagEmptyIssuer,
                               &trace, &heap),
              eVKL_OK);
    const TVKLSignerInfo& anonymous = sd->signerInfos->value;
    EXPECT_EQ(anonymous.issuerAndSerialNumber.issuer.rdnSequence, nullptr);
    ASSERT_EQ(anonymous.issuerAndSerialNumber.serialNumber.length, 1u);
    EXPECT_EQ(anonymous.issuerAndSerialNumber.serialNumber.value[0], 0);
    EXPECT_EQ(Verify(sd, content), eVKL_ChainNotFound);
    EXPECT_TRUE(trace.Has("CVKLSignedData::VerifyOnly - Signature Certificate chain not found"));
    // The other way round.
    ASSERT_EQ(signer.AddSigner(sd, Merchant(), key.get(), 0, 0, &trace, &heap), eVKL_OK);
    EXPECT_EQ(Verify(sd, content), eVKL_OK);
    // Encoded and decoded the set holds all three.
    int count = 0;
    for (auto* si = Decode(Encode(sd))->signerInfos; si != nullptr; si = si->next) ++count;
    EXPECT_EQ(count, 3);
}

TEST_F(SignedData, CarriedContentIsTakenOutAndVerified) {
    std::string octets = Der(0x04, content);
    auto* sd = static_cast<TVKLSignedData*>(static_cast<void*>(heap.MemAlloc(sizeof(TVKLSignedData))));
    std::memset(sd, 0, sizeof *sd);
    CVKLItem item = Item(octets);
    ASSERT_EQ(signer.InitSign(sd, const_cast<TVKLOID*>(&VKLASN_data), &item, &chain, nullptr, 0,
                              &trace, &heap),
              eVKL_OK);
    ASSERT_EQ(signer.AddSigner(sd, Merchant(), key.get(), 0, 0, &trace, &heap), eVKL_OK);
    CVKLItem out;
    EXPECT_EQ(signer.Verify(Decode(Encode(sd)), CVKLSETCertificate::eMerchant,
                            const_cast<TVKLOID*>(&VKLASN_data), &out, &certs, &crls, &trusted,
                            &bcis, factory, 0, &trace, &heap),
              eVKL_OK);
    EXPECT_EQ(Text(out), octets);
}

TEST(SignedDataAlgorithms, OnlySHA1WithRSAIsKnown) {
    CVKLHeap heap;
    RecordingTrace trace;
    TVKLAlgorithmIdentifier id{};
    EXPECT_EQ(CVKLSignedData::SetAlgorithmInfo(&id, static_cast<EVKLSignAlg>(2), &trace, &heap),
              eVKL_AlgorithmNotSupported);
    EXPECT_TRUE(trace.Has("CVKLSignedData::SetAlgorithmInfo - Algorithm Not Supported"));
    ASSERT_EQ(CVKLSignedData::SetAlgorithmInfo(&id, eSignAlg_SHA1WithRSAEncryption, &trace, &heap),
              eVKL_OK);
    EXPECT_EQ(Hex(id.parameters.encoded, id.parameters.length), "0500");
    EVKLSignAlg alg{};
    TVKLSignParms parms{};
    EXPECT_EQ(CVKLSignedData::SetAlgorithmParms(&id, &alg, &parms, &trace, &heap), eVKL_OK);
    EXPECT_EQ(alg, eSignAlg_SHA1WithRSAEncryption);
    EXPECT_EQ(parms.m_uModulusBits, 1024u);
    id.algorithm = VKLASN_id_sha1;
    EXPECT_EQ(CVKLSignedData::SetAlgorithmParms(&id, &alg, &parms, &trace, &heap),
              eVKL_AlgorithmNotSupported);
}

}  // namespace
