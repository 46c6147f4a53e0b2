#include "asn1/asn1_coder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "recording_trace.h"
#include "run_program.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

const char* const kSetPki[] = {"root", "bca", "gca", "cca", "mca", "pca", "cardholder",
                               "merchant", "gateway"};

std::string g_printed;
int Print(FILE*, const char* format, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    g_printed += buf;
    return n;
}

class PrintingTrace : public RecordingTrace {
public:
    explicit PrintingTrace(unsigned mask) : RecordingTrace(mask) {}
    TracePrint GetTracePrint() override { return Print; }
};

// A heap whose chunks the test can see.
class VisibleHeap : public CVKLHeap {
public:
    bool HasChunkOfAtLeast(unsigned n) const {
        for (TChunk* c = m_pFirst; c != nullptr; c = c->m_pNext)
            if (c->m_uCapacity >= n) return true;
        return false;
    }
};

class Coder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(coder.Init(nullptr), eVKL_OK); }

    EVKLErrorCode DecodeBytes(int pdu, const Bytes& der, void** out, CVKLTrace* trace = nullptr) {
        return coder.Decode(&pdu, const_cast<unsigned char*>(der.data()),
                            static_cast<unsigned>(der.size()), out, 0, trace, &heap);
    }
    Bytes EncodeValue(int pdu, void* value) {
        CVKLItem out;
        EXPECT_EQ(coder.Encode(pdu, value, &out, nullptr, nullptr), eVKL_OK);
        return Bytes(out.GetBuffer(), out.GetBuffer() + out.GetLength());
    }

    CVKLASN1EncDecOSS coder;
    CVKLHeap heap{4000};
};

TEST_F(Coder, OctetStringWrapAndUnwrap) {
    const unsigned char three[] = {1, 2, 3};
    CVKLItem item(three, 3);
    ASSERT_EQ(CVKLASN1EncDecOSS::OctetStringWrap(&item, nullptr, nullptr), eVKL_OK);
    EXPECT_EQ(Bytes(item.GetBuffer(), item.GetBuffer() + item.GetLength()), FromHex("0403010203"));
    ASSERT_EQ(CVKLASN1EncDecOSS::OctetStringUnwrap(&item, nullptr, &heap), eVKL_OK);
    EXPECT_EQ(Bytes(item.GetBuffer(), item.GetBuffer() + item.GetLength()), Bytes(three, three + 3));
}

TEST_F(Coder, EveryTestCertificateDecodesAndEncodesByteForByte) {
    for (const char* name : kSetPki) {
        Bytes der = ReadFile(std::string(SETPKI_DIR "/") + name + ".der");
        ASSERT_FALSE(der.empty()) << name;
        void* value = nullptr;
        ASSERT_EQ(DecodeBytes(eVKLPdu_Certificate, der, &value), eVKL_OK) << name;
        EXPECT_EQ(EncodeValue(eVKLPdu_Certificate, value), der) << name;

        void* copy = nullptr;
        ASSERT_EQ(coder.Copy(eVKLPdu_Certificate, value, &copy, 0, nullptr, &heap), eVKL_OK);
        EXPECT_NE(copy, value);
        EXPECT_TRUE(coder.IsEqual(eVKLPdu_Certificate, value, copy, nullptr, nullptr));
        static_cast<TVKLCertificate*>(copy)->toBeSigned.serialNumber.value[0] ^= 1;
        EXPECT_FALSE(coder.IsEqual(eVKLPdu_Certificate, value, copy, nullptr, nullptr));
    }
}

