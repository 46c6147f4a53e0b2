#include "hostmsg/special_fields.h"

#include <string>

#include "engine_fixture.h"

namespace zov::testing {
namespace {

struct SpecialFields : EngineTest {
    std::int32_t mode = 0, n1 = 0, n2 = 0, n3 = 0, n4 = 0;
    Str t1, t2, t3, t4;
    void Run(std::int32_t m) {
        mode = m;
        HostSpecialFields(mode, n1, n2, n3, n4, t1, t2, t3, t4);
    }
};

TEST_F(SpecialFields, IssuerPrefixAndCheckRange) {
    const struct {
        const char* account;
        std::int32_t length;
        const char* result;
        std::int32_t resultLength, checkStart, checkEnd;  // range preset to 1 and 0
    } cases[] = {
        {"4123456789012", 13, "4123456789012", 13, 1, 0},
        {"6123456789012", 13, "6900466123456789012", 19, 13, 0},
        {"00112345678901", 14, "760100112345678901", 18, 5, 14},
        {"00012345678901", 14, "760200012345678901", 18, 5, 14},
        {"00312345678901", 14, "760200312345678901", 18, 5, 14},
        {"00512345678901", 14, "760300512345678901", 18, 5, 14},
        {"00412345678901", 14, "00412345678901", 14, 1, 0},
        {"30621234567890", 14, "30621234567890", 14, 14, 0},
        {"851234567890123", 15, "7088851234567890123", 19, 1, 0},
        {"841234567890123", 15, "7070841234567890123", 14, 1, 0},
        {"7070123456789012345", 19, "7070123456789012345", 19, 5, 14},
        {"6900461234567890123", 19, "6900461234567890123", 19, 13, 0},
        {"5500000000000004", 16, "5500000000000004", 16, 1, 0},
    };
    for (const auto& c : cases) {
        t1 = c.account;
        n1 = c.length;
        n2 = 1;
        n3 = 0;
        Run(7);
        EXPECT_EQ(c.result, t1) << c.account;
        EXPECT_EQ(c.resultLength, n1) << c.account;
        EXPECT_EQ(c.checkStart, n2) << c.account;
        EXPECT_EQ(c.checkEnd, n3) << c.account;
    }
}

TEST_F(SpecialFields, AccountAsTheEntryFieldKeepsIt) {
    const std::string track(20, '0');
    const std::string track37Marked = std::string(31, '0') + "ABCDE" + "0";
    const struct {
        const char* account;
        std::string track;
        const char* result;
    } cases[] = {
        {"6900461234567890123", "", "6900461234567890123"},  // no track text: nothing changes
        {"6900461234567890123", track, "1234567890123"},
        {"6912345678901234", track, "6912345678901234"},  // 16 characters stay
        {"70703712345678", track, "70703712345678"},
        {"70703412345678", track37Marked, "70703412345678ABCDE"},
        {"70701212345678", track37Marked, "1212345678ABCDE"},
        {"70701212345678", track, "1212345678"},
        {"7612345678901234567", track, "34567890123456"},
        {"70703412345678901", track, "70703412345678901"},
        {"71234512345678901", track, "4512345678901"},
        {"5500000000000004", track, "5500000000000004"},
    };
    for (const auto& c : cases) {
        t1 = c.account;
        t2 = c.track;
        Run(6);
        EXPECT_EQ(c.result, t1) << c.account << " track " << c.track.size();
        EXPECT_EQ(c.track, t2);
    }
}

TEST_F(SpecialFields, FleetPromptLetters) {
    const std::string te = std::string(29, ' ') + "21";        // bits 2, second flag set
    const std::string teLetter = std::string(29, ' ') + "A0";  // "A" counts 17: bit 0 only
    const struct {
        const char* type;
        const char* card;
        std::string track;
        std::int32_t deviceFlag;
        const char* first;
        const char* second;
        const char* third;
    } cases[] = {
        {"PH", "", "", 0, "f", "*@X", "t"},
        {"PH", "", "", 1, "f", "X", "t"},
        {"QU", "7071211000000000", "", 0, "*@", "X", "*+@"},
        {"QU", "7071211000000000", "", 1, "*@", "X", "t@"},
        {"WE", "7071230000010000000", std::string(26, ' ') + "0", 0, "*@", "", "*@X"},
        {"MC", "5500000000000004", "", 0, "*@", "X", "*@"},
        {"FL", "7071000120000000", "", 0, "f", "*@X", "t"},
        {"FL", "7071000000000000", "", 0, "*@", "X", "*@"},
        {"TE", "", te, 0, "*", "@", "*X"},
        {"TE", "", "", 0, "f", "*@X", "t"},
        {"VO", "", teLetter.substr(5), 0, "f@", "*X", "t@"},
    };
    for (const auto& c : cases) {
        auto& g = G();
        g.CardTypeCode = c.type;
        g.AccountFieldIndex = 0;
        g.FieldValueArray[0] = c.card;
        g.DevicePromptFlag = c.deviceFlag;
        t1 = "f";
        t2 = "s";
        t3 = "t";
        t4 = c.track;
        Run(10);
        EXPECT_EQ(c.first, t1) << c.type << c.deviceFlag << c.card;
        EXPECT_EQ(c.second, t2) << c.type << c.deviceFlag << c.card;
        EXPECT_EQ(c.third, t3) << c.type << c.deviceFlag << c.card;
    }
}

TEST_F(SpecialFields, DeclineTestOfAReply) {
    SetMessage(709, "DENIED");
    const struct {
        const char* reply;
        std::int32_t flag, code;  // flag preset to 5
    } cases[] = {
        {"0 OK", -1, '0'},  {"2", -1, '2'}, {"9X", -1, '9'},       {"A", -1, 'A'},
        {"1 FINE", 5, '1'}, {"", 5, 0},     {"1 DENIED", -1, '1'}, {" DENIED", -1, ' '},
    };
    for (const auto& c : cases) {
        t1 = c.reply;
        n1 = 5;
        n2 = 77;
        Run(2);
        EXPECT_EQ(c.flag, n1) << c.reply;
        EXPECT_EQ(c.code, n2) << c.reply;
        EXPECT_EQ(c.reply, t1);
    }
}

TEST_F(SpecialFields, ResultTextOfAReply) {
    const std::string longReply = "0" + std::string(46, 'A') + "123456" + std::string(22, ' ');
    const struct {
        std::int32_t resultClass, length;
        const char* code;
        std::string reply;
        const char* text;
    } cases[] = {
        {-1, 20, "C1", "0ABCDEFGHIJKLMNOPQRS", "NOPQRSLMNOPQ"},
        {-1, 10, "C1", "1ABCDEFGHI", "DEFGHI"},
        {-1, 75, "C1", longReply, "AAAAA1AAAAAA"},                // the last six of the first 48
        {-1, 74, "C1", longReply.substr(0, 74), "      AAAAAA"},  // no cut below 75
        {-1, 20, "ST", "whatever", "OK"},
        {0, 20, "C1", "05 DECLINED", " DECLINED"},
        {0, 20, "C1", "25 DECLINED", "DECLINED"},  // "2" and up: three characters go
        {-1, 20, "Db", "00123", "123"},
    };
    for (const auto& c : cases) {
        n1 = c.resultClass;
        n3 = c.length;
        n2 = 0;
        t1 = c.reply;
        t3 = "x";
        t4 = c.code;
        Run(3);
        EXPECT_EQ(c.text, t2) << c.reply;
        EXPECT_EQ("", t3);
        EXPECT_EQ(63, n2);
    }
}

TEST_F(SpecialFields, LocalReplyInTheCommonLayout) {
    n1 = 0;
    t1 = "DECLINE";
    t2 = t3 = "unread";
    Run(4);
    EXPECT_EQ("10DECLINE", t1);
    n1 = -1;
    t2 = "REF4567890XY12345";
    t3 = "APPROVED";
    Run(4);
    EXPECT_EQ("00REF4567890123456APPROVED  Y12345", t1);
}

TEST_F(SpecialFields, OtherModesChangeNothing) {
    G().CardTypeCode = "PH";
    for (std::int32_t m : {-1, 11}) {
        n1 = 13;
        n2 = n3 = n4 = 7;
        t1 = "6123456789012";
        t2 = t3 = t4 = "x";
        Run(m);
        EXPECT_EQ(m, mode);
        EXPECT_EQ(13, n1) << m;
        EXPECT_EQ(7, n2) << m;
        EXPECT_EQ(7, n3) << m;
        EXPECT_EQ(7, n4) << m;
        EXPECT_EQ("6123456789012", t1) << m;
        EXPECT_EQ("x", t2) << m;
        EXPECT_EQ("x", t3) << m;
        EXPECT_EQ("x", t4) << m;
    }
}

}  // namespace
}  // namespace zov::testing
