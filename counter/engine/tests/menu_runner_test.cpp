// The station's menus as the operator drives them with keys, and as the dispatcher hands them
// over: choices, submenus and the way back, cancels, protected items, and menus that need no key.
#include "dispatch/menu_runner.h"

#include <string>
#include <vector>

#include "dispatch_test_support.h"
#include "files_test_support.h"
#include "menu_fixture.h"
#include "runtime/keyboard.h"

namespace zov::testing {
namespace {

constexpr char kDown[] =
    "\x80"
    "P",
               kUp[] =
                   "\x80"
                   "H",
               kHome[] =
                   "\x80"
                   "G",
               kEnd[] =
                   "\x80"
                   "O",
               kRight[] =
                   "\x80"
                   "M",
               kF9[] =
                   "\x80"
                   "C",
               kF10[] =
                   "\x80"
                   "D",
               kF8[] =
                   "\x80"
                   "B",
               kF3[] =
                   "\x80"
                   "=",
               kCtrlU[] = "\x15", kCtrlX[] = "\x18", kCtrlY[] = "\x19", kCtrlW[] = "\x17";
constexpr std::int32_t kPasswordMessage = 12;

struct Result {
    std::int32_t selection, previous, mode;
};

struct MenuRunnerTest : FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        SetMessage(kPasswordMessage, "SECRET");
        SetMessage(166, "REQUEST REFUSED");
        LoadMenus(
            {
                // 0: the main menu; item 3 has no hot letter, item 5 is protected.
                {"Main|0|", "Sale|aSC1 SALE|", "Return|bSC3 RETURN|", " ----|  |",
                 "Totals|1 totals|", "Batch|2 batch|", "END|"},
                {"Totals|1|", "Print|pSR1|", "Clear|cSR2|", "Deep|3 deeper|"},
                {"Batch|2|", "Close|kSBC|", "Open|lSBO|"},
                {"Deeper|3|", "Zero|zSZ0|", "Nine|nSZ9|"},
                {"Empty|4|", "END|"},
                {"Single|5|", "Only|oSO1|", "END|", "Hidden|hSH1|"},
                {"Cut|6|", "Alpha|aSA1|", "Gamma|gSG1|", "", "Beta|bSB1|"},
                {"Locked|7|", "Vault|2 vault|"},
            },
            {});
        Protect(0, 5);
        Protect(7, 1);
        Protect(0, 1);  // a run-mode item: never asked for
    }

    static void Protect(std::int32_t menu, std::int32_t item) {
        std::int32_t mode = -kPasswordMessage;
        MenuItemText(mode, menu, item);
    }

    // Keys come from a script of these bytes, as the start-up switch Y arranges; when it ends
    // the keyboard gives Esc.
    void Script(const std::string& bytes) { KeyScript(bytes, false); }

    static void EndScript() {
        std::int32_t number = kKeyScriptFileNumber;
        FileClose(number);
    }

    static Result Run(char menu, std::int32_t selection = 0, std::int32_t previous = 0) {
        G().CurrentProcessorCode = static_cast<unsigned char>(menu);
        MenuRunner(selection, previous);
        return {selection, previous, G().CurrentProcessorCode};
    }
};

TEST_F(MenuRunnerTest, KeysMoveThroughTheMainMenuAndChoose) {
    struct Case {
        std::string keys;
        std::int32_t start, selection, previous;
        char mode;
    } cases[] = {
        {"\r", 0, 1, 1, 'a'},
        {std::string(kHome) + "#", 2, 1, 2, 'a'},
        {kRight, 1, 1, 1, 'a'},
        {std::string(kDown) + "\r", 1, 2, 1, 'b'},
        {std::string(kDown) + kDown + "\r", 1, 4, 2, '1'},  // the item without a letter is passed
        {std::string(kUp) + kUp + "\r", 5, 2, 4, 'b'},
        {std::string(kDown) + "\r", 5, 1, 5, 'a'},  // Down on the last item wraps to the first
        {std::string(kUp) + "\r", 1, 5, 1, '2'},    // Up on the first goes to the last
        {std::string(kEnd) + kHome + "\r", 2, 1, 5, 'a'},
        {"r", 1, 2, 1, 'b'},  // a hot letter chooses at once, in either case
        {"T", 1, 4, 1, '1'},
        {"q\r", 2, 2, 2, 'b'},  // no item has it: nothing moves
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Script(c.keys);
        const Result r = Run('0', c.start, 0);
        EXPECT_EQ(c.selection, r.selection);
        EXPECT_EQ(c.previous, r.previous);
        EXPECT_EQ(c.mode, r.mode);
        EndScript();
    }
    EXPECT_EQ(4, G().FieldCount);  // five items
    EXPECT_EQ(4, G().FormFieldTotal);
}