TEST_F(Coder, DecodeBufferFollowsTheInputLength) {
    EXPECT_EQ(CVKLASN1EncDecOSS::DecodeBufferSize(100), 112400u);
    EXPECT_EQ(CVKLASN1EncDecOSS::DecodeBufferSize(1024), 112400u);
    EXPECT_EQ(CVKLASN1EncDecOSS::DecodeBufferSize(2000), 210000u);

    Bytes der = FromHex("048207cc");  // 2,000 bytes in all
    der.resize(2000, 0x5a);
    VisibleHeap big;
    int pdu = eVKLPdu_OctetString;
    void* value = nullptr;
    ASSERT_EQ(coder.Decode(&pdu, der.data(), 2000, &value, 0, nullptr, &big), eVKL_OK);
    EXPECT_TRUE(big.HasChunkOfAtLeast(210000));
    EXPECT_EQ(static_cast<TVKLOctets*>(value)->length, 1996u);

    // Past 64 MiB of buffer the input is refused before any memory is taken.
    Bytes huge(700000, 0);
    EXPECT_EQ(coder.Decode(&pdu, huge.data(), 700000, &value, 0, nullptr, &big),
              eVKL_InvalidArgument);

    // A caller buffer too small for the value fails as a decode.
    unsigned char small[64];
    void* into = small;
    EXPECT_EQ(coder.Decode(&pdu, der.data(), 2000, &into, sizeof small, nullptr, nullptr),
              eVKL_DecodeFailed);
}

TEST_F(Coder, StrictDerOrDecodeFails) {
    Bytes root = ReadFile(SETPKI_DIR "/root.der");
    Bytes cut(root.begin(), root.end() - 1);
    Bytes longer = root;
    longer.push_back(0);
    struct Case {
        const char* what;
        int pdu;
        Bytes der;
    } cases[] = {
        {"indefinite length", eVKLPdu_Certificate, FromHex("3080")},
        {"certificate cut by one byte", eVKLPdu_Certificate, cut},
        {"byte left over", eVKLPdu_Certificate, longer},
        {"long form for a short length", eVKLPdu_OctetString, FromHex("04810101")},
        {"boolean 01", eVKLPdu_cardCertRequired_boolean, FromHex("010101")},
        {"integer padded", eVKLPdu_CRLNumber, FromHex("02020001")},
        {"empty integer", eVKLPdu_CRLNumber, FromHex("0200")},
        {"set out of order", eVKLPdu_Name,
         FromHex("3017311530090603550406130255533008060355040a0c0141")},
        {"wrong tag", eVKLPdu_OID, FromHex("0403010203")},
        {"identifier padded with 0x80", eVKLPdu_OID, FromHex("0603808101")},
        {"identifier cut in a subidentifier", eVKLPdu_OID, FromHex("06022a86")},
        {"empty identifier", eVKLPdu_OID, FromHex("0600")},
        {"arc above 32 bits", eVKLPdu_OID, FromHex("06062a9080808000")},
        {"cbc parameter of 7 bytes", eVKLPdu_CBC8Parameter, FromHex("040701020304050607")},
        {"unused bits not zero", eVKLPdu_KeyUsage, FromHex("03020187")},
        {"nothing", eVKLPdu_OctetString, Bytes{}},
    };
    for (auto& c : cases) {
        RecordingTrace trace;
        void* value = nullptr;
        EXPECT_EQ(DecodeBytes(c.pdu, c.der, &value, &trace), eVKL_DecodeFailed) << c.what;
        EXPECT_TRUE(trace.Has("CVKLASN1EncDecOSS::Decode - Error")) << c.what;
    }
    // The same set in DER order decodes.
    void* value = nullptr;
    Bytes ordered = FromHex("301731153008060355040a0c01413009060355040613025553");
    EXPECT_EQ(DecodeBytes(eVKLPdu_Name, ordered, &value), eVKL_OK);
}

TEST_F(Coder, ObjectIdentifiersRoundTrip) {
    struct Case {
        const char* hex;
        std::vector<std::uint32_t> arcs;
    } cases[] = {
        {"06052b0e03021a", {1, 3, 14, 3, 2, 26}},
        {"0603883703", {2, 999, 3}},
        {"060100", {0, 0}},
        {"06092a864886f70d010101", {1, 2, 840, 113549, 1, 1, 1}},
        {"06068fffffff7f01", {2, 4294967215u, 1}},
    };
    for (const auto& c : cases) {
        void* value = nullptr;
        ASSERT_EQ(DecodeBytes(eVKLPdu_OID, FromHex(c.hex), &value), eVKL_OK) << c.hex;
        auto* oid = static_cast<TVKLOID*>(value);
        EXPECT_EQ(std::vector<std::uint32_t>(oid->value, oid->value + oid->count), c.arcs) << c.hex;
        EXPECT_EQ(EncodeValue(eVKLPdu_OID, oid), FromHex(c.hex)) << c.hex;
    }
}

