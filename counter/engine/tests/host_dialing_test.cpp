#include <gtest/gtest.h>

#include "host/dialing.h"

namespace zov {
namespace {

TEST(HostDialing, ConnectionStrings) {
    auto c = ParseConnectionString("XL Sabc|Rxyz   ", false);
    EXPECT_TRUE(c.direct);
    EXPECT_EQ(c.type, 'L');
    EXPECT_EQ(c.data, " Sabc|Rxyz");
    c = ParseConnectionString("NLSx", false);  // a network line whose data begins "L" logs in
    EXPECT_EQ(c.type, 'L');
    EXPECT_EQ(c.data, "Sx");
    c = ParseConnectionString("XN41", false);
    EXPECT_EQ(c.data, "A");
    c = ParseConnectionString("PN41", false);  // a prompt line only with carrier
    EXPECT_EQ(c.data, "41");
    EXPECT_TRUE(c.prompt);
}

TEST(HostDialing, NumberLists) {
    std::int32_t port = 0;
    auto entries = NumberListEntries("5551111A5552222", port);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1], "5552222");
    EXPECT_EQ(port, -1);
    entries = NumberListEntries("5551111|1", port);
    EXPECT_EQ(port, 1);
    EXPECT_EQ(entries[0], "5551111");
    EXPECT_EQ(ParseNumberEntry("9B555D1234", false).number, "9W555,1234");
    const auto q = ParseNumberEntry("3555CQ", true);
    EXPECT_EQ(q.attempts, 3);
    EXPECT_EQ(q.number, "555");
    EXPECT_EQ(q.connectionLetter, 'Q');
}

TEST(HostDialing, ModemCommands) {
    struct Case {
        Str command, number;
        bool answer;
        std::int32_t baud;
        std::vector<Str> commands;
        Str reset;
    } cases[] = {
        {"atz~atdt", "5551234", false, 2400, {"ATZ", "ATDT5551234"}, ""},
        {"ATZ~ATDT", "5551234", true, 2400, {"ATZ", "ATS0=1"}, ""},
        {"ATZ`S37=5`S37=9`~ATDT", "1", false, 1200, {"ATZ", "ATS37=5", "ATDT1"}, ""},
        {"ATZ`S37=5`S37=9`~ATDT", "1", false, 2400, {"ATZ", "ATS37=9", "ATDT1"}, ""},
        {"ATDT|AT&F", "9", false, 2400, {"ATDT9"}, "AT&F"},
    };
    for (const auto& c : cases) {
        const DialPlan plan = BuildDialPlan(c.command, c.number, c.answer, c.baud, false);
        EXPECT_EQ(plan.commands, c.commands) << c.command;
        EXPECT_EQ(plan.resetText, c.reset) << c.command;
    }
}

TEST(HostDialing, ModemResults) {
    struct Case {
        Str input;
        ModemResultReader::Result result;
        std::int32_t label;
    } cases[] = {
        {"3", ModemResultReader::Result::kFailed, 18},
        {"4", ModemResultReader::Result::kFailed, 13},
        {"6", ModemResultReader::Result::kFailed, 8},
        {"7", ModemResultReader::Result::kFailed, 17},
        {"1", ModemResultReader::Result::kConnected, 0},
        {"CONNECT 2400\r", ModemResultReader::Result::kConnected, 0},
        {"ATDT555\r", ModemResultReader::Result::kDiscarded, 0},
        {"BUSY\r", ModemResultReader::Result::kFailed, 0},
    };
    for (const auto& c : cases) {
        ModemResultReader reader;
        ModemResultReader::Result last = ModemResultReader::Result::kNone;
        std::int32_t label = 0;
        for (char ch : c.input) {
            last = reader.Feed(ch, 0, label);
            if (last != ModemResultReader::Result::kNone) break;
        }
        EXPECT_EQ(last, c.result) << c.input;
        EXPECT_EQ(label, c.label) << c.input;
    }
}

TEST(HostDialing, LoginScriptCommands) {
    const auto commands = LoginTextCommands("Sabc|Rxyz|P5", 1);
    ASSERT_EQ(commands, (std::vector<Str>{"Sabc", "Rxyz", "P5"}));
    EXPECT_EQ(ParseLoginCommand("rxyz").letter, 'R');
    EXPECT_EQ(LoginUnescape("S\\0DAT\\\\x"), "S\rAT\\\\x");
    EXPECT_EQ(LoginCommandTraceText("Ssecret"), "S*");
    EXPECT_EQ(LoginCommandTraceText("Rxyz"), "Rxyz");
}

}  // namespace
}  // namespace zov
