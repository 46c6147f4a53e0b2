#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "crypto/bsafe_crypto_library.h"
#include "crypto_fixtures.h"
#include "recording_trace.h"
#include "run_program.h"
#include "svc/certificate.h"
#include "svc/wrapped_data.h"
#include "win32/clock.h"

namespace fs = std::filesystem;

namespace {

const char* const kSetPki[] = {"root", "bca", "gca", "cca", "mca", "pca", "cardholder",
                               "merchant", "gateway"};

std::string SetPki(const std::string& name) {
    return ReadFile(std::string(SETPKI_DIR "/") + name + ".der");
}

// A decoded name built from (type, DER value) pairs, one attribute per RDN.
class NameBuilder {
public:
    NameBuilder& Add(const TVKLOID& type, const std::string& der) {
        auto* rdn = new TVKLRDNSequence{};
        auto* atv = new TVKLRDN{};
        atv->value.type = type;
        values.push_back(der);
        atv->value.value = TVKLOpenType{0, static_cast<std::uint32_t>(values.back().size()),
                                        reinterpret_cast<unsigned char*>(values.back().data()),
                                        nullptr};
        rdn->value = atv;
        nodes.emplace_back(rdn, atv);
        if (last == nullptr) name.rdnSequence = rdn; else last->next = rdn;
        last = rdn;
        return *this;
    }
    ~NameBuilder() {
        for (auto& n : nodes) {
            delete n.first;
            delete n.second;
        }
    }
    TVKLName name{1, nullptr};

private:
    std::vector<std::string> values;  // reserve keeps the pointers stable
    std::vector<std::pair<TVKLRDNSequence*, TVKLRDN*>> nodes;
    TVKLRDNSequence* last = nullptr;

public:
    NameBuilder() { values.reserve(16); }
};

std::string Printable(const std::string& s) { return std::string("\x13") + char(s.size()) + s; }
std::string Utf8(const std::string& s) { return std::string("\x0c") + char(s.size()) + s; }

std::string Text(TVKLName* name, int mode, EVKLErrorCode* rc = nullptr, CVKLTrace* trace = nullptr) {
    char out[CVKLX500Name::kTextSize] = "untouched";
    EVKLErrorCode r = CVKLX500Name::GetNameString(name, out, mode, trace, nullptr);
    if (rc) *rc = r;
    return out;
}

TEST(X500Name, TextForms) {
    const TVKLOID& c = VKLASN_id_at_countryName;
    const TVKLOID& o = VKLASN_id_at_organizationName;
    const TVKLOID& ou = VKLASN_id_at_organizationalUnitName;
    const TVKLOID& cn = VKLASN_id_at_commonName;
    {
        NameBuilder b;
        b.Add(c, Printable("US")).Add(o, Utf8("Acme")).Add(cn, Printable("Bank 1"));
        EXPECT_EQ(Text(&b.name, 0), "c=US,o=Acme,cn=Bank 1");
        EXPECT_EQ(Text(&b.name, 2), "Acme");
        EXPECT_EQ(Text(&b.name, 0x10), "Bank 1");
    }
    {
        NameBuilder b;
        b.Add(o, Utf8("Acme")).Add(ou, Utf8("One")).Add(ou, Utf8("Two"));
        EXPECT_EQ(Text(&b.name, 0), "c=,o=Acme,ou=Two");
    }
    {
        NameBuilder b;
        b.Add(c, Printable("US")).Add(cn, Utf8("x"));
        EVKLErrorCode rc = eVKL_CheckFailed;
        EXPECT_EQ(Text(&b.name, 2, &rc), "");
        EXPECT_EQ(rc, eVKL_OK);
    }
    {
        NameBuilder b;
        b.Add(c, Printable("US")).Add(o, Utf8("A,ou=B\\"));
        EXPECT_EQ(Text(&b.name, 0), "c=US,o=A\\,ou\\=B\\\\");
    }
    for (const std::string& bad : {Printable("USA"), Utf8("US")}) {
        NameBuilder b;
        b.Add(c, bad);
        RecordingTrace trace;
        EVKLErrorCode rc = eVKL_OK;
        EXPECT_EQ(Text(&b.name, 0, &rc, &trace), "untouched");
        EXPECT_EQ(rc, eVKL_DecodeFailed);
        EXPECT_TRUE(trace.Has("CVKLX500Name::GetNameString - CVKLASN1Svc::Decode(C) Error"));
    }
    NameBuilder upper, lower;
    upper.Add(o, Utf8("ACME"));
    lower.Add(o, Utf8("acme"));
    CVKLX500Name a(&upper.name, nullptr), b(&lower.name, nullptr), a2(a);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == a2);
    EXPECT_STREQ(static_cast<char*>(a2), "c=,o=ACME");
}

