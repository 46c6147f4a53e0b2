#include "review/status_listing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "files_test_support.h"
#include "record/amounts_dates.h"
#include "runtime/printer.h"

namespace zov::testing {
namespace {

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

struct StatusListing : FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        win32::clock::use_manual({2026, 12, 28, 16, 44, 5, 1});
        auto& g = G();
        g.TodayText = DateTextLocal();
        SetMessage(kMsgListWait, "PLEASE WAIT");
        SetMessage(kMsgListPressKey, "PRESS ANY KEY");
        SetMessage(kMsgListDate, "DATE");
        SetMessage(kMsgListTime, "TIME");
        SetMessage(kMsgListPage, "PAGE");
        g.PrinterSetting = root + "LIST.PRN";
    }
    void TearDown() override {
        std::int32_t close = 0, status = 0;
        PrinterOutput(close, "", status);
        FilesTest::TearDown();
    }
    static void Status(const std::string& text) {
        G().ExtensionValue3 = text;
        G().ExtensionValue3Length = static_cast<std::int32_t>(text.size());
    }
    // A whole listing: started at row 99, finished with -1; the row after the start comes back.
    static std::int32_t Listing(std::int32_t printer) {
        Str key;
        std::int32_t row = 99;
        ListStatusText(key, row, printer);
        const std::int32_t after = row;
        row = -1;
        ListStatusText(key, row, printer);
        return after;
    }
    static std::string Header(int page) {
        const std::string margin(10, ' ');
        return margin + "\r\n     DATE:12-28-2026 TIME:16:44:05 PAGE: " + std::to_string(page) +
               "\r\n" + margin + "\r\n";
    }
};

// Status texts of 'A' to 'Z' repeated, so that each piece shows where it was cut.
std::string Text(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('A' + i % 26);
    return text;
}

TEST_F(StatusListing, PrinterPagesHoldFortySixPiecesOfThirtyOne) {
    for (const std::size_t length : {std::size_t{31 * 46}, std::size_t{31 * 46 + 1}}) {
        SCOPED_TRACE(length);
        std::filesystem::remove(root + "LIST.PRN");
        const std::string text = Text(length);
        Status(text);
        EXPECT_EQ(length == 31 * 46 ? 48 : 3, Listing(-1));
        std::string expected = Header(1);
        for (std::size_t piece = 0; piece < 46; ++piece)
            expected += std::string(20, ' ') + text.substr(piece * 31, 31) + "\r\n";
        if (length > 31 * 46)
            expected += "\x0c" + Header(2) + std::string(20, ' ') + text.substr(31 * 46) + "\r\n";
        EXPECT_EQ(expected + "\x0c", Read("LIST.PRN"));
    }
}

TEST_F(StatusListing, EmptyTextPrintsOnlyTheFinishingFormFeed) {
    Status("");
    EXPECT_EQ(99, Listing(-1));
    EXPECT_EQ("\x0c", Read("LIST.PRN"));
}

TEST_F(StatusListing, PrinterThatCannotBeOpenedEndsTheListingAtOnce) {
    G().PrinterSetting = root + "missing/LIST.PRN";
    Status(Text(40));
    Str key;
    std::int32_t row = 99, printer = -1;
    ListStatusText(key, row, printer);
    EXPECT_EQ(99, row);  // nothing was listed
    EXPECT_EQ(73, G().StatusListLineWidth);
    EXPECT_FALSE(Exists("missing/LIST.PRN"));
}

TEST_F(StatusListing, ScreenPagesAskForAKeyAndAFinishWidensThePieces) {
    auto& g = G();
    g.EntryScreenFlag = -1;
    g.TraceLevel = 1;  // messages to standard output
    g.ScrollRowOffset = 2;
    g.MessageRow = 11;
    Status(Text(23 * 31));
    Str key;
    std::int32_t row = 99, printer = 0;
    CaptureStdout();
    ListStatusText(key, row, printer);
    EXPECT_EQ("PLEASE WAIT PRESS ANY KEY\n", GetCapturedStdout());
    EXPECT_EQ(3, row);
    EXPECT_EQ(11, g.MessageRow);  // the page break's own row was for that call only
    row = -1;
    ListStatusText(key, row, printer);
    EXPECT_EQ(21, g.MessageRow);
    Status(Text(140));
    row = 5;
    ListStatusText(key, row, printer);
    EXPECT_EQ(7, row);  // two pieces of 70
    EXPECT_FALSE(Exists("LIST.PRN"));
}

}  // namespace
}  // namespace zov::testing
