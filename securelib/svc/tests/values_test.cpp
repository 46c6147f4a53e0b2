#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "asn1/set_module.h"
#include "crypto_fixtures.h"
#include "recording_trace.h"
#include "svc/crypto_entity.h"
#include "svc/generalized_time.h"
#include "svc/object_id.h"

namespace {

TVKLOID Arcs(unsigned n) {
    TVKLOID oid{};
    oid.value[0] = 1;
    oid.value[1] = 3;
    for (unsigned i = 2; i < n; ++i) oid.value[i] = i;
    oid.count = static_cast<std::uint16_t>(n);
    return oid;
}

TEST(ObjectID, TwelveArcsAtMostAndTheDottedText) {
    TVKLOID thirteen = Arcs(13), twelve = Arcs(12);
    CVKLObjectID id;
    EXPECT_EQ(id.Init(&thirteen), eVKL_InvalidArgument);
    EXPECT_EQ(id.Init(nullptr), eVKL_InvalidArgument);
    EXPECT_STREQ(static_cast<char*>(id), "");
    ASSERT_EQ(id.Init(&twelve), eVKL_OK);
    EXPECT_STREQ(static_cast<char*>(id), "1.3.2.3.4.5.6.7.8.9.10.11");

    TVKLOID sha1 = VKLASN_id_sha1;
    CVKLObjectID other(&sha1);
    EXPECT_STREQ(static_cast<char*>(other), "1.3.14.3.2.26");
    EXPECT_FALSE(id == other);
    id = other;  // the text follows the new identifier
    EXPECT_STREQ(static_cast<char*>(id), "1.3.14.3.2.26");
    EXPECT_TRUE(id == other);

    CVKLItem der;
    ASSERT_EQ(id.GetDEREncoded(&der, nullptr, nullptr), eVKL_OK);
    EXPECT_EQ(Hex(der), "06052b0e03021a");
    TVKLOID copy{};
    CVKLObjectID::CopyObjectID(&copy, &twelve, nullptr, nullptr);
    EXPECT_EQ(copy.count, 12);
    EXPECT_EQ(copy.value[11], 11u);
}

TEST(ObjectID, AnIdentifierTheEncoderRefusesIsTraced) {
    TVKLOID bad{};
    bad.count = 1;  // a single arc has no encoding
    bad.value[0] = 1;
    CVKLObjectID id(&bad);
    RecordingTrace trace;
    CVKLItem der;
    EXPECT_EQ(id.GetDEREncoded(&der, &trace, nullptr), eVKL_EncodeFailed);
    EXPECT_TRUE(trace.Has("CVKLObjectID::GetDEREncoded - CVKLASN1Svc::Encode(OID) Error"));
}

TVKLTime T(int y, int mo, int d, int h, int mi, int s, int ms, int diff = 0, int utc = 1) {
    return TVKLTime{static_cast<std::int16_t>(y),  static_cast<std::int16_t>(mo),
                    static_cast<std::int16_t>(d),  static_cast<std::int16_t>(h),
                    static_cast<std::int16_t>(mi), static_cast<std::int16_t>(s),
                    static_cast<std::int16_t>(ms), static_cast<std::int16_t>(diff),
                    static_cast<unsigned char>(utc)};
}

std::string Show(const TVKLTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d%s", t.year, t.month,
                  t.day, t.hour, t.minute, t.second, t.millisec, t.utc ? "Z" : "");
    return buf;
}