TEST(SETString, LengthsAndChoices) {
    CVKLSETString abc(eVKLSETStringVisible, "abc");
    EXPECT_EQ(abc.GetLength(), 4u);
    CVKLItem six = Item(std::string("\0a\0b\0c", 6));
    CVKLSETString bmp(eVKLSETStringBMP, six);
    EXPECT_EQ(bmp.GetLength(), 3u);
    EXPECT_EQ(static_cast<char*>(bmp), nullptr);

    CVKLSETString unset;
    EXPECT_EQ(unset.Init(eVKLSETStringVisible, static_cast<const char*>(nullptr)), 0);
    TVKLStringChoice s{};
    CVKLHeap heap;
    EXPECT_EQ(unset.CopyToStructure(&s, nullptr, &heap), eVKL_InvalidArgument);
    EXPECT_EQ(unset.GetLength(), 0xffffffffu);

    ASSERT_EQ(abc.CopyToStructure(&s, nullptr, &heap), eVKL_OK);
    EXPECT_EQ(s.choice, eVKLSETString_visible);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.value.value), s.value.length), "abc");
    CVKLSETString back;
    ASSERT_EQ(back.CopyFromStructure(&s, nullptr, nullptr), eVKL_OK);
    EXPECT_TRUE(back == abc);
    s.choice = 3;
    EXPECT_EQ(back.CopyFromStructure(&s, nullptr, nullptr), eVKL_AlgorithmNotSupported);
    EXPECT_STREQ(static_cast<char*>(back), "abc");
}

class Certificates : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vkl_certs_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // Inside every period of the checked-in set.
        win32::clock::use_manual({2030, 6, 1, 12, 0, 0, 6});
    }
    void TearDown() override {
        win32::clock::use_real();
        fs::remove_all(dir);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // A self-signed certificate openssl makes now with these extension lines.
    std::string MakeCert(const std::string& subject, const std::vector<std::string>& ext,
                         bool ec = false) {
        std::string cfg = "[req]\ndistinguished_name = dn\nx509_extensions = ext\n[dn]\n[ext]\n";
        for (const auto& e : ext) cfg += e + "\n";
        if (ext.empty()) cfg += "subjectKeyIdentifier = hash\n";
        WriteFile(Path("req.cnf"), cfg);
        std::string out = Path("made.der");
        std::vector<std::string> args = {"openssl", "req", "-x509", "-nodes", "-keyout",
                                          Path("made.key"), "-subj", subject, "-days", "3650",
                                          "-config", Path("req.cnf"), "-outform", "DER", "-out",
                                          out, "-newkey"};
        if (ec) {
            args.insert(args.end(), {"ec", "-pkeyopt", "ec_paramgen_curve:P-256"});
        } else {
            args.push_back("rsa:1024");
        }
        EXPECT_EQ(RunProgram(args), 0);
        return ReadFile(out);
    }
    std::string GenDer(const std::string& conf) {
        WriteFile(Path("gen.cnf"), conf);
        EXPECT_EQ(RunProgram({"openssl", "asn1parse", "-genconf", Path("gen.cnf"), "-noout",
                              "-out", Path("gen.der")}),
                  0);
        return Hex(Item(ReadFile(Path("gen.der"))));
    }
    static std::string DerExt(const std::string& oid, const std::string& hex) {
        std::string colons;
        for (std::size_t i = 0; i < hex.size(); i += 2) colons += (i ? ":" : "") + hex.substr(i, 2);
        return oid + " = DER:" + colons;
    }
    EVKLErrorCode Put(CVKLX509Certificate& cert, const std::string& der, CVKLTrace* trace = nullptr) {
        CVKLItem item = Item(der);
        return cert.PutDEREncoded(&item, trace);
    }
    std::string Der(CVKLX509Certificate& cert) {
        CVKLItem out;
        EXPECT_EQ(cert.GetDEREncoded(&out, nullptr), eVKL_OK);
        return Text(out);
    }

    fs::path dir;
    CVKLBSAFECryptoLibrary library;
};

