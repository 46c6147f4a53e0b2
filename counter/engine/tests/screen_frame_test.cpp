// The entry screen's frame, status line and card-type lines, observed through the lines handed
// to the screen.
#include "record/screen_frame.h"

#include <vector>

#include "files_test_support.h"
#include "record/field_values.h"

namespace zov::testing {
namespace {

struct Line {
    Str text;
    std::int32_t row, column;
};

struct ScreenFrameTest : FilesTest {
    std::vector<Line> lines;
    void SetUp() override {
        FilesTest::SetUp();
        SetEntryScreenRecorder([this](const Str& t, std::int32_t r, std::int32_t c) {
            lines.push_back({t, r, c});
        });
        SetMessage(81, "SEQ");
        SetMessage(841, "ENTRY");
        SetMessage(848, "F1=HELP");
        SetMessage(44, "CARD: ");
        SetMessage(45, "OR ");
        G().CurrentProcessorCode = '0';
        G().OptionsField6Mode = 1;
    }
    void TearDown() override {
        SetEntryScreenRecorder(nullptr);
        FilesTest::TearDown();
    }
};

TEST_F(ScreenFrameTest, StatusLineNamesTheTraceSwitches) {
    const struct {
        std::int32_t level;
        const char* tail;
    } cases[] = {{3, " DEBUG/SCREEN/FILE"}, {2, " DEBUG/FILE"}, {1, " DEBUG/SCREEN"}};
    for (const auto& c : cases) {
        G().TraceLevel = c.level;
        const Str status = EntryStatusLineText(0);
        ASSERT_GE(status.size(), Str(c.tail).size());
        EXPECT_EQ(c.tail, status.substr(status.size() - Str(c.tail).size())) << c.level;
        if (c.level == 2) {
            EXPECT_EQ(Str::npos, status.find("SCREEN"));
        }
    }
    G().TraceLevel = 0;
    EXPECT_EQ(Str::npos, EntryStatusLineText(0).find("DEBUG"));
}

TEST_F(ScreenFrameTest, PendingCountReplacesTheCounterUnderLevel3Purchase) {
    SetMessage(119, "PENDING");
    G().PurchaseCardLevel3 = -1;
    EXPECT_EQ("PENDING 4", EntryStatusLineText(4));
    EXPECT_EQ(0u, EntryStatusLineText(0).rfind("SEQ #", 0));
}

TEST_F(ScreenFrameTest, NegativeModeDrawsFrameAndTitleButNoStatusLine) {
    G().TraceLevel = 3;
    std::int32_t first = 5, mode = -1, row = 0, column = 9, pending = 0;
    EntryScreenFrame(first, mode, row, column, pending);
    EXPECT_EQ(5, row);
    EXPECT_EQ(0, column);
    for (const auto& l : lines) EXPECT_EQ(Str::npos, l.text.find("DEBUG"));
    // Frame rows 5 to 16 at least (the frame is never shorter), then the title.
    EXPECT_EQ(16 - 5 + 2, static_cast<std::int32_t>(lines.size()));
    EXPECT_NE(Str::npos, lines.back().text.find("ENTRY"));

    lines.clear();
    mode = 0;
    EntryScreenFrame(first, mode, row, column, pending);
    ASSERT_FALSE(lines.empty());
    const Line& status = lines.back();
    EXPECT_EQ(3, status.row);
    EXPECT_NE(Str::npos, status.text.find(" DEBUG/SCREEN/FILE"));
    EXPECT_LE(status.column, 30);
}

TEST_F(ScreenFrameTest, TitleIsCentredBetweenCorners) {
    const Str title = EntryFrameTitleLine(-1);  // "ENTRY" + one blank: 6 characters
    EXPECT_EQ(64u + 2u, title.size());
    EXPECT_EQ("+" + Str(29, '-') + "ENTRY " + Str(29, '-') + "+", title);
}

TEST_F(ScreenFrameTest, CardTypeLinesJoinDifferentDescriptions) {
    auto& g = G();
    g.CardTypeSlot = 2;
    auto setDescriptions = [](const Str& a, const Str& b) {
        G().WorkString = a;
        StrStore3x2B(-(2 + 1), 2, 0);
        G().WorkString = b;
        StrStore3x2B(-(2 + 1), 2, 1);
    };
    setDescriptions("VISA", "MC");
    EXPECT_EQ("CARD: VISA  OR MC", CardTypeDescriptionLine());
    setDescriptions("VISA", "VISA");
    EXPECT_EQ("CARD: VISA", CardTypeDescriptionLine());
    setDescriptions("", "");
    lines.clear();
    g.MessageRow = 20;
    CardTypeLines("TEXT");
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("TEXT", lines[0].text);
    EXPECT_EQ(20, g.MessageRow);
}

}  // namespace
}  // namespace zov::testing
