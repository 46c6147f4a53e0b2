#include "common/help_text.h"
#include "shell/passwords.h"
#include "station_fixture.h"
#include "win32/timers.h"

namespace station::testing {
namespace {

using FrameTest = StationTest;

TEST_F(FrameTest, StatusLineOfARequest) {
    app->m_bEngineReady = true;
    struct Case {
        std::string answer;
        int result;
        std::string line;
        bool accepted;
    } cases[] = {
        {"YOK", 0, "Title" + S(11382) + " : OK", true},
        {"Y", 0, "Title" + S(11382), true},
        {"NDeclined", 0, "Title" + S(11383) + " : Declined", false},
        {"busy", 1, "Title" + S(11381) + " : busy", false},
    };
    for (const auto& c : cases) {
        answer = [&](const std::string&) {
            return std::pair<std::string, int>{c.answer, c.result};
        };
        EXPECT_EQ(c.accepted, frame->SendRequestWithStatus("\"U1\"", "Title", false));
        EXPECT_EQ(c.line, view.Log());
    }
}

// Settle batch shows the engine's answer; only a settlement the engine accepted is logged done.
TEST_F(FrameTest, SettleBatchShowsTheAnswerAndLogsDoneOnlyWhenSettled) {
    app->m_bEngineReady = true;
    frame->settlementDialog = [] { return true; };
    const struct {
        std::string answer;
        int result;
        std::string line;
        bool done;
    } cases[] = {
        {"Y00B000001", 0, S(11367) + S(11382) + " : 00B000001", true},
        {"NR OUT OF BALANCE", 0, S(11367) + S(11383) + " : R OUT OF BALANCE", false},
        {"NO LINE", 1, S(11367) + S(11381) + " : NO LINE", false},
    };
    for (const auto& c : cases) {
        requests.clear();
        answer = [&](const std::string&) {
            return std::pair<std::string, int>{c.answer, c.result};
        };
        frame->OnCommand(31860);
        int settles = 0;
        for (const auto& r : requests) settles += r.text == "\"" + S(11316) + "\"";
        EXPECT_EQ(1, settles);
        const std::string log = view.Log();
        EXPECT_NE(std::string::npos, log.find(c.line)) << log;
        EXPECT_EQ(c.done, log.find(S(15066)) != std::string::npos) << log;
    }
}

TEST_F(FrameTest, HourlyProcessingOncePerHourAndNeverAtAClientStation) {
    app->m_bEngineReady = true;
    win32::clock::use_manual({2026, 12, 28, 10, 0, 5, 1});
    frame->OnAutoSettlement();
    win32::clock::advance_ms(50000);
    frame->OnAutoSettlement();
    int m0 = 0;
    for (const auto& r : requests) m0 += r.text == "\"M0\",\"\",\"\"";
    EXPECT_EQ(1, m0);
    EXPECT_EQ(S(11842), ui.panes.back());

    // The next hour runs again; a failure shows in pane 0.
    win32::clock::advance_ms(3600000);
    answer = [](const std::string&) { return std::pair<std::string, int>{"NO LINE", 1}; };
    frame->OnAutoSettlement();
    EXPECT_EQ(S(11381) + " : NO LINE", ui.panes.back());

    requests.clear();
    frame->ChangeSettings([&](StationSettings& s) { s.m_bMultiUser = true; });
    win32::clock::advance_ms(3600000);
    frame->OnAutoSettlement();
    EXPECT_TRUE(requests.empty());
    int posted = 0;
    view.ClockTick(0, true, [&] { ++posted; });
    view.ClockTick(1, false, [&] { ++posted; });
    view.ClockTick(2, false, [&] { ++posted; });
    EXPECT_EQ(1, posted);
}

TEST_F(FrameTest, GroupedTransmissionOffersTheResponsesFiveMinutesLaterOnce) {
    app->m_bEngineReady = true;
    win32::clock::use_manual({2026, 12, 28, 10, 0, 0, 1});
    const std::string retrieve = "\"" + S(11311) + "\"";
    auto retrieved = [&] {
        int n = 0;
        for (const auto& r : requests) n += r.text == retrieve;
        return n;
    };
    // A refused transmission starts nothing.
    answer = [](const std::string&) { return std::pair<std::string, int>{"NNO LINE", 0}; };
    frame->OnCommand(31862, false);
    win32::clock::advance_ms(300000);
    win32::timers::run_due();
    EXPECT_EQ(0, retrieved());

    answer = [](const std::string&) { return std::pair<std::string, int>{"YOK", 0}; };
    frame->OnCommand(31862, false);
    win32::clock::advance_ms(299999);
    win32::timers::run_due();
    EXPECT_EQ(0, retrieved());
    win32::clock::advance_ms(1);
    boxes.clear();
    win32::timers::run_due();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(S(15016), boxes[0]);
    EXPECT_EQ(1, retrieved());
    win32::clock::advance_ms(600000);
    win32::timers::run_due();
    EXPECT_EQ(1, retrieved());
}

TEST_F(FrameTest, FeaturePasswordPromptsWithTheMenuTextAndCancelSkips) {
    app->m_bEngineReady = true;
    ui.menuTexts[31860] = "&Settle the B&atch...\tCtrl+S";
    std::string asked;
    bool settled = false;
    frame->dialogHooks[31860] = [&] { settled = true; };
    frame->passwordPrompt = [&](PasswordEntry& entry, const std::string& name) {
        asked = entry.stored + "|" + name;
        return false;
    };
    app->Profile().write_string(S(11620), "31860", " secret ");
    EXPECT_FALSE(frame->OnCommand(31860));
    EXPECT_EQ("secret|Settle the B&atch", asked);
    EXPECT_FALSE(settled);
    // A command without a stored password runs at once.
    EXPECT_TRUE(frame->OnCommand(31938));
    EXPECT_TRUE(frame->Settings().m_bToolTips);
    EXPECT_TRUE(frame->UpdateCommand(31938).checked);
    // Printer setup stores the spooler's queue.
    ui.chosenQueue = "counter";
    frame->OnCommand(31910);
    EXPECT_EQ("lp", frame->Settings().m_strReceiptDriver);
    EXPECT_EQ("counter", frame->Settings().m_strReceiptDevice);
    EXPECT_EQ("LP:counter", frame->Settings().m_strReceiptPort);
}

struct FieldView : PendingView {
    std::string GetFieldLabel(int id) const override { return id == 3201 ? "ACT" : "zzz"; }
    std::string GetTransactionName(int) const override { return "C1"; }
    int GetFixedHelpId(int id) const override { return id == 3300 ? -6 : 17207; }
};

TEST_F(FrameTest, HelpAndTipTexts) {
    FieldView fields;
    CHelpText help(GetResourceModuleName(), &fields);
    EXPECT_EQ("Tooltip is not available for this control !\r\n", help.GetTipText(4242));
    EXPECT_EQ("Help is not available for this control !\r\n", help.GetHelpText(4242));
    EXPECT_EQ(30003, help.FindFieldCodeId("ACT"));
    EXPECT_EQ(30001, help.FindFieldCodeId("Act"));
    EXPECT_EQ(17207, help.FindFieldCodeId("NOPE"));
    EXPECT_EQ(30502, help.FindTransactionDefId("C1"));
    EXPECT_NE(27204, help.FindTextId(static_cast<int>(static_cast<std::int16_t>(0xE800)), 1));
    EXPECT_EQ(help.FindTextId(-6144, 2), help.FindTextId(0xE800 - 65536, 2));
    EXPECT_EQ(30003, help.GetHelpIdForControl(3201));
    EXPECT_EQ(-6, help.GetHelpIdForControl(3300));
    EXPECT_EQ(30502, help.GetHelpIdForControl(3005));
    EXPECT_EQ(6400, help.GetHelpIdForControl(6400));
    EXPECT_EQ((std::vector<std::string>{"a", "", "c"}), CHelpText::SplitLines("a\r\n\r\nc"));
    EXPECT_EQ("ACT", CHelpText::GetFirstLine(help.GetMessageText(30003)));

    // Disabled field controls get nothing; a disabled transaction button still helps.
    EXPECT_FALSE(DecideToolTip(3201, false, true, true).showTip);
    EXPECT_FALSE(DecideToolTip(3201, false, true, true).showHelp);
    EXPECT_TRUE(DecideToolTip(3005, false, true, true).showHelp);
    EXPECT_FALSE(DecideToolTip(3005, true, true, true).showTip);
    EXPECT_TRUE(DecideToolTip(6400, true, true, false).showTip);
    EXPECT_FALSE(DecideToolTip(6400, true, false, false).showHelp);

    Write(dir / "long.dll", "MESSAGE 17207 \"" + std::string(100, 't') + "\"\n");
    ASSERT_TRUE(win32::load_module("long.dll", (dir / "long.dll").string()));
    EXPECT_EQ(std::string(79, 't'), TipPopupText(CHelpText("long.dll"), 6400));
    win32::free_module("long.dll");
}

TEST_F(FrameTest, HelpPaneFollowsTheSwitch) {
    ASSERT_TRUE(ShowHelpText(30003));
    ASSERT_EQ(2u, view.HelpLines().size());
    EXPECT_EQ("Field ACT of the transaction.", view.HelpLines()[0]);
    ShowHelpText(kEmptyHelpPane);
    EXPECT_TRUE(view.HelpLines().empty());
    ShowHelpText(30003);
    frame->OnCommand(31939);  // the help pane goes off and is emptied
    EXPECT_TRUE(view.HelpLines().empty());
    ShowHelpText(30003);
    EXPECT_TRUE(view.HelpLines().empty());
}

}  // namespace
}  // namespace station::testing
