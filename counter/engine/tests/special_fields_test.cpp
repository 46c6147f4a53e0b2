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

TEST_F(SpecialFields, OtherModesChangeNothing) {
    G().CardTypeCode = "PH";
    for (std::int32_t m : {-1, 0, 1, 2, 3, 4, 5, 8, 9, 11}) {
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