TEST_F(Coder, SetOfIsWrittenInDerOrder) {
    TVKLAttributeTypeAndValue country{0, VKLASN_id_at_countryName, {}};
    TVKLAttributeTypeAndValue org{0, VKLASN_id_at_organizationName, {}};
    Bytes us = FromHex("13025553"), a = FromHex("0c0141");
    CVKLASN1EncDecOSS::SetOpenType(&country.value, 0, 4, us.data(), nullptr, nullptr, &heap);
    CVKLASN1EncDecOSS::SetOpenType(&org.value, 0, 3, a.data(), nullptr, nullptr, &heap);
    TVKLRDN second{nullptr, org};
    TVKLRDN first{&second, country};
    TVKLRDNSequence rdns{nullptr, &first};
    TVKLName name{1, &rdns};
    EXPECT_EQ(EncodeValue(eVKLPdu_Name, &name),
              FromHex("301731153008060355040a0c01413009060355040613025553"));
}

TEST_F(Coder, PdusNotCarriedAnswerSixAndSeven) {
    EXPECT_STREQ(VKLPduName(1), "MessageWrapper");
    EXPECT_STREQ(VKLPduName(164), "OID");
    EXPECT_STREQ(VKLPduName(244), "RootKeyThumb-sequence");
    EXPECT_EQ(VKLPduName(245), nullptr);
    for (int pdu : {3, 44, 170, 175, 245, 0}) {
        RecordingTrace trace;
        unsigned char dummy[64] = {};
        CVKLItem out;
        EXPECT_EQ(coder.Encode(pdu, dummy, &out, &trace, nullptr), eVKL_EncodeFailed) << pdu;
        EXPECT_TRUE(trace.Has("CVKLASN1EncDecOSS::Encode - Error"));
        void* value = nullptr;
        EXPECT_EQ(DecodeBytes(pdu, FromHex("3000"), &value, &trace), eVKL_DecodeFailed) << pdu;
        EXPECT_TRUE(trace.Has("CVKLASN1EncDecOSS::Decode - Error"));
    }
}

TEST_F(Coder, TraceBitFourPrintsBetweenBeginAndEndOnlyWhileSet) {
    g_printed.clear();
    PrintingTrace traced(CVKLTrace::eTraceErrors | CVKLTrace::eTraceASN1);
    TVKLOctets wrongSize{3, nullptr};  // no bytes behind a length: cannot encode
    CVKLItem out;
    EXPECT_EQ(coder.Encode(eVKLPdu_CBC8Parameter, &wrongSize, &out, &traced, nullptr),
              eVKL_EncodeFailed);
    EXPECT_EQ(g_printed.rfind("begin trace\n", 0), 0u);
    EXPECT_NE(g_printed.find("end trace\n"), std::string::npos);

    g_printed.clear();
    PrintingTrace quiet(CVKLTrace::eTraceErrors);
    TVKLOID oid = VKLASN_id_sha1;
    EXPECT_EQ(coder.Encode(eVKLPdu_OID, &oid, &out, &quiet, nullptr), eVKL_OK);
    EXPECT_EQ(g_printed, "");

    EXPECT_EQ(coder.Encode(eVKLPdu_OID, &oid, &out, &traced, nullptr), eVKL_OK);
    EXPECT_NE(g_printed.find("1.3.14.3.2.26"), std::string::npos);
}

TEST_F(Coder, OpenTypesKeepTheirBytes) {
    Bytes der = FromHex("0500");
    TVKLOpenType a{}, b{};
    ASSERT_EQ(CVKLASN1EncDecOSS::SetOpenType(&a, 7, 2, der.data(), nullptr, nullptr, &heap), eVKL_OK);
    der[0] = 9;  // the record holds a copy
    ASSERT_EQ(CVKLASN1EncDecOSS::CopyOpenType(&b, &a, nullptr, &heap), eVKL_OK);
    CVKLItem out;
    int pdu = 0;
    ASSERT_EQ(CVKLASN1EncDecOSS::GetOpenType(&b, &pdu, &out, nullptr, nullptr), eVKL_OK);
    EXPECT_EQ(pdu, 7);
    EXPECT_EQ(Bytes(out.GetBuffer(), out.GetBuffer() + out.GetLength()), FromHex("0500"));
}

