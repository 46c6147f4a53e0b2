#include "common/owner_draw_list.h"

#include <gtest/gtest.h>

namespace {

using fwd::COwnerDrawListCtrl;

COwnerDrawListCtrl ThreeSharedColumns() {
    COwnerDrawListCtrl list;
    list.m_nWindowWidth = 300;
    list.AddColumn("Store Name", fwd::kLvcfmtLeft, -1);
    list.AddColumn("Merchant #", fwd::kLvcfmtLeft, -1);
    list.AddColumn("Store #", fwd::kLvcfmtCenter, -1);
    list.InsertItem(0, "Demonstration Store");
    list.SetItemText(0, 1, "123456789012");
    list.SetItemText(0, 2, "0001");
    return list;
}

TEST(OwnerDrawList, SharedWidthsEndAtEqualSharesLessFourForTheLast) {
    COwnerDrawListCtrl list;
    list.m_nWindowWidth = 300;
    list.AddColumn("a", fwd::kLvcfmtLeft, -1);
    EXPECT_EQ(list.GetColumnWidth(0), 296);
    list.AddColumn("b", fwd::kLvcfmtLeft, -1);
    EXPECT_EQ(list.GetColumnWidth(0), 150);
    EXPECT_EQ(list.GetColumnWidth(1), 146);
    list.AddColumn("c", fwd::kLvcfmtLeft, -1);
    EXPECT_EQ(list.GetColumnWidth(0), 100);
    EXPECT_EQ(list.GetColumnWidth(1), 100);
    EXPECT_EQ(list.GetColumnWidth(2), 96);
    list.AddColumn("fixed", fwd::kLvcfmtLeft, 38);
    EXPECT_EQ(list.GetColumnWidth(3), 38);
    EXPECT_EQ(list.GetColumnWidth(2), 96);
    EXPECT_EQ(list.GetColumnCount(), 4);
}

TEST(OwnerDrawList, TheLastColumnIsWidenedOnlyIntoRoomTheOthersLeave) {
    COwnerDrawListCtrl list;
    list.FitLastColumn();
    list.m_nWindowWidth = 300;
    list.AddColumn("Server", fwd::kLvcfmtLeft, 149);
    list.AddColumn("Port", fwd::kLvcfmtLeft, 92);
    list.FitLastColumn();
    EXPECT_EQ(list.GetColumnWidth(1), 147);
    list.m_nWindowWidth = 100;
    list.FitLastColumn();
    EXPECT_EQ(list.GetColumnWidth(1), 147);
}

TEST(OwnerDrawList, SelectedRowIsPlannedCellByCellInHighlightWithFocusOverTheRow) {
    COwnerDrawListCtrl list = ThreeSharedColumns();
    std::vector<fwd::RowPaintPlan> painted;
    list.painter = [&](const fwd::RowPaintPlan& plan) { painted.push_back(plan); };
    // The row is wider than its columns: nothing is planned right of the last.
    const fwd::DrawItemStruct item{
        fwd::kOdtListView, 1000, 0, fwd::kOdaDrawEntire, fwd::kOdsSelected | fwd::kOdsFocus,
        {10, 40, 500, 57}};
    EXPECT_EQ(list.OnDrawItem(1000, item), 1);
    ASSERT_EQ(painted.size(), 1u);
    const fwd::RowPaintPlan& plan = painted[0];
    EXPECT_EQ(plan.text, fwd::SysColor::HighlightText);
    EXPECT_EQ(plan.background, fwd::SysColor::Highlight);
    ASSERT_EQ(plan.cells.size(), 3u);
    const int lefts[] = {10, 110, 210}, rights[] = {110, 210, 306};
    const char* texts[] = {"Demonstration Store", "123456789012", "0001"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(plan.cells[i].x, lefts[i] + 2);
        EXPECT_EQ(plan.cells[i].y, 41);
        EXPECT_EQ(plan.cells[i].clip.left, lefts[i]);
        EXPECT_EQ(plan.cells[i].clip.right, rights[i]);
        EXPECT_EQ(plan.cells[i].clip.top, 40);
        EXPECT_EQ(plan.cells[i].clip.bottom, 57);
        EXPECT_EQ(plan.cells[i].text, texts[i]);
    }
    EXPECT_TRUE(plan.focusRect);
    EXPECT_EQ(plan.focus.left, 10);
    EXPECT_EQ(plan.focus.right, 500);
}

TEST(OwnerDrawList, PlainRowUsesWindowColoursWithoutFocus) {
    COwnerDrawListCtrl list = ThreeSharedColumns();
    const fwd::RowPaintPlan plan =
        list.PlanRow({fwd::kOdtListView, 1000, 0, fwd::kOdaSelect, 0, {0, 0, 300, 17}});
    EXPECT_EQ(plan.text, fwd::SysColor::WindowText);
    EXPECT_EQ(plan.background, fwd::SysColor::Window);
    EXPECT_FALSE(plan.focusRect);
}

TEST(OwnerDrawList, RequestsOfOtherControlsOrActionsDrawNothing) {
    struct Case {
        unsigned type, action;
        int result;
    };
    const Case cases[] = {
        {4, fwd::kOdaDrawEntire, 0}, {101, fwd::kOdaFocus, 0}, {fwd::kOdtListView, 8, 8}};
    for (const Case& c : cases) {
        COwnerDrawListCtrl list = ThreeSharedColumns();
        int paints = 0;
        list.painter = [&](const fwd::RowPaintPlan&) { ++paints; };
        EXPECT_EQ(
            list.OnDrawItem(1000, {c.type, 1000, 0, c.action, fwd::kOdsSelected, {0, 0, 300, 17}}),
            c.result);
        EXPECT_EQ(paints, 0) << c.type;
    }
}

}  // namespace
