#include "desk_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/clock.h"

namespace {

using fwd::CListViewEx;

// Every character 10 pixels wide.
int Measure(std::string_view text) { return static_cast<int>(text.size()) * 10; }

TEST(ListViewEx, ShortenTextKeepsWhatFitsAndEndsTheRestInDots) {
    const struct {
        const char* text;
        int width;
        const char* shown;
    } cases[] = {
        {"north", 54, "north"},      // 50 + 4 fits
        {"northern", 73, "nor..."},  // "nort..." would take 74
        {"northern", 10, "n..."},    // nothing fits: the first character stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(CListViewEx::ShortenText(Measure, c.text, c.width, 4), c.shown)
            << c.text << c.width;
}

TEST(ListViewEx, AShortenedTextIsAlignedLeftInAnyColumn) {
    CListViewEx list;
    list.columns = {{"Computer", fwd::kListAlignLeft, 100},
                    {"Status", fwd::kListAlignRight, 112},
                    {"Mode", fwd::kListAlignCenter, 72}};
    const auto cells = list.PlanRow(Measure, {"host1", "Processing", "Production"});
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].text, "host1");
    EXPECT_EQ(cells[1].text, "Processing");
    EXPECT_EQ(cells[1].align, fwd::kListAlignRight);
    EXPECT_EQ(cells[2].text, "Pro...");
    EXPECT_EQ(cells[2].align, fwd::kListAlignLeft);
}

TEST(ListViewEx, FitLastColumnFillsTheWindowLessFour) {
    CListViewEx list;
    list.FitLastColumn();
    list.columns = {{"a", 0, 180}, {"b", 0, 150}, {"c", 0, 100}, {"d", 0, 200}};
    list.m_nColumnCount = 4;
    list.m_cxClient = 1000;
    list.FitLastColumn();
    EXPECT_EQ(list.columns[3].width, 566);
    list.m_cxClient = 400;
    list.FitLastColumn();
    EXPECT_EQ(list.columns[3].width, 566);
}

TEST(CheckListCtrl, ToggleChecksOnlyTheUncheckedImage) {
    fwd::CCheckListCtrl list;
    for (unsigned state :
         {fwd::CCheckListCtrl::kUnchecked, fwd::CCheckListCtrl::kChecked, 0u, 0x3000u})
        list.SetState(list.InsertItem(list.GetItemCount(), "row"), state | 0x2);
    for (int row = 0; row < 4; ++row) list.ToggleCheck(row);
    EXPECT_TRUE(list.IsChecked(0));
    for (int row = 1; row < 4; ++row) {
        EXPECT_FALSE(list.IsChecked(row));
        EXPECT_EQ(list.GetState(row), fwd::CCheckListCtrl::kUnchecked | 0x2) << row;
    }
    EXPECT_EQ(list.CountChecked(), 1);
    EXPECT_TRUE(list.m_bChanged);
}

TEST(CheckListCtrl, FitLastColumnLeavesRoomForTheScrollBarWhenRowsDoNotFit) {
    fwd::CCheckListCtrl list;
    for (int i = 0; i < 8; ++i) list.InsertItem(i, "store");
    list.column_widths = {100, 50};
    list.m_nColumnCount = 2;
    list.m_cxClient = 300;
    list.row_height = 20;
    list.m_cyClient = 160;
    list.FitLastColumn();
    EXPECT_EQ(300 - 100 - list.column_widths[1], 4);
    list.m_cyClient = 159;
    list.FitLastColumn();
    EXPECT_EQ(300 - 100 - list.column_widths[1], 20);
}

TEST(DigitEdit, TakesDigitsAndControlCharacters) {
    for (int c : {int{'0'}, int{'9'}, int{'\b'}, 0x7F})
        EXPECT_TRUE(fwd::CDigitEdit::Accepts(c)) << c;
    for (int c : {int{'a'}, int{'Z'}, int{'-'}, int{' '}, int{'.'}, 0x100})
        EXPECT_FALSE(fwd::CDigitEdit::Accepts(c)) << c;
}

struct Recorder : fwd::ToolBarCustomDraw {
    std::vector<std::pair<Stage, int>> seen;
    int skip = 0;
    bool Notify(Stage stage, int command, bool, bool) override {
        seen.emplace_back(stage, command);
        return command != skip;
    }
};

TEST(ToolBarEx, TheHotButtonGoesWithinAQuarterSecondOfTheMouseLeaving) {
    win32::clock::use_manual({2026, 1, 1, 9, 0, 0, 4});
    fwd::CToolBarEx bar;
    bar.buttons = {{32771}, {0}, {32801, false}, {32773}};
    EXPECT_EQ(bar.OnMouseMove(1), std::vector<int>{});
    EXPECT_EQ(bar.hot(), -1);
    EXPECT_EQ(bar.OnMouseMove(2), std::vector<int>{});  // disabled
    EXPECT_EQ(bar.OnMouseMove(0), std::vector<int>{0});
    EXPECT_EQ(bar.OnMouseMove(3), (std::vector<int>{0, 3}));
    win32::clock::advance_ms(249);
    EXPECT_EQ(bar.OnTimer(false), std::vector<int>{});
    EXPECT_EQ(bar.hot(), 3);
    win32::clock::advance_ms(1);
    EXPECT_EQ(bar.OnTimer(true), std::vector<int>{});
    win32::clock::advance_ms(250);
    EXPECT_EQ(bar.OnTimer(false), std::vector<int>{3});
    EXPECT_EQ(bar.hot(), -1);
    EXPECT_FALSE(bar.timer_running());
    win32::clock::use_real();
}

TEST(ToolBarEx, PaintingIsToldToTheParentWhichMaySkipAButton) {
    Recorder parent;
    parent.skip = 32773;
    fwd::CToolBarEx bar(&parent);
    bar.buttons = {{32771}, {0}, {32773}};
    EXPECT_EQ(bar.Paint(), (std::vector<bool>{true, false, false}));
    using S = fwd::ToolBarCustomDraw;
    EXPECT_EQ(parent.seen, (std::vector<std::pair<S::Stage, int>>{{S::kPrePaint, 0},
                                                                  {S::kItemPrePaint, 32771},
                                                                  {S::kItemPostPaint, 32771},
                                                                  {S::kItemPrePaint, 32773},
                                                                  {S::kPostPaint, 0}}));
}

}  // namespace