// A test account number; the secret is 01..14.
struct PanFixture {
    std::string pan = "4111111111111111", expiry = "202912";
    Bytes secret = FromHex("0102030405060708090a0b0c0d0e0f1011121314");
    TVKLHMACPanData value() {
        return {0,
                {static_cast<std::uint32_t>(pan.size()), reinterpret_cast<unsigned char*>(pan.data())},
                {static_cast<std::uint32_t>(expiry.size()),
                 reinterpret_cast<unsigned char*>(expiry.data())},
                {static_cast<std::uint32_t>(secret.size()), secret.data()}};
    }
};
const char* const kPanDataHex =
    "3030121034313131313131313131313131313131120632303239313204140102030405060708090a0b0c0d0e0f"
    "1011121314";

TEST_F(Coder, HMACPanDataRoundTripsAndOpensslReadsIt) {
    PanFixture f;
    TVKLHMACPanData v = f.value();
    Bytes der = EncodeValue(eVKLPdu_HMACPanData, &v);
    EXPECT_EQ(der, FromHex(kPanDataHex));

    void* value = nullptr;
    ASSERT_EQ(DecodeBytes(eVKLPdu_HMACPanData, der, &value), eVKL_OK);
    auto* back = static_cast<TVKLHMACPanData*>(value);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back->pan.value), back->pan.length), f.pan);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back->cardExpiry.value), back->cardExpiry.length),
              f.expiry);
    EXPECT_EQ(Bytes(back->panSecret.value, back->panSecret.value + back->panSecret.length), f.secret);

    char path[] = "/tmp/pandataXXXXXX";
    int fd = mkstemp(path);  // owner-only: the value holds an account number
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, der.data(), der.size()), static_cast<ssize_t>(der.size()));
    close(fd);
    std::string parsed;
    EXPECT_EQ(RunProgram({"openssl", "asn1parse", "-inform", "DER", "-in", path}, &parsed), 0);
    unlink(path);
    EXPECT_NE(parsed.find("NUMERICSTRING     :202912"), std::string::npos);
    EXPECT_NE(parsed.find("OCTET STRING      [HEX DUMP]:0102030405060708090A0B0C0D0E0F1011121314"),
              std::string::npos)
       ;
}

TEST_F(Coder, HMACPanDataSizesAreEnforcedBothWays) {
    struct Case {
        const char* what;
        std::string pan, expiry;
        std::size_t secretLength;
    } cases[] = {
        {"empty account number", "", "202912", 20},
        {"20-digit account number", "41111111111111111111", "202912", 20},
        {"five-digit expiry", "4111111111111111", "20291", 20},
        {"19-byte secret", "4111111111111111", "202912", 19},
        {"21-byte secret", "4111111111111111", "202912", 21},
    };
    for (const auto& c : cases) {
        PanFixture f;
        f.pan = c.pan;
        f.expiry = c.expiry;
        f.secret.resize(c.secretLength, 0x55);
        TVKLHMACPanData v = f.value();
        CVKLItem out;
        EXPECT_EQ(coder.Encode(eVKLPdu_HMACPanData, &v, &out, nullptr, nullptr), eVKL_EncodeFailed)
            << c.what;
    }
    // 19 digits is the longest account number; one more does not decode.
    PanFixture f;
    f.pan = "4111111111111111111";
    TVKLHMACPanData v = f.value();
    Bytes der = EncodeValue(eVKLPdu_HMACPanData, &v);
    void* value = nullptr;
    EXPECT_EQ(DecodeBytes(eVKLPdu_HMACPanData, der, &value), eVKL_OK);
    Bytes longer = der;
    longer[1] += 1;
    longer[3] += 1;
    longer.insert(longer.begin() + 4, '4');
    EXPECT_EQ(DecodeBytes(eVKLPdu_HMACPanData, longer, &value), eVKL_DecodeFailed);
}

