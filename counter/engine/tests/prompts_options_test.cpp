#include "hostmsg/prompts_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "devices/pin_pad_link.h"
#include "files_test_support.h"
#include "runtime/engine_globals.h"
#include "win32/clock.h"

namespace zov {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Messages go to standard output: an entry screen is up and the output mode is odd.
struct PromptsOptions : testing::FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        SetMessage(kMsgPromptPrefix, "WAIT");
        SetMessage(40, "INSERT CARD");
        SetMessage(kMsgSelectionLine, "TYPE");
        G().EntryScreenFlag = -1;
        G().TraceLevel = 1;
    }
    std::int32_t Rename(const std::string& from, const std::string& to) {
        std::int32_t status = 99;
        RenameFileReplace(root + from, root + to, status);
        return status;
    }
};

TEST_F(PromptsOptions, PromptShowsThePrefixAndTheMessage) {
    CaptureStdout();
    ShowPromptMessage(40, 1);
    G().EntryScreenFlag = 0;  // no screen: nothing shows
    ShowPromptMessage(40, 0);
    EXPECT_EQ("WAIT INSERT CARD\n", GetCapturedStdout());
}

TEST_F(PromptsOptions, SelectionLineStopsAddingFieldsAtFortyFiveCharacters) {
    auto& g = G();
    g.FormKind = 2;
    for (int i = 0; i < 15; ++i)
        g.FieldValueArray[static_cast<std::size_t>(i)] = "F" + std::to_string(i);
    g.FieldValueArray[1] = "A VERY LONG FIELD VALUE CUT AT SIXTEEN";
    g.FieldValueArray[2].clear();
    g.FieldValueArray[15] = "NEVER SHOWN";

    // "TYPE 3: " + an empty type name + " 2"; then fields while shorter than 45 characters: the
    // line is 44 long after F5, so F6 is the last.
    g.TraceLevel = 0;
    EXPECT_EQ("TYPE 3:  2: F0: A VERY LONG FIEL: F3: F4: F5: F6", RequestTypeLine(3));
    g.TraceLevel = 2;
    EXPECT_EQ(
        "TYPE 3:  2: F0: A VERY LONG FIEL: F3: F4: F5: F6: F7: F8: F9: F10: F11: F12: "
        "F13: F14",
        RequestTypeLine(3));
}

TEST_F(PromptsOptions, RenameReplacesTheTarget) {
    Write("data/OLD.TXT", "new contents");
    Write("data/NEW.TXT", "old contents");
    EXPECT_EQ(0, Rename("data/OLD.TXT", "data/NEW.TXT"));
    EXPECT_FALSE(Exists("data/OLD.TXT"));
    EXPECT_EQ("new contents", Read("data/NEW.TXT"));

    EXPECT_EQ(0, Rename("data/NEW.TXT", "data/FRESH.TXT"));  // no target to replace
    EXPECT_EQ("new contents", Read("data/FRESH.TXT"));
}

TEST_F(PromptsOptions, RenameWithoutASourceKeepsTheTarget) {
    Write("data/NEW.TXT", "kept");
    EXPECT_EQ(-1, Rename("data/GONE.TXT", "data/NEW.TXT"));
    EXPECT_EQ("kept", Read("data/NEW.TXT"));
    std::int32_t status = 0;
    RenameFileReplace("", root + "MOVED", status);  // not the data directory
    EXPECT_EQ(-1, status);
    EXPECT_EQ("kept", Read("data/NEW.TXT"));
}

TEST_F(PromptsOptions, RenameOntoTheSameFileLosesNothing) {
    Write("data/same.txt", "precious");
    EXPECT_EQ(0, Rename("data/same.txt", "data/same.txt"));
    EXPECT_EQ(0, Rename("data/same.txt", "data/SAME.TXT"));  // one file, two spellings
    EXPECT_EQ("precious", Read("data/same.txt"));
}

TEST_F(PromptsOptions, RenameTakesShortNamesInTheDataDirectory) {
    Write("data/WORK.TMP", "batch");
    std::int32_t status = 99;
    RenameFileReplace("WORK.TMP", "WORK.BAT", status);
    EXPECT_EQ(0, status);
    EXPECT_EQ("batch", Read("data/WORK.BAT"));
}