TEST_F(Certificates, TheTestSetDecodesAndEncodesByteForByteWithHashlibsThumb) {
    for (const char* name : kSetPki) {
        std::string der = SetPki(name);
        CVKLSETCertificate cert;
        ASSERT_EQ(Put(cert, der), eVKL_OK) << name;
        EXPECT_EQ(Der(cert), der) << name;

        WriteFile(Path("c.der"), der);
        std::string expected;
        ASSERT_EQ(RunProgram({"python3", "-c",
                              "import hashlib,sys\n"
                              "d=open(sys.argv[1],'rb').read()\n"
                              "def tl(b,i):\n"
                              " n=b[i+1]\n"
                              " if n<128: return i+2,n\n"
                              " k=n&127; return i+2+k,int.from_bytes(b[i+2:i+2+k],'big')\n"
                              "s,_=tl(d,0); t,n=tl(d,s)\n"
                              "print(hashlib.sha1(d[s:t+n]).hexdigest())",
                              Path("c.der")},
                             &expected),
                  0);
        CVKLItem thumb, again;
        ASSERT_EQ(cert.GetThumb(&library, &thumb, nullptr), eVKL_OK);
        EXPECT_EQ(Hex(thumb) + "\n", expected) << name;

        CVKLSETCertificate loaded;
        ASSERT_EQ(loaded.SetStructure(cert.GetStructure(), nullptr, nullptr), eVKL_OK);
        ASSERT_EQ(loaded.GetThumb(&library, &again, nullptr), eVKL_OK);
        EXPECT_EQ(Hex(again), Hex(thumb));
        EXPECT_TRUE(loaded == cert);
        EXPECT_EQ(loaded.GetCertificateType(), cert.GetCertificateType());
    }
}

TEST_F(Certificates, OpensslMadeCertificatesEncodeByteForByte) {
    const std::vector<std::vector<std::string>> exts = {
        {},
        {"basicConstraints = critical, CA:TRUE", "keyUsage = keyCertSign, cRLSign"},
        {"subjectKeyIdentifier = hash", "authorityKeyIdentifier = keyid"},
        {"subjectAltName = DNS:shop.example, email:a@shop.example, IP:10.0.0.1, URI:http://x.example/"},
        {"1.2.3.4.5 = critical, DER:04:02:01:02"},  // unknown and critical
        {"certificatePolicies = 1.2.3.4, 2.23.42.5.0", "extendedKeyUsage = serverAuth"},
        {"basicConstraints = CA:FALSE", "keyUsage = digitalSignature, nonRepudiation"},
        {"nsComment = made at test time"},
        {"keyUsage = critical, decipherOnly, digitalSignature"},
        {"subjectKeyIdentifier = hash", "issuerAltName = email:ca@example.org"},
    };
    const char* subjects[] = {"/C=US/O=Acme/CN=Bank 1", "/CN=only a name", "/C=DE/ST=Berlin/L=B/O=X",
                              "/O=A, Inc./OU=One/OU=Two/CN=x", "/C=US/CN=crit",
                              "/C=FR/O=\xc3\xa9t\xc3\xa9/CN=utf8", "/C=US/O=V/CN=v",
                              "/serialNumber=42/CN=serial", "/C=US/O=D/CN=d", "/C=US/O=E/CN=e"};
    for (std::size_t i = 0; i < exts.size(); ++i) {
        std::string der = MakeCert(subjects[i], exts[i], i % 2 == 0);
        CVKLSETCertificate cert;
        RecordingTrace trace;
        ASSERT_EQ(Put(cert, der, &trace), eVKL_OK) << i << " " << (trace.lines.empty() ? "" : trace.lines[0]);
        EXPECT_EQ(Der(cert), der) << i;
    }
}

