#include <gtest/gtest.h>

#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "crypto/bsafe_crypto_library.h"
#include "crypto_fixtures.h"
#include "memory_stores.h"
#include "recording_trace.h"
#include "run_program.h"
#include "svc/cert_factory.h"
#include "svc/revocation.h"
#include "win32/clock.h"

namespace {

std::string SetPki(const std::string& name) {
    return ReadFile(std::string(SETPKI_DIR "/") + name + ".der");
}

int g_deleted = 0;
class CountedCertificate : public CVKLSETCertificate {
public:
    ~CountedCertificate() override { ++g_deleted; }
};

class CertFactory : public ::testing::Test {
protected:
    void SetUp() override { factory = CVKLCertFactory::Instance(); }
    void TearDown() override { factory->Destroy(); }

    std::unique_ptr<CVKLSETCertificate> Load(const std::string& name) {
        auto cert = std::make_unique<CVKLSETCertificate>();
        CVKLItem der = Item(SetPki(name));
        EXPECT_EQ(cert->PutDEREncoded(&der, nullptr), eVKL_OK) << name;
        return cert;
    }
    std::string Thumb(CVKLSETCertificate& cert) {
        CVKLItem thumb;
        EXPECT_EQ(cert.GetThumb(&library, &thumb, nullptr), eVKL_OK);
        return memstore::Bytes(&thumb);
    }
    // Into the certificate store as the application would keep it.
    void Stock(const std::string& name) {
        auto cert = Load(name);
        CVKLHeap heap;
        CVKLItem der = Item(SetPki(name)), thumb = Item(Thumb(*cert));
        ASSERT_EQ(certs.InsertCertificate(
                      *cert->GetIssuerName(), const_cast<CVKLItem*>(cert->GetSerialNumber()),
                      *cert->GetSubjectName(), const_cast<char*>(cert->GetBrandID(nullptr, &heap)),
                      const_cast<char*>(cert->GetBIN(nullptr, &heap)), cert->GetKeyUsage(),
                      cert->GetCertificateType(), &thumb, &der),
                  eVKL_OK);
    }
    void Trust(const std::string& name) {
        auto cert = Load(name);
        CVKLItem digest;
        ASSERT_EQ(cert->GetDDPublicKey(&library, &digest, nullptr), eVKL_OK);
        trusted.entries.push_back({static_cast<char*>(*cert->GetIssuerName()),
                                   memstore::Bytes(cert->GetSerialNumber()), Thumb(*cert),
                                   memstore::Bytes(&digest),
                                   memstore::Bytes(cert->GetDDNextPublicKey())});
    }
    std::vector<std::string> Subjects(CVKLOList* list) {
        std::vector<std::string> out;
        for (unsigned i = 0; list != nullptr && list->GetItem(i) != nullptr; ++i)
            out.emplace_back(static_cast<char*>(
                *static_cast<CVKLSETCertificate*>(list->GetItem(i))->GetSubjectName()));
        return out;
    }
    std::vector<std::string> SubjectsOf(std::initializer_list<const char*> names) {
        std::vector<std::string> out;
        for (const char* n : names) out.emplace_back(static_cast<char*>(*Load(n)->GetSubjectName()));
        return out;
    }

