// Status lines in the communication trace, and the screen-frame routines beneath the message
// line.
#include <gtest/gtest.h>

#include "host_test_support.h"
#include "port/notify.h"
#include "record/display.h"
#include "record/questions.h"
#include "record/status.h"
#include "runtime/printer.h"
#include "runtime/timer.h"
#include "win32/window.h"

namespace zov::testing {
namespace {

using StatusLines = HostTest;

TEST_F(StatusLines, TheTraceFileHoldsStatusLinesByTraceLevel) {
    struct Case {
        std::int32_t level;
        bool inFile, onStandardOutput;
    } cases[] = {
        {0, false, false}, {1, false, true}, {2, true, false}, {3, true, true}, {-1, false, true}};
    for (const auto& c : cases) {
        std::filesystem::remove(root + "TDBG");
        G().TraceLevel = c.level;
        ::testing::internal::CaptureStdout();
        ShowStatus("RESPONSE:OK");
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.inFile ? "10:00:00 RESPONSE:OK\r\n" : "", Exists("TDBG") ? TraceText() : "")
            << c.level;
        EXPECT_EQ(c.onStandardOutput, out.find("RESPONSE:OK") != std::string::npos) << c.level;
    }
}

TEST_F(StatusLines, TheTitleHeadsOnlyTheFirstStatusLineOfALoad) {
    auto& g = G();
    g.TodayText = "12/26/26";
    g.StatusTitle = " STORE 12";
    g.WorkString = "CS,100";
    ShowStatus("one");
    ShowStatus("two");
    EXPECT_EQ("10:00:00 12/26/26 STORE 12CS,100\r\n10:00:00 one\r\n10:00:00 two\r\n", TraceText());

    ResetEngineGlobals();  // a library without a title writes no title line
    G().TraceBaseName = traceBase;
    G().TraceLevel = 2;
    std::filesystem::remove(root + "TDBG");
    ShowStatus("three");
    EXPECT_EQ("10:00:00 three\r\n", TraceText());
}

TEST_F(StatusLines, StatusLinesNeverReachTheCaller) {
    std::vector<std::string> seen;
    auto w = win32::create_window(
        [&seen](win32::WindowHandle, unsigned m, win32::WParam, win32::LParam) -> win32::LResult {
            seen.push_back(std::to_string(m));
            return 0;
        });
    G().NotifyMode = 2;
    G().NotifyTarget = w;
    G().StatusTitle = "TITLE";
    G().EntryScreenFlag = -1;
    ShowStatus("RESPONSE:Y");
    ShowStatusLine("SEND MESSAGE:", "x");
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ("", win32::window_text(w));
    win32::destroy_window(w);
}

struct Frame : FilesTest {};

TEST_F(Frame, LineWidthFollowsTheFrameColumn) {
    struct Case {
        std::int32_t left, width;
    } cases[] = {{1, 78}, {3, 74}, {0, 64}, {2, 64}, {5, 64}};
    G().FrameFillChar = '-';
    for (const auto& c : cases) {
        G().ScreenLeftColumn = c.left;
        EXPECT_EQ(c.width, FrameInnerWidth()) << c.left;
        EXPECT_EQ("|" + std::string(static_cast<std::size_t>(c.width), '-') + "|", FrameLineText())
            << c.left;
    }
    G().ScreenStyle = -1;
    EXPECT_EQ('\xB3', FrameLineText().front());
    G().CustomFrame = -1;
    G().FrameFillChar = '#';
    EXPECT_EQ(std::string(66, '#'), FrameLineText());
}

TEST_F(Frame, ColourMinusOneEmptiesTheTextEvenWhenNothingIsDrawn) {
    Str text = "hello";
    DrawFramedLine(-1, text, 3, 5);  // no entry screen
    EXPECT_EQ("", text);
    text = "kept";
    G().EntryScreenFlag = -1;
    DrawFramedLine(7, text, 3, 5);
    EXPECT_EQ("kept", text);
    DrawFramedLine(-1, text, 3, 5);
    EXPECT_EQ("", text);
}

TEST_F(Frame, PromptLineIsPaddedOrCutTo61) {
    auto& g = G();
    g.CardholderName = "DOE/JOHN";
    EXPECT_EQ("DOE/JOHN" + std::string(53, ' '), PromptLineText());
    g.CardholderName = std::string(70, 'A');
    EXPECT_EQ(std::string(61, 'A'), PromptLineText());
    g.CardholderName = std::string(60, 'B');
    EXPECT_EQ(std::string(60, 'B') + " ", PromptLineText());
    g.CardholderName.clear();
    EXPECT_EQ("", PromptLineText());

    g.CardholderName = "SMITH";
    g.EntryScreenFlag = -1;
    g.TraceLevel = 1;
    g.MessageRow = 20;
    ::testing::internal::CaptureStdout();
    ShowPromptLine();
    EXPECT_EQ("SMITH" + std::string(56, ' ') + "\n", ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(20, g.MessageRow);
}

TEST_F(Frame, AWaitFlagSoundsTheToneOnlyWhenTheMessageShows) {
    auto& g = G();
    const std::int32_t start = RtTimerTicks();
    ShowMessage("no screen", 1, 0);  // nothing at all, not even the tone's pause
    EXPECT_EQ(start, RtTimerTicks());
    g.EntryScreenFlag = -1;
    ::testing::internal::CaptureStdout();
    ShowMessage("shown", 2, 0);  // drawn in the frame; the tone off is a pause of 6 ticks
    EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(start + 6, RtTimerTicks());
}

TEST_F(Frame, ClockColumnIsStoredAndTheStubChangesNothing) {
    DrawClock(60);
    EXPECT_EQ(60, G().ClockColumn);
    DrawClock(0);
    EXPECT_EQ(60, G().ClockColumn);
    Str target = "abc";
    KeyboardInputStub(target, "def", 1, 1, 3);
    EXPECT_EQ("abc", target);
}

TEST_F(Frame, PrintFileToPrinterCopiesTheFileAndIgnoresAMissingOne) {
    auto& g = G();
    g.ProgramDirectory = root;
    Write("list.txt", "AB\r\nC");
    Str printer = root + "printer.out";
    std::int32_t mode = 1, status = 0;
    PrinterOutput(mode, printer, status);
    PrintFileToPrinter("list.txt");
    PrintFileToPrinter("missing.txt");
    mode = 0;
    PrinterOutput(mode, "", status);
    EXPECT_EQ("AB\r\nC", Read("printer.out"));
}

}  // namespace
}  // namespace zov::testing