TEST_F(Certificates, X509Validity) {
    CVKLSETCertificate root;
    ASSERT_EQ(Put(root, SetPki("root")), eVKL_OK);
    EXPECT_EQ(root.GetVersion(), 2);
    EXPECT_EQ(root.GetKeyUsage(), 0x06);
    EXPECT_EQ(root.IsValid(0x04, 0, nullptr), eVKL_OK);
    RecordingTrace trace;
    EXPECT_EQ(root.IsValid(0x80, 0, &trace), eVKL_CertKeyUsage);
    EXPECT_TRUE(trace.Has("CVKLX509Certificate::IsValidX509Extensions - Error in key usage"));

    // Expired: refused by date, accepted with the dates skipped.
    win32::clock::use_manual({2060, 1, 1, 0, 0, 0, 4});
    EXPECT_EQ(root.IsValid(0x04, 0, nullptr), eVKL_CertPublicKeyValidity);
    EXPECT_EQ(root.IsValid(0x04, 1, nullptr), eVKL_OK);
    CVKLSETCertificate cardholder;
    ASSERT_EQ(Put(cardholder, SetPki("cardholder")), eVKL_OK);
    EXPECT_EQ(cardholder.IsValid(0x80, 1, nullptr), eVKL_OK);
    EXPECT_EQ(cardholder.IsValidX509Extensions(0x80, 0, nullptr), eVKL_CertPrivateKeyValidity);
    win32::clock::use_manual({2030, 6, 1, 12, 0, 0, 6});
    EXPECT_EQ(cardholder.IsValid(0x80, 0, nullptr), eVKL_OK);

    // Version 1 or 2 fails before any date.
    auto* decoded = static_cast<TVKLCertificate*>(root.GetStructure());
    for (int version : {0, 1}) {
        decoded->toBeSigned.version = version;
        if (version == 0) decoded->toBeSigned.bit_mask &= ~TVKLUnsignedCertificate::version_present;
        CVKLSETCertificate old;
        ASSERT_EQ(old.SetStructure(decoded, nullptr, nullptr), eVKL_OK);
        win32::clock::use_manual({2060, 1, 1, 0, 0, 0, 4});
        RecordingTrace t;
        EXPECT_EQ(old.IsValid(0x04, 0, &t), eVKL_CertVersion) << version;
        EXPECT_TRUE(t.Has("CVKLX509Certificate::IsValid - Error in version"));
        EXPECT_FALSE(t.Has("CVKLX509Certificate::IsValid - Error in public key validity period"));
    }
    win32::clock::use_manual({2030, 6, 1, 12, 0, 0, 6});

    // A signing key without a private key period fails; a key-encipherment one never looks.
    std::string signing = MakeCert("/C=US/CN=s", {"keyUsage = digitalSignature"});
    std::string enciphering = MakeCert("/C=US/CN=e", {"keyUsage = keyEncipherment"});
    win32::clock::use_real();
    CVKLSETCertificate s, e;
    ASSERT_EQ(Put(s, signing), eVKL_OK);
    ASSERT_EQ(Put(e, enciphering), eVKL_OK);
    EXPECT_EQ(s.IsValid(0x80, 0, nullptr), eVKL_CertPrivateKeyValidity);
    EXPECT_EQ(e.IsValid(0x20, 0, nullptr), eVKL_OK);
}