TEST_F(Coder, PanDataRoundTripsInsideThePaymentInstructionWithItsSizesEnforced) {
    PanFixture f;
    Bytes nonce(20, 0x77);
    auto data = [&] {
        TVKLPIData v{};
        v.piHead.purchAmt = {840, 1999, -2};
        TVKLHMACPanData card = f.value();
        v.panData = {0, card.pan, card.cardExpiry, card.panSecret,
                     {static_cast<std::uint32_t>(nonce.size()), nonce.data()}};
        return v;
    };
    f.pan = "4111111111111111111";
    TVKLPIData v = data();
    Bytes der = EncodeValue(eVKLPdu_PIData, &v);
    void* value = nullptr;
    ASSERT_EQ(DecodeBytes(eVKLPdu_PIData, der, &value), eVKL_OK);
    auto* back = static_cast<TVKLPIData*>(value);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back->panData.pan.value), back->panData.pan.length),
              f.pan);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back->panData.cardExpiry.value),
                          back->panData.cardExpiry.length),
              f.expiry);
    EXPECT_EQ(Bytes(back->panData.exNonce.value, back->panData.exNonce.value + 20), nonce);
    EXPECT_EQ(back->piHead.purchAmt.amount, 1999);
    EXPECT_EQ(back->piHead.purchAmt.amtExp10, -2);
    // PANData alone is the same SEQUENCE as inside.
    Bytes pan_der = EncodeValue(eVKLPdu_PANData, &v.panData);
    EXPECT_NE(std::search(der.begin(), der.end(), pan_der.begin(), pan_der.end()), der.end());

    // A 20th digit does not decode; neither does a four-digit expiry nor a short nonce encode.
    Bytes longer = der;
    const auto at = std::search(longer.begin(), longer.end(), pan_der.begin(), pan_der.end()) -
                    longer.begin();
    longer[1] += 1;               // PIData
    longer[at + 1] += 1;          // PANData
    longer[at + 3] += 1;          // PAN
    longer.insert(longer.begin() + at + 4, '4');
    EXPECT_EQ(DecodeBytes(eVKLPdu_PIData, longer, &value), eVKL_DecodeFailed);
    const struct {
        const char* what;
        std::string pan, expiry;
        std::size_t nonce;
    } cases[] = {{"20 digits", "41111111111111111111", "202912", 20},
                 {"expiry YYMM", "4111111111111111", "2912", 20},
                 {"19-byte nonce", "4111111111111111", "202912", 19}};
    for (const auto& c : cases) {
        f.pan = c.pan;
        f.expiry = c.expiry;
        nonce.assign(c.nonce, 0x77);
        TVKLPIData bad = data();
        CVKLItem out;
        EXPECT_EQ(coder.Encode(eVKLPdu_PIData, &bad, &out, nullptr, nullptr), eVKL_EncodeFailed)
            << c.what;
        EXPECT_EQ(coder.Encode(eVKLPdu_PANData, &bad.panData, &out, nullptr, nullptr),
                  eVKL_EncodeFailed)
            << c.what;
    }
}

TEST(CoderInit, RefusesOtherTablesAndWorksOnlyAfterInit) {
    CVKLASN1EncDecOSS coder;
    TVKLOID oid = VKLASN_id_sha1;
    CVKLItem out;
    EXPECT_EQ(coder.Encode(eVKLPdu_OID, &oid, &out, nullptr, nullptr), eVKL_NotInitialized);
    TVKLControlTable other{3};
    EXPECT_EQ(coder.Init(&other), eVKL_InvalidArgument);
    EXPECT_EQ(coder.Init(const_cast<TVKLControlTable*>(&VKLSET_extern)), eVKL_OK);
    EXPECT_EQ(coder.Encode(eVKLPdu_OID, &oid, &out, nullptr, nullptr), eVKL_OK);
    EXPECT_EQ(Bytes(out.GetBuffer(), out.GetBuffer() + out.GetLength()),
              FromHex("06052b0e03021a"));
}

}  // namespace