TEST_F(MenuRunnerTest, CancelKeysNegatePreviousAndKeepTheMenu) {
    for (const std::string& keys : {std::string(kF10), std::string("x"), std::string(kCtrlU)}) {
        SCOPED_TRACE(keys);
        Script(std::string(kDown) + keys);
        const Result r = Run('0');
        EXPECT_EQ(2, r.selection);
        EXPECT_EQ(-1, r.previous);
        EXPECT_EQ('0', r.mode);
        EndScript();
    }
    // In a submenu "X" is only a letter; with none to find, the script's end leaves.
    Script("x");
    EXPECT_EQ('0', Run('1').mode);
}

TEST_F(MenuRunnerTest, SubmenusAreLeftToTheirParentWhichKeepsItsSelection) {
    Script(std::string(kDown) + kDown + "\r" +  // main menu: Totals
           kEnd + "\r" +                        // menu 1: Deep
           "\x1b" +                             // menu 3: back
           kDown + "*" +                        // menu 1 (at Deep): Down wraps, "*" leaves
           "\r");                               // main menu, back at Totals
    EXPECT_EQ('1', Run('0').mode);
    EXPECT_EQ('3', Run('1').mode);
    Result r = Run('3');
    EXPECT_EQ(0, r.selection);
    EXPECT_EQ('1', r.mode);
    r = Run('1');
    EXPECT_EQ(0, r.selection);
    EXPECT_EQ(3, r.previous);  // leaving a submenu is no cancel
    EXPECT_EQ('0', r.mode);
    EXPECT_EQ("0", MenuState().menuStack);
    r = Run('0');
    EXPECT_EQ(4, r.selection);
    EXPECT_EQ('1', r.mode);
}

TEST_F(MenuRunnerTest, WithoutKeysTheRunnerReturnsAtOnceAsForEsc) {
    // No script and no cancel: nothing can be typed.
    Result r = Run('0', 2);
    EXPECT_EQ(0, r.selection);
    EXPECT_EQ(-2, r.previous);
    EXPECT_EQ('0', r.mode);
    r = Run('2');
    EXPECT_EQ(0, r.selection);
    EXPECT_EQ('0', r.mode);
    // Left leaves a submenu as Esc does.
    Script(
        std::string("\x80"
                    "K"));
    EXPECT_EQ('0', Run('2').mode);
}

TEST_F(MenuRunnerTest, MenusEndAtEndOrAnEmptyItem) {
    // One item (the lines after "END" are not part of the menu): chosen without a key.
    Result r = Run('5');
    EXPECT_EQ(1, r.selection);
    EXPECT_EQ('o', r.mode);
    EXPECT_EQ(0, G().FieldCount);
    EXPECT_EQ("O", MenuState().letterLine);

    // Two items before the empty one: "Beta" cannot be found by its letter.
    G().MenuRunnerModule.reset();
    Script("b");
    r = Run('6');
    EXPECT_EQ(1, G().FieldCount);
    EXPECT_EQ(0, r.selection);
    EXPECT_EQ('0', r.mode);

    // No item at all: the menu is left.
    r = Run('4');
    EXPECT_EQ(0, r.selection);
    EXPECT_EQ('0', r.mode);
}

TEST_F(MenuRunnerTest, ProtectedSubmenusAskForTheItemsPassword) {
    struct Case {
        std::string keys;
        std::int32_t option;
        std::int32_t selection, previous;
        char mode;
    } cases[] = {
        {"\rSECRET\r", -1, 5, 5, '2'},
        {"\rsecret\r", -1, 5, 5, '2'},  // the entry is compared in upper case
        {"\r", 0, 5, 5, '2'},           // protection off
        // Wrong: the menu starts again at the item, and the script's end then cancels.
        {"\rSECRE\r", -1, 0, -5, '0'},
        {"\rSECRET\x1b", -1, 0, -5, '0'},
        {std::string(kDown) + "\r", -1, 1, 5, 'a'},  // a run-mode item is never asked for
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        G().MenuPasswordOption = c.option;
        Script(c.keys);
        const Result r = Run('0', 5);
        EXPECT_EQ(c.selection, r.selection);
        EXPECT_EQ(c.previous, r.previous);
        EXPECT_EQ(c.mode, r.mode);
        EndScript();
    }
}