    CVKLCertFactory* factory = nullptr;
    CVKLBSAFECryptoLibrary library;
    memstore::CertStore certs;
    memstore::TRStore trusted;
    RecordingTrace trace;
};

TEST_F(CertFactory, InsertingRootsFollowsTheTrustedRootsAnnouncements) {
    auto root = Load("root");
    Trust("root");
    EXPECT_EQ(factory->InsertCert(&certs, &trusted, root.get(), &library, &trace, nullptr),
              eVKL_OK);
    EXPECT_TRUE(certs.calls.empty());

    // No trusted root announced this key: the trusted-root store's answer, nothing inserted.
    memstore::TRStore empty;
    empty.fail["FindRootByNextKeyDigest"] = static_cast<EVKLErrorCode>(4);
    EXPECT_EQ(factory->InsertCert(&certs, &empty, root.get(), &library, &trace, nullptr),
              static_cast<EVKLErrorCode>(4));
    EXPECT_TRUE(trace.Has("CVKLCertFactory::InsertCert - Root certificate not trusted"));
    EXPECT_TRUE(certs.entries.empty());
    EXPECT_TRUE(empty.entries.empty());

    // A root whose key a trusted root announces enters both stores.
    memstore::TRStore announcing;
    CVKLItem digest;
    ASSERT_EQ(root->GetDDPublicKey(&library, &digest, nullptr), eVKL_OK);
    announcing.entries.push_back({"c=XX,o=Old", "\x01", "old thumb", "old key",
                                  memstore::Bytes(&digest)});
    EXPECT_EQ(factory->InsertCert(&certs, &announcing, root.get(), &library, &trace, nullptr),
              eVKL_OK);
    ASSERT_EQ(announcing.entries.size(), 2u);
    EXPECT_EQ(announcing.entries[1].digest, memstore::Bytes(&digest));
    EXPECT_EQ(announcing.entries[1].nextDigest, memstore::Bytes(root->GetDDNextPublicKey()));
    ASSERT_EQ(certs.entries.size(), 1u);
    EXPECT_EQ(certs.entries[0].type, CVKLSETCertificate::eRoot);
}

TEST_F(CertFactory, InsertingAnEndEntityTwiceSucceedsAndAStoreErrorIsReturned) {
    auto cardholder = Load("cardholder");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(factory->InsertCert(&certs, &trusted, cardholder.get(), &library, &trace,
                                      nullptr),
                  eVKL_OK);
    ASSERT_EQ(certs.entries.size(), 1u);
    EXPECT_EQ(certs.entries[0].type, CVKLSETCertificate::eCardholder);
    EXPECT_EQ(certs.entries[0].der, SetPki("cardholder"));
    EXPECT_EQ(certs.entries[0].thumb, Thumb(*cardholder));

    memstore::CertStore broken;
    broken.fail["InsertCertificate"] = eVKL_NoMemory;
    CVKLOList chain;
    chain.AddLast(cardholder.get());
    EXPECT_EQ(factory->InsertCertChain(&broken, &trusted, &chain, &library, &trace, nullptr),
              eVKL_NoMemory);
    EXPECT_TRUE(trace.Has(
        "CVKLCertFactory::InsertCertChain - CVKLCertDataStore::InsertCertificate() Error"));
    CVKLOList none;
    EXPECT_EQ(factory->InsertCertChain(&broken, &trusted, &none, &library, &trace, nullptr),
              eVKL_OK);
}

TEST_F(CertFactory, ChainsRunFromTheCertificateUpToATrustedOne) {
    for (const char* n : {"root", "bca", "gca", "cca", "cardholder", "mca", "merchant"}) Stock(n);
    Trust("root");
    auto cardholder = Load("cardholder");
    CVKLOList* chain = factory->FindCertChainBySubjectNameAndKeyUsage(
        &certs, &trusted, static_cast<char*>(*cardholder->GetSubjectName()),
        cardholder->GetKeyUsage(), &library, &trace, nullptr);
    EXPECT_EQ(Subjects(chain), SubjectsOf({"cardholder", "cca", "gca", "bca", "root"}));
    factory->DeleteCertList(&chain);
    EXPECT_EQ(chain, nullptr);

    // Trust in an intermediate ends the chain there.
    trusted.entries.clear();
    Trust("bca");
    auto merchant = Load("merchant");
    chain = factory->FindCertChainByIssuerNameAndSerialNumber(
        &certs, &trusted, static_cast<char*>(*merchant->GetIssuerName()),
        const_cast<CVKLItem*>(merchant->GetSerialNumber()), &library, &trace, nullptr);
    EXPECT_EQ(Subjects(chain), SubjectsOf({"merchant", "mca", "gca", "bca"}));
    factory->DeleteCertList(&chain);

    // Decoded name and serial number go by their text form.
    chain = factory->FindCertChainByIssuerNameAndSerialNumber(
        &certs, &trusted, merchant->GetIssuerNameStructure(),
        &static_cast<TVKLCertificate*>(merchant->GetStructure())->toBeSigned.serialNumber,
        &library, &trace, nullptr);
    EXPECT_EQ(Subjects(chain).size(), 4u);
    factory->DeleteCertList(&chain);
}

TEST_F(CertFactory, BrokenChainsGiveNullAndFreeWhatTheyFound) {
    auto cardholder = Load("cardholder");
    char* issuer = *cardholder->GetIssuerName();
    auto* serial = const_cast<CVKLItem*>(cardholder->GetSerialNumber());
    const std::string kChainOp = "CVKLCertFactory::FindCertChainByIssuerNameAndSerialNumber - ";

    // The second certificate is missing: the leak check sees the first freed.
    Stock("cardholder");
    Trust("root");
    EXPECT_EQ(factory->FindCertChainByIssuerNameAndSerialNumber(&certs, &trusted, issuer, serial,
                                                                &library, &trace, nullptr),
              nullptr);
    EXPECT_TRUE(trace.Has(kChainOp + "Cannot find certificate in chain Error"));

    // Up to a root that is not trusted.
    for (const char* n : {"root", "bca", "gca", "cca"}) Stock(n);
    memstore::TRStore nobody;
    EXPECT_EQ(factory->FindCertChainByIssuerNameAndSerialNumber(&certs, &nobody, issuer, serial,
                                                                &library, &trace, nullptr),
              nullptr);
    EXPECT_TRUE(trace.Has(kChainOp + "Root certificate not trusted"));

    // Two certificates naming each other: the walk stops.
    memstore::CertStore loop;
    loop.entries.push_back({issuer, memstore::Bytes(serial), "", "", "", 0, 0, "",
                            SetPki("cardholder")});
    loop.entries.push_back({static_cast<char*>(*cardholder->GetAuthKeyIDIssuerName()),
                            memstore::Bytes(cardholder->GetAuthKeyIDSerialNumber()), "", "", "",
                            0, 0, "", SetPki("cardholder")});
    RecordingTrace loopTrace;
    EXPECT_EQ(factory->FindCertChainByIssuerNameAndSerialNumber(&loop, &trusted, issuer, serial,
                                                                &library, &loopTrace, nullptr),
              nullptr);
    EXPECT_TRUE(loopTrace.Has(kChainOp + "Cannot find certificate in chain Error"));
    EXPECT_EQ(loop.calls.size(), static_cast<size_t>(CVKLCertFactory::kMaxChain));
}

TEST_F(CertFactory, SingleLookUpsTraceWhatFailed) {
    Stock("merchant");
    certs.entries.push_back({"c=XX,o=Bad", "\x01", "c=XX,o=Bad", "", "", 0x80, 0, "", "\x30\x00"});
    auto merchant = Load("merchant");
    CVKLHeap heap;
    std::unique_ptr<CVKLSETCertificate> found(factory->FindCertByBrandIDAndBINAndKeyUsageAndCertType(
        &certs, const_cast<char*>(merchant->GetBrandID(nullptr, &heap)),
        const_cast<char*>(merchant->GetBIN(nullptr, &heap)), merchant->GetKeyUsage(),
        CVKLSETCertificate::eMerchant, &trace, nullptr));
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(*found == *merchant);

    struct Case {
        const char* subject;
        const char* trace;
    } cases[] = {
        {"c=XX,o=None", "CVKLCertFactory::FindCertBySubjectNameAndKeyUsage - Error finding certificate"},
        {"c=XX,o=Bad", "CVKLCertFactory::FindCertBySubjectNameAndKeyUsage - Error decoding certificate"},
    };
    for (const auto& c : cases) {
        RecordingTrace t;
        EXPECT_EQ(factory->FindCertBySubjectNameAndKeyUsage(&certs, const_cast<char*>(c.subject),
                                                            0x80, &t, nullptr),
                  nullptr);
        EXPECT_TRUE(t.Has(c.trace)) << c.subject;
    }
}

TEST_F(CertFactory, SignatureCertificateOfAnEncryptionCertificatesSubject) {
    Stock("gateway");
    auto gateway = Load("gateway");
    auto merchant = Load("merchant");
    auto* tbs = &static_cast<TVKLCertificate*>(gateway->GetStructure())->toBeSigned;
    const std::string kOp =
        "CVKLCertFactory::FindSigIssuerNameAndSerialNumberByEncIssuerNameAndSerialNumberAndCertType"
        " - ";
    char issuer[CVKLX500Name::kTextSize] = {};
    CVKLItem serial;
    auto ask = [&](memstore::CertStore* store) {
        return factory
            ->FindSigIssuerNameAndSerialNumberByEncIssuerNameAndSerialNumberAndCertType(
                store, &tbs->issuer, &tbs->serialNumber, 0, issuer, &serial, &trace, nullptr);
    };
    EXPECT_EQ(ask(&certs), eVKL_NotFound);
    EXPECT_TRUE(trace.Has(kOp + "Error finding signature certificate"));
    memstore::CertStore empty;
    EXPECT_EQ(ask(&empty), eVKL_NotFound);
    EXPECT_TRUE(trace.Has(kOp + "Error finding encryption certificate"));

    // The subject's signing certificate (the merchant's bytes stand in for it).
    certs.entries.push_back({"", "", static_cast<char*>(*gateway->GetSubjectName()), "", "",
                             CVKLX509Certificate::eKeyUsageDigitalSignature, 0, "",
                             SetPki("merchant")});
    EXPECT_EQ(ask(&certs), eVKL_OK);
    EXPECT_STREQ(issuer, static_cast<char*>(*merchant->GetIssuerName()));
    EXPECT_TRUE(serial == *merchant->GetSerialNumber());
}

TEST_F(CertFactory, ListDeletionStopsAtTheFirstEmptyEntry) {
    auto* list = new CVKLOList;
    auto* third = new CountedCertificate;
    list->AddLast(new CountedCertificate);
    list->AddLast(new CountedCertificate);
    list->AddLast(nullptr);
    list->AddLast(third);
    g_deleted = 0;
    EXPECT_EQ(factory->DeleteCertList(&list), eVKL_OK);
    EXPECT_EQ(g_deleted, 2);
    EXPECT_EQ(list, nullptr);
    delete third;
}

TEST_F(CertFactory, DecodedListsBecomeObjectsInOrder) {
    auto cca = Load("cca");
    auto bca = Load("bca");
    TVKLCertificateList third{nullptr, static_cast<TVKLCertificate*>(bca->GetStructure())};
    TVKLCertificateList empty{&third, nullptr};
    TVKLCertificateList first{&empty, static_cast<TVKLCertificate*>(cca->GetStructure())};
    CVKLOList* list = factory->ConvertCertsStructureListToObjectList(&first, &trace, nullptr);
    EXPECT_EQ(Subjects(list), SubjectsOf({"cca", "bca"}));
    factory->DeleteCertList(&list);
}

// A message's certificate list made of loaded certificates, in the order given.
class Message {
public:
    void Add(CVKLSETCertificate* cert) {
        nodes.push_back({nullptr, static_cast<TVKLCertificate*>(cert->GetStructure())});
    }
    void* List() {
        for (size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i].next = &nodes[i + 1];
        return nodes.empty() ? nullptr : &nodes[0];
    }

private:
    std::vector<TVKLCertificateList> nodes;
};

TVKLDigest Digest(const std::string& bytes) {
    TVKLDigest d{static_cast<std::uint16_t>(bytes.size()), {}};
    std::memcpy(d.value, bytes.data(), bytes.size());
    return d;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

TEST_F(CertFactory, MessageListsAreSearchedFirstAndTheStoreFillsGaps) {
    std::map<std::string, std::unique_ptr<CVKLSETCertificate>> c;
    for (const char* n : {"root", "bca", "gca", "cca", "cardholder"}) c[n] = Load(n);
    Message message;
    for (const char* n : {"cardholder", "gca", "bca", "root"}) message.Add(c[n].get());
    Stock("cca");

    // Issuer text compares without letter case.
    std::string issuer = Upper(static_cast<char*>(*c["cardholder"]->GetIssuerName()));
    std::unique_ptr<CVKLSETCertificate> found(factory->FindCertByIssuerNameAndSerialNumber(
        message.List(), &certs, issuer.data(),
        const_cast<CVKLItem*>(c["cardholder"]->GetSerialNumber()), &trace, nullptr));
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(*found == *c["cardholder"]);

    std::string subject = Upper(static_cast<char*>(*c["cardholder"]->GetSubjectName()));
    CVKLOList* chain = factory->FindCertChainBySubjectNameAndKeyUsage(
        message.List(), &certs, subject.data(), c["cardholder"]->GetKeyUsage(), &library, &trace,
        nullptr);
    EXPECT_EQ(Subjects(chain), SubjectsOf({"cardholder", "cca", "gca", "bca", "root"}));
    factory->DeleteCertList(&chain);

    // Without the CCA anywhere the chain is not found and nothing stays allocated.
    memstore::CertStore empty;
    EXPECT_EQ(factory->FindCertChainBySubjectNameAndKeyUsage(message.List(), &empty,
                                                             subject.data(),
                                                             c["cardholder"]->GetKeyUsage(),
                                                             &library, &trace, nullptr),
              nullptr);
    EXPECT_TRUE(trace.Has(
        "CVKLCertFactory::FindCertChainBySubjectNameAndKeyUsage - Error finding rest of chain"));

    CVKLHeap heap;
    chain = factory->FindCertChainByBrandIDAndKeyUsageAndCertType(
        message.List(), &certs, nullptr,
        const_cast<char*>(Upper(c["cardholder"]->GetBrandID(nullptr, &heap)).c_str()),
        c["cardholder"]->GetKeyUsage(), CVKLSETCertificate::eCardholder, &library, &trace,
        nullptr);
    EXPECT_EQ(Subjects(chain).size(), 5u);
    factory->DeleteCertList(&chain);

    TVKLDigest bcaThumb = Digest(Thumb(*c["bca"]));
    found.reset(factory->FindCertByDigest(message.List(), &bcaThumb, &library, &trace, nullptr));
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(*found == *c["bca"]);
    TVKLDigest ccaThumb = Digest(Thumb(*c["cca"]));
    EXPECT_EQ(factory->FindCertByDigest(message.List(), &ccaThumb, &library, &trace, nullptr),
              nullptr);
}

TEST_F(CertFactory, FilteringRemovesWhatThePeerHolds) {
    auto* list = new CVKLOList;
    for (const char* n : {"cca", "gca", "bca"}) list->AddLast(Load(n).release());
    TVKLDigests third{nullptr, Digest(Thumb(*Load("bca")))};
    TVKLDigests first{&third, Digest(Thumb(*Load("cca")))};
    EXPECT_EQ(factory->FilterCertsByThumbs(list, &first, &library, &trace, nullptr), eVKL_OK);
    EXPECT_EQ(Subjects(list), SubjectsOf({"gca"}));
    factory->DeleteCertList(&list);
}

TEST_F(CertFactory, ThumbsComeFromTheStoresAndCompareOneWay) {
    for (const char* n : {"root", "bca", "gca"}) Stock(n);
    memstore::CRLStore crls;
    memstore::BCIStore bcis;
    crls.entries.push_back({"c=US,o=BrandX", "\x01", "BrandX", std::string(20, 'c'), ""});
    bcis.entries.push_back({"BrandX", "\x01", std::string(20, 'b'), ""});
    CVKLHeap heap;
    TVKLThumbs all{};
    ASSERT_EQ(factory->GetCEThumbs(&all, &certs, &crls, &bcis, &trace, &heap), eVKL_OK);
    EXPECT_EQ(all.bit_mask, 0xE0);
    // Newest node first: the store's order reversed.
    ASSERT_NE(all.certThumbs, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(all.certThumbs->value.value), 20),
              certs.entries[2].thumb);

    crls.fail["GetCRLThumbs"] = eVKL_NotFound;
    TVKLThumbs noCRL{};
    noCRL.bit_mask = 0xFF;
    ASSERT_EQ(factory->GetCEThumbs(&noCRL, &certs, &crls, &bcis, &trace, &heap), eVKL_OK);
    EXPECT_EQ(noCRL.bit_mask, 0xA0);

    // A subset of certificate thumbs against the full set.
    TVKLDigests one{nullptr, Digest(certs.entries[1].thumb)};
    TVKLThumbs some = all;
    some.certThumbs = &one;
    EXPECT_EQ(factory->CompareThumbs(&some, &all, &trace), eVKL_OK);
    EXPECT_EQ(factory->CompareThumbs(&all, &some, &trace), eVKL_CheckFailed);
    EXPECT_TRUE(trace.Has("CVKLCertFactory::CompareThumbs - Cert Thumbs comparison failed"));

    struct Case {
        TVKLThumbs a, b;
        const char* trace;
    } cases[] = {
        {some, noCRL, "CVKLCertFactory::CompareThumbs - CRL Thumbs comparison failed - bitmask mismatch"},
        {noCRL, some, "CVKLCertFactory::CompareThumbs - CRL Thumbs comparison failed - bitmask mismatch"},
    };
    cases[1].a.certThumbs = &one;
    for (auto& c : cases) {
        RecordingTrace t;
        EXPECT_EQ(factory->CompareThumbs(&c.a, &c.b, &t), eVKL_CheckFailed);
        EXPECT_TRUE(t.Has(c.trace)) << c.trace;
    }
    TVKLThumbs otherAlgorithm = all;
    otherAlgorithm.digestAlgorithm.algorithm = VKLASN_id_sha1;
    RecordingTrace t;
    EXPECT_EQ(factory->CompareThumbs(&otherAlgorithm, &all, &t), eVKL_CheckFailed);
    EXPECT_TRUE(t.Has("CVKLCertFactory::CompareThumbs - Digest Algorithm OID comparison failed"));

    TVKLThumbs byBrand{};
    ASSERT_EQ(factory->GetCEThumbsIncRootByBrandID(&byBrand, const_cast<char*>("BrandX"), &certs,
                                                   &crls, &bcis, &trace, &heap),
              eVKL_OK);
    EXPECT_EQ(byBrand.bit_mask, 0xE0);
    ASSERT_NE(byBrand.brandCRLIdentifierThumbs, nullptr);
    EXPECT_EQ(byBrand.brandCRLIdentifierThumbs->value.value[0], 'b');
}

class ChainValidation : public CertFactory {
protected:
    // The named certificates as a chain; a name ending in '!' has its signature's last byte
    // changed.
    CVKLOList* Chain(std::initializer_list<std::string> names) {
        auto* list = new CVKLOList;
        for (std::string n : names) {
            bool spoil = n.back() == '!';
            if (spoil) n.pop_back();
            std::string der = SetPki(n);
            if (spoil) der.back() = static_cast<char>(der.back() ^ 1);
            auto* cert = new CVKLSETCertificate;
            CVKLItem item = Item(der);
            EXPECT_EQ(cert->PutDEREncoded(&item, nullptr), eVKL_OK) << n;
            list->AddLast(cert);
        }
        owned.push_back(list);
        return list;
    }
    EVKLErrorCode Validate(CVKLOList* chain, unsigned short type, unsigned char keyUsage = 0x80,
                           int skipTrust = 0) {
        return factory->ValidateCertChain(&certs, &trusted, &crls, &bcis, chain, type, keyUsage,
                                          0, skipTrust, &library, nullptr, &trace, nullptr);
    }
    void SetUp() override {
        CertFactory::SetUp();
        char pattern[] = "/tmp/certchainXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        win32::clock::use_manual({2030, 6, 1, 12, 0, 0, 6});
    }
    void TearDown() override {
        win32::clock::use_real();
        std::filesystem::remove_all(dir);
        for (CVKLOList* l : owned) factory->DeleteCertList(&l);
        CertFactory::TearDown();
    }
    std::string Path(const std::string& name) const { return dir + "/" + name; }