TEST_F(Certificates, ExtractedParts) {
    CVKLSETCertificate merchant;
    ASSERT_EQ(Put(merchant, SetPki("merchant")), eVKL_OK);
    EXPECT_STREQ(static_cast<char*>(*merchant.GetSubjectName()), "c=US,o=BrandX,cn=Merchant 1");
    EXPECT_STREQ(static_cast<char*>(*merchant.GetIssuerName()), "c=US,o=BrandX,cn=Merchant CA");
    EXPECT_STREQ(static_cast<char*>(*merchant.GetAuthKeyIDIssuerName()),
                 "c=US,o=BrandX,cn=Geopolitical CA");
    EXPECT_EQ(Hex(*merchant.GetAuthKeyIDSerialNumber()), "05");
    EXPECT_EQ(Hex(*merchant.GetSerialNumber()), "08");
    CVKLMerchantData* md = merchant.GetMerchantData();
    EXPECT_STREQ(static_cast<char*>(md->m_MerchantID), "MER-0001");
    EXPECT_STREQ(md->m_szAcquirerBIN, "654321");
    ASSERT_EQ(md->m_uNameCount, 1u);
    EXPECT_STREQ(static_cast<char*>(md->GetNames(0)->m_Name), "BrandX Shop");
    EXPECT_EQ(md->m_uMerchantCountry, 840u);
    EXPECT_EQ(md->m_uAuthorizationFlag, 1u);
    TVKLTime t{};
    merchant.GetPrivateKeyValidityNotAfter()->CopyToStructure(&t);
    EXPECT_EQ(t.year, 2049);

    // The root's hashed root key is the detached digest of the second root's key.
    CVKLSETCertificate root;
    ASSERT_EQ(Put(root, SetPki("root")), eVKL_OK);
    EXPECT_EQ(root.GetAuthKeyIDSerialNumber()->GetLength(), 0u);  // keyid only
    ASSERT_EQ(RunProgram({"openssl", "pkey", "-in", SETPKI_DIR "/root2.key", "-pubout", "-outform",
                          "DER", "-out", Path("root2.spki")}),
              0);
    CVKLDigestedData dd(&library, nullptr, eHashAlg_SHA1, nullptr);
    TVKLOID thumbType = VKLASN_id_set_rootKeyThumb;
    CVKLItem spki = Item(ReadFile(Path("root2.spki"))), expected, own;
    ASSERT_EQ(dd.DetachedDigest(&expected, &thumbType, &spki, 0, nullptr, nullptr), eVKL_OK);
    ASSERT_NE(root.GetDDNextPublicKey(), nullptr);
    EXPECT_EQ(Hex(*root.GetDDNextPublicKey()), Hex(expected));
    ASSERT_EQ(root.GetDDPublicKey(&library, &own, nullptr), eVKL_OK);
    EXPECT_NE(Hex(own), Hex(expected));
    EXPECT_EQ(merchant.GetDDNextPublicKey(), nullptr);
}