TEST(GeneralizedTime, NormalisesToUtc) {
    struct Case {
        TVKLTime in;
        const char* out;
    } cases[] = {
        {T(1998, 2, 28, 23, 59, 59, 1000), "1998-03-01 00:00:00.000Z"},
        {T(2000, 2, 29, 12, 0, 0, 0, 0, 0), "2000-02-29 12:00:00.000Z"},
        {T(1999, 2, 29, 12, 0, 0, 0), "1999-03-01 12:00:00.000Z"},
        {T(1998, 3, 0, 0, 0, 0, 0), "1998-02-28 00:00:00.000Z"},
        {T(1999, 1, 0, 0, 0, 0, 0), "1998-12-31 00:00:00.000Z"},
        {T(1998, 12, 31, 24, 0, 0, 0), "1999-01-01 00:00:00.000Z"},
        {T(49, 6, 1, 0, 0, 0, 0), "2049-06-01 00:00:00.000Z"},
        {T(50, 6, 1, 0, 0, 0, 0), "1950-06-01 00:00:00.000Z"},
        {T(2001, 5, 1, 10, 0, 0, 0, 60, 0), "2001-05-01 11:00:00.000Z"},
        {T(2001, 1, 1, 0, 0, -1, 0), "2000-12-31 23:59:59.000Z"},
    };
    for (auto& c : cases) {
        CVKLGeneralizedTime time(&c.in);
        ASSERT_EQ(time.NormalizeToUTC(), eVKL_OK);  // a normal two-digit year is kept until asked
        TVKLTime out{};
        ASSERT_EQ(time.CopyToStructure(&out), eVKL_OK);
        EXPECT_EQ(Show(out), c.out) << c.out;
    }
    CVKLGeneralizedTime none;
    EXPECT_EQ(none.NormalizeToUTC(), eVKL_NotInitialized);
    EXPECT_EQ(none.IsNormalToUTC(), eVKL_NotInitialized);
    EXPECT_EQ(none.CopyFromStructure(nullptr), eVKL_InvalidArgument);
}

TEST(GeneralizedTime, ComparesAfterNormalising) {
    TVKLTime a = T(1998, 2, 28, 23, 59, 59, 1000), b = T(1998, 3, 1, 0, 0, 0, 0),
             c = T(1998, 3, 1, 0, 0, 0, 1);
    CVKLGeneralizedTime ta(&a), tb(&b), tc(&c);
    EXPECT_TRUE(ta == tb);
    EXPECT_FALSE(ta != tb);
    EXPECT_TRUE(tb < tc);
    EXPECT_TRUE(tc > ta);
    EXPECT_FALSE(tc < ta);
    EXPECT_FALSE(ta < tb);
}

TEST(GeneralizedTime, TimeTIgnoresTheTimeZone) {
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    setenv("TZ", "Pacific/Auckland", 1);
    tzset();
    TVKLTime epoch = T(1970, 1, 1, 0, 0, 0, 0);
    long seconds = -1;
    EXPECT_EQ(CVKLGeneralizedTime::GeneralizedTimeStructureToTimeT(&seconds, &epoch), eVKL_OK);
    EXPECT_EQ(seconds, 0);
    TVKLTime back{};
    CVKLGeneralizedTime::TimeTToGeneralizedTimeStructure(&back, 951782400);  // 2000-02-29
    EXPECT_EQ(Show(back), "2000-02-29 00:00:00.000Z");
    CVKLGeneralizedTime::GeneralizedTimeStructureToTimeT(&seconds, &back);
    EXPECT_EQ(seconds, 951782400);
    if (old) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();

    std::tm tm{};
    CVKLGeneralizedTime::GeneralizedTimeStructureToStructTM(&tm, &back);
    EXPECT_EQ(tm.tm_year, 100);
    EXPECT_EQ(tm.tm_mon, 1);
    EXPECT_EQ(tm.tm_isdst, -1);
    TVKLTime again{};
    CVKLGeneralizedTime::StructTMToGeneralizedTimeStructure(&again, &tm);
    EXPECT_EQ(Show(again), Show(back));
}

class Element : public CVKLBase {
public:
    explicit Element(int* deleted) : m_pDeleted(deleted) {}
    ~Element() override { ++*m_pDeleted; }

private:
    int* m_pDeleted;
};

TEST(CryptoEntity, NamesAreCutAndTheChainIsOwned) {
    int deleted = 0;
    {
        CVKLCryptoEntity entity;
        std::string longName(300, 'n');
        CVKLItem serial = Item("\x01\x02");
        entity.Init(longName.c_str(), &serial, "c=US,o=A", &serial, "", nullptr);
        EXPECT_EQ(std::string(entity.GetEncIssuerName()), std::string(255, 'n'));
        EXPECT_STREQ(entity.GetSigIssuerName(), "c=US,o=A");
        EXPECT_EQ(Hex(*entity.GetSigSerialNumber()), "0102");
        auto* chain = new CVKLOList;
        chain->AddLast(new Element(&deleted));
        chain->AddLast(new Element(&deleted));
        entity.SetOEncCertChain(chain);

        CVKLCryptoEntity copy(entity);
        EXPECT_STREQ(copy.GetSigIssuerName(), "c=US,o=A");
        EXPECT_EQ(copy.GetEncCertChain(), nullptr);
    }
    EXPECT_EQ(deleted, 2);
}

}  // namespace
