#include "program/settings_download.h"

#include "host_file_programs_support.h"
#include "record/field_values.h"
#include "runtime/str_runtime.h"

namespace zov::testing {
namespace {

struct SettingsDownload : FilesTest {
    ScriptedHost host;
    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        SetMessage(508, "MRC");
        SetMessage(104, "NO ANSWER");
        SetMessage(106, "CANCELLED");
        // Slot 4 is served by "Q" first, slot 2 second, slot 7 both ways; the others by "V".
        for (std::size_t s = 0; s < 12; ++s) {
            g.AuthProcessorLetters[s] = 'V';
            g.SettleProcessorLetters[s] = 'V';
        }
        g.AuthProcessorLetters[4] = 'Q';
        g.SettleProcessorLetters[2] = 'Q';
        g.AuthProcessorLetters[7] = g.SettleProcessorLetters[7] = 'Q';
        g.CardTypeSlot = 4;
        Store5x12(4, 4, "M123456");
        for (std::int32_t s : {4, 7, 9}) Store5x12(2, s, "ABCDEF0123456789ABCDEFXYZ");
        g.WorkString = "SD";
        g.StepChainFlag = 0;
    }
    static void Store5x12(std::int32_t table, std::int32_t slot, const Str& value) {
        G().WorkString = value;
        StrStore5x12(-table, slot);
    }
};

TEST_F(SettingsDownload, QueryThenOneReplyStoresForEveryQSlot) {
    auto& g = G();
    g.SettlementHeaderText = "HEAD";
    host.replies.push_back({"X!1ABCz~;abc1~*"});
    host.Run("B 2Q");
    ASSERT_EQ(1u, host.sent.size());
    EXPECT_EQ(" ?123456P", host.sent[0].text);
    EXPECT_EQ(0, host.sent[0].kind);
    EXPECT_EQ("", host.sent[0].head);
    EXPECT_EQ("2Q", g.ProgramChain);  // "CE" ran, back to the completion step
    EXPECT_EQ(1, host.hangUps);

    // Table 0 where the first letter is "Q", table 1 where the second is.
    EXPECT_EQ("ABC", StrStore3x2B(4, 0, 0));
    EXPECT_EQ(1200, IntStore3x4(4, 0, 0));
    EXPECT_EQ("", StrStore3x2B(4, 1, 0));
    EXPECT_EQ("ABC", StrStore3x2B(2, 1, 0));
    EXPECT_EQ("", StrStore3x2B(2, 0, 0));
    EXPECT_EQ("ABC", StrStore3x2B(7, 0, 0));
    EXPECT_EQ(1200, IntStore3x4(7, 1, 0));
    EXPECT_EQ("", StrStore3x2B(5, 0, 0));
    EXPECT_NE(std::string::npos, Read("data/MRC").find("ABC"));
    EXPECT_EQ("SD", g.WorkString);  // the request's code survives the stores
    EXPECT_EQ(0, g.StepChainFlag);  // the line-mode flag is back
}

TEST_F(SettingsDownload, PartsOfTheSlotSettingAndOtherCommands) {
    host.replies.push_back({"X%12~<9~/DIAL~#note~;abc2~;abc7~!2BAD~*"});
    host.Run("B ");
    EXPECT_EQ("911111" + std::string("12") + std::string(14, '0') + "XYZ", StrStore5x12(2, 4));
    EXPECT_EQ("911111" + std::string("12") + std::string(14, '0') + "XYZ", StrStore5x12(2, 7));
    EXPECT_EQ("ABCDEF0123456789ABCDEFXYZ", StrStore5x12(2, 9));  // first letter not "Q"
    EXPECT_EQ("QDIAL", StrStore3x2A(4, 0, 0));
    EXPECT_EQ("QDIAL", StrStore3x2A(2, 1, 0));
    EXPECT_EQ(2400, IntStore3x4(4, 0, 0));  // ";abc7" is ignored
    EXPECT_EQ("", StrStore3x2B(4, 0, 0));   // "!" without the leading "1"
}

TEST_F(SettingsDownload, MalformedValuesCannotBreakTheSetFile) {
    host.replies.push_back({"X!1A\"B~/X\rY~<\n~!1GOODz~*"});
    host.Run("B ");
    EXPECT_EQ("GOOD", StrStore3x2B(4, 0, 0));
    EXPECT_EQ("", StrStore3x2A(4, 0, 0));
    EXPECT_EQ("ABCDEF0123456789ABCDEFXYZ", StrStore5x12(2, 4));
    EXPECT_TRUE(Exists("data/MRC"));
}

TEST_F(SettingsDownload, RepliesWithoutTheEndMarkAskForMore) {
    auto& g = G();
    host.replies.push_back({"X!1ONEz~-"});
    host.replies.push_back({"X;abc0~*"});
    host.Run("B ");
    ASSERT_EQ(2u, host.sent.size());
    EXPECT_EQ("", host.sent[1].text);  // the next reply is asked for with an empty message
    EXPECT_EQ("ONE", StrStore3x2B(4, 0, 0));
    EXPECT_EQ(300, IntStore3x4(4, 0, 0));
    EXPECT_TRUE(Exists("data/MRC"));

    // The first reply alone: "C BQ" with nothing to send.
    host.replies.push_back({"X!1ONEz~-"});
    g.ProgramChain.clear();
    host.Run("B ");
    EXPECT_EQ(0, g.OutgoingLength);
}

TEST_F(SettingsDownload, FailuresEndWithoutWritingTheSetFile) {
    auto& g = G();
    const struct {
        const char* name;
        ScriptedReply reply;
        const char* status;
    } cases[] = {
        {"refused", {"CANCELLED"}, "CANCELLED"},
        {"link lost", {"X!1ABCz~*", 0}, "X!1ABCz~*"},
        {"host error", {"X$E1 ERROR DLL 7~!1ABCz~*"}, "E1 ERROR DLL 7"},
    };
    for (const auto& c : cases) {
        host.replies.push_back(c.reply);
        host.hangUps = 0;
        g.ProgramChain.clear();
        host.Run("B 2Q");
        EXPECT_FALSE(Exists("data/MRC")) << c.name;
        EXPECT_EQ("", StrStore3x2B(4, 0, 0)) << c.name;
        EXPECT_EQ(0, g.HostLinkUp) << c.name;
        EXPECT_EQ(1, host.hangUps) << c.name;
        EXPECT_EQ(c.status, StrLeft(g.ExtensionValue3, g.ExtensionValue3Length)) << c.name;
    }
}

TEST_F(SettingsDownload, NoQSlotStillDownloads) {
    auto& g = G();
    g.CardTypeSlot = 12;
    host.replies.push_back({"X!1ABCz~*"});
    host.Run("B ");
    EXPECT_EQ(" ?P", host.sent[0].text);
    EXPECT_TRUE(Exists("data/MRC"));
}

}  // namespace
}  // namespace zov::testing