    // A SET certificate openssl makes now, valid for `days`: issuer "" for self-signed with
    // key; typeDer the certificate-type bit string, pkup the private-key period's DER in hex.
    std::string Make(const std::string& name, const std::string& issuer, const std::string& key,
                     const std::string& subject, const std::string& typeDer,
                     const std::string& usage, const std::string& pathLen,
                     const std::string& pkup, const std::string& extra, int days) {
        std::string ext = "subjectKeyIdentifier = hash\n";
        ext += issuer.empty() ? "authorityKeyIdentifier = keyid\n"
                              : "authorityKeyIdentifier = keyid, issuer:always\n";
        ext += "keyUsage = critical, " + usage + "\n";
        if (!pathLen.empty()) ext += "basicConstraints = critical, CA:TRUE, pathlen:" + pathLen + "\n";
        ext += "2.5.29.16 = DER:" + pkup + "\n2.23.42.7.1 = DER:" + typeDer + "\n" + extra;
        WriteFile(Path(name + ".cnf"), "[req]\ndistinguished_name = dn\nprompt = no\n[dn]\n[ext]\n" + ext);
        std::string out = Path(name + ".der"), pem = Path(name + ".pem");
        if (issuer.empty()) {
            EXPECT_EQ(RunProgram({"openssl", "req", "-x509", "-new", "-key", key, "-subj", subject,
                                  "-set_serial", "9", "-days", std::to_string(days), "-sha1",
                                  "-config", Path(name + ".cnf"), "-extensions", "ext", "-out",
                                  pem}),
                      0);
        } else {
            EXPECT_EQ(RunProgram({"openssl", "req", "-new", "-key", key, "-subj", subject,
                                  "-config", Path(name + ".cnf"), "-out", Path(name + ".csr")}),
                      0);
            EXPECT_EQ(RunProgram({"openssl", "x509", "-req", "-in", Path(name + ".csr"), "-CA",
                                  issuer + ".pem", "-CAkey", issuer + ".key", "-set_serial",
                                  "10", "-days", std::to_string(days), "-sha1", "-extfile",
                                  Path(name + ".cnf"), "-extensions", "ext", "-out", pem}),
                      0);
        }
        EXPECT_EQ(RunProgram({"openssl", "x509", "-in", pem, "-outform", "DER", "-out", out}), 0);
        return ReadFile(out);
    }
    CVKLOList* ChainOf(std::initializer_list<std::string> ders) {
        auto* list = new CVKLOList;
        for (const auto& der : ders) {
            auto* cert = new CVKLSETCertificate;
            CVKLItem item = Item(der);
            EXPECT_EQ(cert->PutDEREncoded(&item, nullptr), eVKL_OK);
            list->AddLast(cert);
        }
        owned.push_back(list);
        return list;
    }
    std::string dir;
    memstore::CRLStore crls;
    memstore::BCIStore bcis;
    std::vector<CVKLOList*> owned;
};

TEST_F(ChainValidation, TheHierarchyOfTrustDecides) {
    Trust("root");
    EXPECT_EQ(Validate(Chain({"cardholder", "cca", "gca", "bca", "root"}), 0x8000), eVKL_OK);
    EXPECT_EQ(Validate(Chain({"merchant", "mca", "gca", "bca", "root"}), 0x4000), eVKL_OK);
    EXPECT_EQ(Validate(Chain({"root"}), 0x0080, 0x04), eVKL_OK);
    EXPECT_FALSE(trace.HasPrefix("CVKLCertFactory::ValidateCertChain - GCA not present"));
    EXPECT_TRUE(trace.Has("CVKLCertFactory::ValidateCertNotInCRL - Cannot find BCI - Warning"));
    // Nothing is recorded for a chain that ends at a trusted root.
    EXPECT_TRUE(certs.entries.empty());

    struct Case {
        std::initializer_list<std::string> chain;
        unsigned short type;
        unsigned char keyUsage;
        EVKLErrorCode rc;
        const char* trace;
    } cases[] = {
        {{"cardholder", "cca!", "gca", "bca", "root"}, 0x8000, 0x80, eVKL_PairInvalid,
         "CVKLCertFactory::ValidateCertChain - ValidateCertChainPair() failed"},
        {{"cardholder", "gca", "bca", "root"}, 0x8000, 0x80, eVKL_ChainNames,
         "CVKLCertFactory::ValidateCertChain - IssuerName(currentCert) != SubjectName(nextCert)"},
        // A CA does not sign messages.
        {{"cca", "gca", "bca", "root"}, 0x1000, 0x80, eVKL_CertKeyUsage, nullptr},
        {{"merchant", "mca", "gca", "bca", "root"}, 0x8000, 0x80, eVKL_CertType, nullptr},
        {{"cardholder", "cca", "gca", "bca"}, 0x8000, 0x80, eVKL_NotTrusted,
         "CVKLCertFactory::ValidateCertChain - End of Chain Not Trusted"},
    };
    for (const auto& c : cases) {
        RecordingTrace t;
        EXPECT_EQ(factory->ValidateCertChain(&certs, &trusted, &crls, &bcis, Chain(c.chain),
                                             c.type, c.keyUsage, 0, 0, &library, nullptr, &t,
                                             nullptr),
                  c.rc)
            << *c.chain.begin() << " " << c.chain.size();
        if (c.trace != nullptr) {
            EXPECT_TRUE(t.Has(c.trace)) << c.trace;
        }
    }
}

TEST_F(ChainValidation, SkippingTheTrustCheckStillChecksTheChain) {
    EXPECT_EQ(Validate(Chain({"cardholder", "cca", "gca", "bca", "root"}), 0x8000, 0x80, 1),
              eVKL_OK);
    EXPECT_TRUE(trusted.calls.empty());
    EXPECT_EQ(Validate(Chain({"cardholder", "cca!", "gca", "bca", "root"}), 0x8000, 0x80, 1),
              eVKL_PairInvalid);
}

TEST_F(ChainValidation, ACertificateAloneFindsTheRestInTheStore) {
    Trust("root");
    for (const char* n : {"root", "bca", "gca", "cca"}) Stock(n);
    auto cardholder = Load("cardholder");
    auto run = [&] {
        return factory->ValidateCertChain(&certs, &trusted, &crls, &bcis, cardholder.get(), 0x8000,
                                          0x80, 0, 0, &library, nullptr, &trace, nullptr);
    };
    EXPECT_EQ(run(), eVKL_OK);
    certs.entries.erase(certs.entries.begin() + 2);  // the GCA
    EXPECT_EQ(run(), eVKL_ChainNotFound);
    EXPECT_TRUE(trace.Has("CVKLCertFactory::ValidateCertChain - Rest of certificate chain not found"));
    // The caller's certificate is still there to use.
    EXPECT_EQ(cardholder->GetCertificateType(), CVKLSETCertificate::eCardholder);
}

// The DER of a private-key period, in openssl's hex notation, from two GeneralizedTimes.
std::string Period(const std::string& from, const std::string& to) {
    std::string der = "\x30\x22\x80\x0f" + from + "\x81\x0f" + to, hex;
    for (unsigned char c : der) {
        static const char* const kDigits = "0123456789ABCDEF";
        if (!hex.empty()) hex += ':';
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}
const std::string kLongPeriod = Period("20200101000000Z", "20491231235959Z");
const std::string kPki = SETPKI_DIR "/";

TEST_F(ChainValidation, AMissingGeopoliticalCAMovesTheHierarchyOnOnce) {
    std::string cca = Make("cca2", kPki + "bca", kPki + "cca.key", "/C=US/O=BrandX/CN=Direct CA",
                           "03:02:04:10", "keyCertSign, cRLSign", "0", kLongPeriod, "", 1000);
    Trust("root");
    EXPECT_EQ(factory->ValidateCertChain(&certs, &trusted, &crls, &bcis,
                                         ChainOf({cca, SetPki("bca"), SetPki("root")}), 0x1000,
                                         0x04, 1, 0, &library, nullptr, &trace, nullptr),
              eVKL_OK);
    int missing = 0;
    for (const auto& l : trace.lines)
        missing += l == "CVKLCertFactory::ValidateCertChain - GCA not present, Updating Hierarchy of Trust";
    EXPECT_EQ(missing, 1);
}

TEST_F(ChainValidation, AnIssuerWhosePrivateKeyPeriodEndedFailsItsSubjects) {
    std::string ca = Make("oldca", kPki + "gca", kPki + "cca.key", "/C=US/O=BrandX/CN=Old CA",
                          "03:02:04:10", "keyCertSign, cRLSign", "0",
                          Period("20200101000000Z", "20210101000000Z"), "", 1000);
    std::filesystem::copy_file(kPki + "cca.key", Path("oldca.key"));
    std::string holder = Make("holder", Path("oldca"), kPki + "cardholder.key",
                              "/C=US/O=BrandX/CN=Cardholder 2", "03:02:07:80", "digitalSignature",
                              "", Period("20270101000000Z", "20280101000000Z"), "", 900);
    Trust("root");
    EXPECT_EQ(factory->ValidateCertChain(
                  &certs, &trusted, &crls, &bcis,
                  ChainOf({holder, ca, SetPki("gca"), SetPki("bca"), SetPki("root")}), 0x8000,
                  0x80, 1, 0, &library, nullptr, &trace, nullptr),
              eVKL_ChainValidity);
    EXPECT_TRUE(trace.Has("CVKLCertFactory::ValidateCertChain - public key validity period of "
                          "subject outside the private key of issuer"));
}

TEST_F(ChainValidation, ANextGenerationRootAnnouncedByTheTrustedRootIsRecorded) {
    std::string next = SetPki("root2");
    Trust("root");
    Stock("root");
    EXPECT_EQ(factory->ValidateCertChain(&certs, &trusted, &crls, &bcis, ChainOf({next}), 0x0080,
                                         0x04, 0, 0, &library, nullptr, &trace, nullptr),
              eVKL_OK);
    ASSERT_EQ(trusted.entries.size(), 2u);
    EXPECT_EQ(trusted.entries[1].issuer, "c=US,o=SET Test Root,cn=Root CA 2");
    ASSERT_EQ(certs.entries.size(), 2u);
    EXPECT_EQ(certs.entries[1].der, next);

    // Without the announcing root in the certificate store.
    memstore::CertStore empty;
    memstore::TRStore announcing;
    announcing.entries.push_back(trusted.entries[0]);
    EXPECT_EQ(factory->ValidateCertChain(&empty, &announcing, &crls, &bcis, ChainOf({next}),
                                         0x0080, 0x04, 0, 0, &library, nullptr, &trace, nullptr),
              eVKL_RootNotInStore);
    EXPECT_EQ(announcing.entries.size(), 1u);
}

// ---- revocation lists and brand CRL identifiers

class Revocation : public ChainValidation {
protected:
    std::unique_ptr<CVKLX509CRL> LoadCRL(const std::string& der) {
        auto crl = std::make_unique<CVKLX509CRL>();
        CVKLItem item = Item(der);
        EXPECT_EQ(crl->PutDEREncoded(&item, &trace), eVKL_OK);
        return crl;
    }
    std::unique_ptr<CVKLSETBCI> LoadBCI(const std::string& name) {
        auto bci = std::make_unique<CVKLSETBCI>();
        CVKLItem item = Item(SetPki(name));
        EXPECT_EQ(bci->PutDEREncoded(&item, &trace), eVKL_OK) << name;
        return bci;
    }
    // The CA chain above the cardholders, trusted and in the store; the CRL and the
    // brand-CA-signed BCI in theirs.
    void StockAll() {
        Trust("root");
        for (const char* n : {"root", "bca", "gca", "cca", "mca"}) Stock(n);
        auto crl = LoadCRL(SetPki("cca-crl"));
        ASSERT_EQ(factory->InsertCRL(&crls, &library, crl.get(), const_cast<char*>("BrandX"),
                                     &trace, nullptr),
                  eVKL_OK);
        auto bci = LoadBCI("bci-bca");
        ASSERT_EQ(factory->InsertBCI(&bcis, &library, bci.get(), &trace, nullptr), eVKL_OK);
    }
    std::string IssuerOf(const char* name) {
        return static_cast<char*>(*Load(name)->GetIssuerName());
    }
};

TEST_F(Revocation, TheCRLOpensslMakesDecodesAndRevokes) {
    std::string der = SetPki("cca-crl");
    auto crl = LoadCRL(der);
    EXPECT_EQ(crl->GetVersion(), 1);
    EXPECT_EQ(crl->IsValid(0, &trace), eVKL_OK);
    EXPECT_STREQ(static_cast<char*>(*crl->GetIssuerName()), "c=US,o=BrandX,cn=Cardholder CA");
    EXPECT_STREQ(static_cast<char*>(*crl->GetAuthKeyIDIssuerName()),
                 "c=US,o=BrandX,cn=Geopolitical CA");
    EXPECT_EQ(Hex(*crl->GetAuthKeyIDSerialNumber()), "04");
    EXPECT_EQ(Hex(*crl->GetCRLNumber()), "01");
    CVKLItem again;
    ASSERT_EQ(crl->GetDEREncoded(&again, &trace), eVKL_OK);
    EXPECT_EQ(Text(again), der);

    auto revoked = Load("cardholder2");
    EXPECT_EQ(crl->IsPresent(revoked->GetIssuerName(), revoked->GetSerialNumber()), 1u);
    EXPECT_EQ(crl->IsPresent(Load("cardholder")->GetIssuerName(),
                             Load("cardholder")->GetSerialNumber()),
              0u);
    // The issuer is compared exactly: another case is another issuer.
    CVKLX500Name other;
    auto cca = Load("cca");
    auto* name = static_cast<TVKLName*>(cca->GetSubjectName()->GetStructure());
    auto* cn = name->rdnSequence->next->next->value;
    std::string lower = "\x0c\x0d" "cardholder ca";
    cn->value.value.encoded = reinterpret_cast<unsigned char*>(lower.data());
    ASSERT_EQ(other.Init(name, nullptr), eVKL_OK);
    EXPECT_STREQ(static_cast<char*>(other), "c=US,o=BrandX,cn=cardholder ca");
    EXPECT_EQ(crl->IsPresent(&other, revoked->GetSerialNumber()), 0u);

    // A new signature gives a new thumb.
    CVKLItem thumb, spoiledThumb;
    ASSERT_EQ(crl->GetThumb(&library, &thumb, &trace), eVKL_OK);
    std::string spoiled = der;
    spoiled.back() = static_cast<char>(spoiled.back() ^ 1);
    ASSERT_EQ(LoadCRL(spoiled)->GetThumb(&library, &spoiledThumb, &trace), eVKL_OK);
    EXPECT_EQ(thumb.GetLength(), 20u);
    EXPECT_NE(Hex(thumb), Hex(spoiledThumb));

    // Outside its period, and as a version 1 CRL.
    win32::clock::use_manual({2050, 1, 2, 0, 0, 0, 0});
    EXPECT_EQ(crl->IsValid(0, &trace), eVKL_CheckFailed);
    EXPECT_TRUE(trace.Has("CVKLX509CRL::IsValid - Error in  validity period"));
    EXPECT_EQ(crl->IsValid(1, &trace), eVKL_OK);
    auto* decoded = static_cast<TVKLCRL*>(crl->GetStructure());
    decoded->toBeSigned.bit_mask &= ~TVKLUnsignedCertificateRevocationList::version_present;
    CVKLX509CRL v1;
    ASSERT_EQ(v1.SetStructure(decoded, &trace, nullptr), eVKL_OK);
    EXPECT_EQ(v1.IsValid(1, &trace), eVKL_CheckFailed);
    EXPECT_TRUE(trace.Has("CVKLX509CRL::IsValid - Error in version"));
    CVKLX509CRL notACRL;
    CVKLItem cert = Item(SetPki("cca"));
    EXPECT_EQ(notACRL.PutDEREncoded(&cert, &trace), eVKL_DecodeFailed);
    EXPECT_TRUE(trace.Has("CVKLX509CRL::PutDEREncoded - Error decoding CRL"));
}

TEST_F(Revocation, OurBCIEncodingRoundTripsAndChecksItsPeriod) {
    std::string der = SetPki("bci-bca");
    auto bci = LoadBCI("bci-bca");
    EXPECT_STREQ(bci->GetBrandID(), "BrandX");
    EXPECT_EQ(bci->GetVersion(), 0);
    EXPECT_EQ(Hex(*bci->GetSeqNumber()), "01");
    EXPECT_EQ(bci->GetSignature()->GetLength(), 128u);
    EXPECT_STREQ(static_cast<char*>(*bci->GetAuthKeyIDIssuerName()),
                 "c=US,o=SET Test Root,cn=Root CA");
    EXPECT_EQ(Hex(*bci->GetAuthKeyIDSerialNumber()), "02");
    TVKLCRLIdentifierSeq* ids = bci->GetCRLIdentifierSeq();
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(ids->next, nullptr);
    CVKLItem again;
    ASSERT_EQ(bci->GetDEREncoded(&again, &trace), eVKL_OK);
    EXPECT_EQ(Text(again), der);
    EXPECT_EQ(bci->IsValid(0, &trace), eVKL_OK);
    win32::clock::use_manual({2019, 12, 31, 23, 0, 0, 2});
    EXPECT_EQ(bci->IsValid(0, &trace), eVKL_CheckFailed);
    EXPECT_TRUE(trace.Has("CVKLSETBCI::IsValid - Error in  validity period"));
    EXPECT_EQ(bci->IsValid(1, &trace), eVKL_OK);
}

TEST_F(Revocation, ABCIListingTheCRLRevokesTheChain) {
    StockAll();
    EXPECT_EQ(Validate(Chain({"cardholder2", "cca", "gca", "bca", "root"}), 0x8000),
              eVKL_Revoked);
    EXPECT_EQ(Validate(Chain({"cardholder", "cca", "gca", "bca", "root"}), 0x8000), eVKL_OK);
    // Inserting again: the store answers 205, the factory 0.
    auto crl = LoadCRL(SetPki("cca-crl"));
    EXPECT_EQ(factory->InsertCRL(&crls, &library, crl.get(), const_cast<char*>("BrandX"), &trace,
                                 nullptr),
              eVKL_OK);
    EXPECT_EQ(crls.entries.size(), 1u);
    EXPECT_EQ(crls.entries[0].issuer, "c=US,o=BrandX,cn=Cardholder CA");
    EXPECT_EQ(crls.entries[0].tag, "BrandX");
    crls.fail["InsertCRL"] = eVKL_NoMemory;
    EXPECT_EQ(factory->InsertCRL(&crls, &library, crl.get(), nullptr, &trace, nullptr),
              eVKL_NoMemory);
    EXPECT_TRUE(trace.Has("CVKLCertFactory::InsertCRL - CVKLCRLDataStore::InsertCRL() Error"));

    // The BCI names a CRL the store does not hold.
    crls.entries.clear();
    EXPECT_EQ(Validate(Chain({"cardholder", "cca", "gca", "bca", "root"}), 0x8000),
              eVKL_NotFound);
    EXPECT_TRUE(trace.Has("CVKLCertFactory::ValidateCertNotInCRL - Cannot find CRL of BCI"));

    // A stored BCI that no longer decodes cannot vouch for the chain.
    bcis.entries[0].der.resize(bcis.entries[0].der.size() / 2);
    EXPECT_EQ(Validate(Chain({"cardholder", "cca", "gca", "bca", "root"}), 0x8000),
              eVKL_DecodeFailed);
    EXPECT_TRUE(trace.Has("CVKLCertFactory::ValidateCertNotInCRL - Error decoding BCI"));
}

TEST_F(Revocation, CRLsAndBCIsAreValidatedByTheirSignersChains) {
    StockAll();
    auto crl = LoadCRL(SetPki("cca-crl"));
    auto run = [&](CVKLX509CRL* c) {
        return factory->ValidateCRL(&certs, &trusted, &crls, &bcis, c, nullptr, 0, 0, &library,
                                    nullptr, &trace, nullptr);
    };
    EXPECT_EQ(run(crl.get()), eVKL_OK);
    std::string spoiled = SetPki("cca-crl");
    spoiled.back() = static_cast<char>(spoiled.back() ^ 1);
    EXPECT_NE(run(LoadCRL(spoiled).get()), eVKL_OK);
    EXPECT_TRUE(trace.Has("CVKLCertFactory::ValidateCRL - Signature verification failed"));

    auto validateBCI = [&](const char* name) {
        auto bci = LoadBCI(name);
        return factory->ValidateBCI(&certs, &trusted, &crls, &bcis, bci.get(), nullptr, nullptr,
                                    0, 0, &library, nullptr, &trace, nullptr);
    };
    EXPECT_EQ(validateBCI("bci-bca"), eVKL_OK);
    EXPECT_EQ(validateBCI("bci-mca"), eVKL_CertType);
    EXPECT_TRUE(trace.Has("CVKLCertFactory::ValidateBCI - Error validating certificate chain of BCI signer"));

    // Without the signer's chain.
    certs.entries.erase(certs.entries.begin() + 3);  // the CCA
    EXPECT_EQ(run(crl.get()), eVKL_ChainNotFound);
    EXPECT_TRUE(trace.Has("CVKLCertFactory::ValidateCRL - Error finding signature chain of CRL Signer"));
}

TEST_F(Revocation, CRLsOfABCIAreFoundInTheMessageAndTheStore) {
    StockAll();
    auto bci = LoadBCI("bci-bca");
    // Three identifiers: the CRL, one nobody has, the CRL again.
    auto* decoded = static_cast<TVKLBrandCRLIdentifier*>(bci->GetStructure());
    TVKLCRLIdentifierSeq* first = decoded->toBeSigned.crlIdentifierSeq;
    unsigned char missingNumber = 0x63;
    TVKLCRLIdentifierSeq third = *first, second = *first;
    second.value.crlNumber = TVKLOctets{1, &missingNumber};
    first->next = &second;
    second.next = &third;
    third.next = nullptr;
    CVKLSETBCI three;
    ASSERT_EQ(three.SetStructure(decoded, &trace, nullptr), eVKL_OK);
    first->next = nullptr;

    CVKLOList* list = factory->FindCRLsByBCI(&crls, &three, &trace, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list->GetItem(0), nullptr);
    EXPECT_EQ(list->GetItem(1), nullptr);
    EXPECT_EQ(list->GetItem(2), nullptr);
    factory->DeleteCRLList(&list);

    EXPECT_EQ(factory->FindCRLsByBCI(nullptr, &crls, &three, &trace, nullptr), nullptr);
    EXPECT_TRUE(trace.Has("CVKLCertFactory::FindCRLsByBCI - One or More of the CRLs indicated in BCI not Found"));

    // A message's CRL stands in for an empty store; its issuer is matched without regard to case.
    memstore::CRLStore none;
    auto crl = LoadCRL(SetPki("cca-crl"));
    TVKLCRLList message{nullptr, static_cast<TVKLCRL*>(crl->GetStructure())};
    CVKLOList* found = factory->FindCRLsByBCI(&message, &none, bci.get(), &trace, nullptr);
    ASSERT_NE(found, nullptr);
    ASSERT_NE(found->GetItem(0), nullptr);
    EXPECT_EQ(Hex(*static_cast<CVKLX509CRL*>(found->GetItem(0))->GetCRLNumber()), "01");
    factory->DeleteCRLList(&found);
    EXPECT_TRUE(none.calls.empty());

    // BCIs by brand: the store's, and a message's without regard to case.
    std::unique_ptr<CVKLSETBCI> stored(
        factory->FindBCIByBrandID(&bcis, const_cast<char*>("BrandX"), &trace, nullptr));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(Hex(*stored->GetSeqNumber()), "01");
    TVKLBCIList bciList{nullptr, decoded};
    std::unique_ptr<CVKLSETBCI> listed(
        factory->FindBCIByBrandID(&bciList, const_cast<char*>("brandx"), &trace, nullptr));
    EXPECT_NE(listed, nullptr);
    EXPECT_EQ(factory->FindBCIByBrandID(&bciList, const_cast<char*>("BrandY"), &trace, nullptr),
              nullptr);
    EXPECT_EQ(factory->FindBCIByBrandID(&bcis, const_cast<char*>("BrandY"), &trace, nullptr),
              nullptr);
    EXPECT_TRUE(trace.Has("CVKLCertFactory::FindBCIByBrandID - CVKLBCIDataStore::FindBCIByBrandID() error"));
}

}  // namespace