TEST_F(PromptsOptions, WaitShowsTheMinutesLeftUntilTheTarget) {
    // The clock stands at 10:00; 10:03 is three minutes away, and a minute later within two.
    CaptureStdout();
    Str key = "x";
    WaitUntilTime(603, key);
    EXPECT_EQ("WAIT 10:03 3\n\n", GetCapturedStdout());
    EXPECT_EQ("", key);
    EXPECT_EQ(10, win32::clock::local_now().hour);
    EXPECT_EQ(1, win32::clock::local_now().minute);
}

TEST_F(PromptsOptions, WaitCountsIntoTheNextDay) {
    win32::clock::use_manual({2026, 12, 26, 23, 59, 0, 6});
    CaptureStdout();
    Str key;
    WaitUntilTime(5, key);
    EXPECT_EQ("WAIT 00:05 6\nWAIT 00:05 5\nWAIT 00:05 4\nWAIT 00:05 3\n\n", GetCapturedStdout());
}

TEST_F(PromptsOptions, WaitEndsAtOnceWithinTwoMinutesOrWithoutAKeySource) {
    const auto start = win32::clock::elapsed_ms();
    CaptureStdout();
    Str key;
    WaitUntilTime(602, key);  // two minutes ahead
    WaitUntilTime(598, key);  // two minutes ago
    G().EntryScreenFlag = 0;  // no one could end a wait of hours
    WaitUntilTime(1200, key);
    EXPECT_EQ("\n\n", GetCapturedStdout());
    EXPECT_EQ(start, win32::clock::elapsed_ms());
}

TEST_F(PromptsOptions, CancelEndsAWaitWithEsc) {
    G().CancelRequested = 1;
    CaptureStdout();
    Str key;
    WaitUntilTime(1200, key);
    GetCapturedStdout();
    EXPECT_EQ("\x1b", key);
    EXPECT_EQ(10, win32::clock::local_now().hour);
}

TEST_F(PromptsOptions, SavedRequestFieldsComeBackAroundANestedRequest) {
    auto& g = G();
    g.WorkString = "C1";
    g.FieldCodeList = "ACT|AMT|";
    for (int i = 0; i < 13; ++i)
        g.FieldValueArray[static_cast<std::size_t>(i)] = "v" + std::to_string(i);
    Str line;
    SaveRestoreTxnFields(0, line, g.CardTypeSlot);
    EXPECT_EQ("C1", line);

    for (auto& f : g.FieldValueArray) f = "nested";
    g.FieldCodeList = "XXX|";
    g.HostTxnCode = "44";
    SaveRestoreTxnFields(1, line, 6);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ("v" + std::to_string(i), g.FieldValueArray[static_cast<std::size_t>(i)]);
    EXPECT_EQ("ACT|AMT|", g.FieldCodeList);
    EXPECT_EQ(6, g.CardTypeSlot);
    EXPECT_EQ("44", g.HostTxnCode);
}

// Kept fields that were empty come back empty over whatever the nested request left, whether
// none, some or all of them held a value; the fields after the kept ones are not touched.
TEST_F(PromptsOptions, EmptyKeptFieldsComeBackEmpty) {
    auto& g = G();
    const struct {
        const char* what;
        std::int32_t first, last;  // the kept fields that hold a value
    } cases[] = {{"none", 1, 0}, {"the last alone", 11, 11}, {"the first alone", 0, 0}};
    for (const auto& c : cases) {
        g.WorkString = "C1";
        g.FieldCodeList = "ACT|AMT|";
        for (auto& f : g.FieldValueArray) f.clear();
        for (std::int32_t i = c.first; i <= c.last; ++i)
            g.FieldValueArray[static_cast<std::size_t>(i)] = "v" + std::to_string(i);
        Str line;
        SaveRestoreTxnFields(0, line, g.CardTypeSlot);
        for (auto& f : g.FieldValueArray) f = "nested";
        SaveRestoreTxnFields(1, line, 2);
        for (std::int32_t i = 0; i < 12; ++i) {
            const bool held = i >= c.first && i <= c.last;
            EXPECT_EQ(held ? "v" + std::to_string(i) : "",
                      g.FieldValueArray[static_cast<std::size_t>(i)])
                << c.what << " " << i;
        }
        EXPECT_EQ("nested", g.FieldValueArray[12]) << c.what;
    }
}

}  // namespace
}  // namespace zov