TEST_F(Certificates, SetRules) {
    std::map<std::string, std::unique_ptr<CVKLSETCertificate>> set;
    for (const char* name : kSetPki) {
        set[name] = std::make_unique<CVKLSETCertificate>();
        ASSERT_EQ(Put(*set[name], SetPki(name)), eVKL_OK) << name;
    }
    EXPECT_EQ(set["cca"]->IsValidSETExtensions(0x1000, nullptr), eVKL_OK);
    EXPECT_EQ(set["bca"]->IsValidSETExtensions(0x0200, nullptr), eVKL_CertType);
    EXPECT_EQ(set["root"]->IsValidSETExtensions(0x0080, nullptr), eVKL_OK);
    EXPECT_EQ(set["cardholder"]->IsValid(0x8000, 0x80, 0, nullptr), eVKL_OK);
    EXPECT_EQ(set["root"]->GetBrandID(nullptr, nullptr), nullptr);
    EXPECT_STREQ(set["gca"]->GetBrandID(nullptr, nullptr), "");
    EXPECT_STREQ(set["merchant"]->GetBrandID(nullptr, nullptr), "BrandX");
    EXPECT_STREQ(set["gateway"]->GetBIN(nullptr, nullptr), "123456");
    EXPECT_STREQ(set["merchant"]->GetBIN(nullptr, nullptr), "654321");
    EXPECT_EQ(set["cardholder"]->GetBIN(nullptr, nullptr), nullptr);
    for (const char* name : kSetPki)
        EXPECT_EQ(set[name]->GetModulusSize(), std::string(name) == "root" ? 2048 : 1024) << name;
    EXPECT_EQ(CVKLSETCertificate::DomainToCertType(128), 0);
    EXPECT_EQ(CVKLSETCertificate::DomainToCertType(4), 0x2000);
    EXPECT_EQ(CVKLSETCertificate::DomainToCertType(64), 0x0100);

    struct Case {
        const char* what;
        std::vector<std::string> ext;
        unsigned short expected;
        EVKLErrorCode rc;
        const char* trace;
    } cases[] = {
        {"cca path length 1",
         {"keyUsage = keyCertSign", "basicConstraints = CA:TRUE, pathlen:1", DerExt("2.23.42.7.1", "03020410")},
         0x1000, eVKL_CertBasicConstraints,
         "CVKLSETCertificate::IsValidSETExtensions - Basic constraints on CA certificate does not indicate correct path length"},
        {"root path length 0",
         {"keyUsage = keyCertSign", "basicConstraints = CA:TRUE, pathlen:0", DerExt("2.23.42.7.1", "0303070080")},
         0x0080, eVKL_CertBasicConstraints, nullptr},
        {"root path length 2",
         {"keyUsage = keyCertSign", "basicConstraints = CA:TRUE, pathlen:2", DerExt("2.23.42.7.1", "0303070080")},
         0x0080, eVKL_OK, nullptr},
        {"gca without keyCertSign", {"keyUsage = cRLSign", DerExt("2.23.42.7.1", "03020102")}, 0x0200,
         eVKL_OK, nullptr},
        {"mca signing certificates without CA",
         {"keyUsage = keyCertSign", DerExt("2.23.42.7.1", "03020308")}, 0x0800,
         eVKL_CertBasicConstraints,
         "CVKLSETCertificate::IsValidSETExtensions - Basic constraints on CA certificate does not indicate CA"},
    };
    for (auto& c : cases) {
        CVKLSETCertificate cert;
        ASSERT_EQ(Put(cert, MakeCert("/C=US/O=BrandX/CN=t", c.ext)), eVKL_OK) << c.what;
        RecordingTrace trace;
        EXPECT_EQ(cert.IsValidSETExtensions(c.expected, &trace), c.rc) << c.what;
        if (c.trace) EXPECT_TRUE(trace.Has(c.trace)) << c.what;
        else EXPECT_TRUE(trace.lines.empty()) << c.what;
    }
}