TEST_F(MenuRunnerTest, ARefusedPasswordNeverLoops) {
    G().MenuPasswordOption = -1;
    // A protected item alone in its menu, chosen without a key, refused without a key.
    Result r = Run('7');
    EXPECT_EQ(0, r.selection);
    EXPECT_EQ('0', r.mode);

    // Automatic entry keeps choosing the protected item of the main menu.
    G().MenuAutoEntryOption = -1;
    r = Run('0', 5);
    EXPECT_EQ(0, r.selection);
    EXPECT_EQ(-5, r.previous);
}

TEST_F(MenuRunnerTest, AutomaticEntryTypesItsOwnKeys) {
    G().MenuAutoEntryOption = -1;
    // The main menu: Enter on the item highlighted.
    Result r = Run('0', 2);
    EXPECT_EQ(2, r.selection);
    EXPECT_EQ('b', r.mode);
    // A submenu away from its first item walks down, wraps, and leaves.
    r = Run('1', 2);
    EXPECT_EQ(0, r.selection);
    EXPECT_EQ('0', r.mode);
}

TEST_F(MenuRunnerTest, ANegativeSelectionResumesTheMenuShownLast) {
    Run('1');  // shows menu 1, left at once
    Script("\r\r");
    Result r = Run('0', -3);
    EXPECT_EQ(1, r.selection);  // the new menu starts at its first item
    r = Run('1');
    EXPECT_EQ(3, r.selection);
    EXPECT_EQ('3', r.mode);
}

TEST_F(MenuRunnerTest, StationKeysChangeTheirSettingsAndTheMenuGoesOn) {
    auto& g = G();
    g.ScreenColor1 = 0;
    Script(std::string(kF3) + kCtrlX + kCtrlY + kCtrlW + kCtrlW + kF8 + "\x01\r");
    ::testing::internal::CaptureStdout();  // the trace switched on by Control-X and -Y
    Result r = Run('0', 2);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(2, r.selection);  // the restarts after Control-X and -Y keep the item
    EXPECT_EQ('b', r.mode);
    EXPECT_EQ(3, g.TraceLevel);
    EXPECT_EQ(0, g.ScrGraphicsOff);  // Control-W twice
    EXPECT_EQ(1, g.ScreenColor1);    // F3 stepped back to 15, then the reset
    EXPECT_EQ(7, g.ScreenColor2);
    EXPECT_EQ(4, g.ScreenColor3);
    EXPECT_EQ(0, g.StepChainFlag);  // F8 in the main menu with graphics on resets colours

    g.TraceLevel = 0;
    EndScript();
    Script(std::string(kF8) + kF3 + "\r");  // in a submenu F8 is the line mode, F3 refused
    Run('1');
    EXPECT_EQ(-1, g.StepChainFlag);
    EXPECT_EQ(1, g.ScreenColor1);

    EndScript();
    Script(kF9);
    r = Run('1', 2);
    EXPECT_EQ('D', r.mode);
    EXPECT_EQ(2, r.selection);
}

// The dispatcher's entry D, as it calls the runner while the run mode is a menu digit.
struct MenuDispatchTest : DispatchTest {};

TEST_F(MenuDispatchTest, EntryDRunsTheMenuAndGoesOnWithTheChosenMode) {
    auto& g = G();
    g.SwitchGPos = 0;  // keyboard operation
    g.MenuAutoEntryOption = -1;
    g.CurrentProcessorCode = '0';
    g.ProgramChain.clear();
    Dispatch('D');
    EXPECT_EQ('a', g.CurrentProcessorCode);  // "Sale" of the fixture's main menu
    EXPECT_EQ("CE1E", g.ProgramChain);

    // With no key to come the main menu is cancelled and the request ends.
    g.MenuAutoEntryOption = 0;
    g.CurrentProcessorCode = '0';
    g.ProgramChain.clear();
    Dispatch('D');
    EXPECT_EQ("U ", g.ProgramChain);
}

}  // namespace
}  // namespace zov::testing