TEST_F(Certificates, SetPolicyQualifiers) {
    std::string qualifier = GenDer(
        "asn1 = SEQUENCE:policies\n[policies]\np1 = SEQUENCE:pol\n[pol]\nid = OID:2.23.42.5.0\n"
        "quals = SEQUENCE:quals\n[quals]\nq1 = SEQUENCE:q\n[q]\nqid = OID:2.23.42.7.6\n"
        "val = SEQUENCE:spq\n[spq]\nroot = SEQUENCE:rootq\nadds = SEQUENCE:adds\n"
        "[rootq]\nterse = EXPLICIT:0,VISIBLESTRING:Root terms\nurl = IMPLICIT:1,IA5STRING:http://root.example/\n"
        "[adds]\na1 = SEQUENCE:a1\na2 = SEQUENCE:a2\n"
        "[a1]\nq = SEQUENCE:q1v\nby = FORMAT:BITLIST,BITSTRING:6\n[q1v]\nterse = EXPLICIT:0,VISIBLESTRING:Geo terms\n"
        "[a2]\nq = SEQUENCE:q2v\nby = FORMAT:BITLIST,BITSTRING:7\n[q2v]\nterse = EXPLICIT:0,VISIBLESTRING:Brand terms\n"
        "email = IMPLICIT:2,IA5STRING:brand@example.org\n");
    CVKLSETCertificate cert;
    ASSERT_EQ(Put(cert, MakeCert("/C=US/O=BrandX/CN=p", {DerExt("2.5.29.32", qualifier)})), eVKL_OK);
    const CVKLSETQualifier* brand = cert.GetSETPolicy(0x0100);
    ASSERT_NE(brand, nullptr);
    EXPECT_STREQ(static_cast<char*>(*brand->GetTerseStatement()), "Brand terms");
    EXPECT_STREQ(brand->GetEMail(), "brand@example.org");
    EXPECT_FALSE(brand->IsURLPresent());
    EXPECT_STREQ(cert.GetSETPolicy(0x0080)->GetURL(), "http://root.example/");
    EXPECT_EQ(cert.GetSETPolicy(0x1000), nullptr);
    ASSERT_EQ(cert.GetPolicies()->GetLength(), 1);

    // A URL longer than its field is a decode failure.
    std::string longUrl = GenDer(
        "asn1 = SEQUENCE:policies\n[policies]\np1 = SEQUENCE:pol\n[pol]\nid = OID:2.23.42.5.0\n"
        "quals = SEQUENCE:quals\n[quals]\nq1 = SEQUENCE:q\n[q]\nqid = OID:2.23.42.7.6\n"
        "val = SEQUENCE:spq\n[spq]\nroot = SEQUENCE:rootq\n[rootq]\nurl = IMPLICIT:1,IA5STRING:http://" +
        std::string(300, 'u') + "\n");
    CVKLSETCertificate tooLong;
    RecordingTrace trace;
    EXPECT_EQ(Put(tooLong, MakeCert("/C=US/CN=u", {DerExt("2.5.29.32", longUrl)}), &trace),
              eVKL_DecodeFailed);
    EXPECT_TRUE(trace.Has("CVKLSETCertificate::ParseExtensions - CVKLASN1Svc::Decode(SET Policy Qualifier) Error"));
}

// A heap whose chunks the test can see.
class VisibleHeap : public CVKLHeap {
public:
    bool HasChunkOf(unsigned n) const {
        for (TChunk* c = m_pFirst; c != nullptr; c = c->m_pNext)
            if (c->m_uCapacity == n + 8) return true;
        return false;
    }
};

TEST_F(Certificates, ADecodeOfTwoThousandBytesTakesTwoHundredAndTenThousand) {
    std::string der;
    for (std::size_t comment = 900, tries = 0; der.size() != 2000 && tries < 8; ++tries) {
        der = MakeCert("/C=US/CN=big", {"nsComment = " + std::string(comment, 'x')});
        comment += 2000 - static_cast<long>(der.size());
    }
    ASSERT_EQ(der.size(), 2000u);
    CVKLASN1EncDecOSS coder;
    ASSERT_EQ(coder.Init(nullptr), eVKL_OK);
    VisibleHeap heap;
    CVKLItem item = Item(der);
    int pdu = eVKLPdu_Certificate;
    void* value = nullptr;
    ASSERT_EQ(coder.Decode(&pdu, &item, &value, 0, nullptr, &heap), eVKL_OK);
    EXPECT_TRUE(heap.HasChunkOf(210000));
}

TEST_F(Certificates, BrokenDerIsRefused) {
    std::string der = SetPki("gca");
    CVKLSETCertificate cert;
    RecordingTrace trace;
    EXPECT_EQ(Put(cert, der.substr(0, der.size() - 1), &trace), eVKL_DecodeFailed);
    EXPECT_TRUE(trace.Has("CVKLX509Certificate::PutDEREncoded - Error decoding certificate"));
}

}  // namespace
