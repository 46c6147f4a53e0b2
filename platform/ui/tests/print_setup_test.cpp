// The print dialog's checks and the pages a job prints; the preview's paging and scaling.
#include <gtest/gtest.h>

#include "ui/print_setup.h"

namespace {

TEST(PrintSetup, RangeAndCopiesDecideThePages) {
    struct Case {
        bool all;
        int from, to, copies;
        std::vector<int> pages;
        bool refused;
    };
    const Case cases[] = {
        {true, 0, 0, 1, {1, 2, 3}, false},
        {false, 2, 3, 2, {2, 3, 2, 3}, false},
        {false, 3, 3, 1, {3}, false},
        {false, 3, 2, 1, {}, true},   // reversed
        {false, 0, 2, 1, {}, true},   // below the limits
        {false, 2, 4, 1, {}, true},   // above them
        {true, 0, 0, 0, {}, true},    // no copies
        {true, 0, 0, 1000, {}, true},
    };
    for (const auto& c : cases) {
        ui::PrintSetup setup;
        setup.max_page = 3;
        setup.all_pages = c.all;
        setup.from_page = c.from;
        setup.to_page = c.to;
        setup.copies = c.copies;
        EXPECT_EQ(ui::CheckPrintSetup(setup).empty(), !c.refused) << c.from << "-" << c.to;
        EXPECT_EQ(ui::PrintedPages(setup), c.pages) << c.from << "-" << c.to;
    }
}

TEST(PrintPreview, PagesThroughAndScalesTheSheetToTheView) {
    const printer::DrawnPage first{{{0, 0, 600, 10}, printer::TextAlign::kCentre, "RECEIPT"}};
    const printer::DrawnPage second{{{300, 400, 600, 410}, printer::TextAlign::kRight, "1.00"}};
    ui::PrintPreview preview({first, second}, {0, 0, 600, 800});
    EXPECT_EQ(preview.PageText(), "Page 1 of 2");
    EXPECT_FALSE(preview.CanPrevious());
    // The view is wider than the page's proportions: the height decides, half size.
    const ui::Drawing page1 = preview.PageDrawing({10, 20, 1000, 420});
    ASSERT_EQ(page1.size(), 2u);
    EXPECT_EQ(page1[0], ui::Rectangle({10, 20, 310, 420}, ui::kWhite));
    EXPECT_EQ(page1[1], ui::Text("RECEIPT", {10, 20, 310, 25}, 1));
    preview.Next();
    preview.Next();
    EXPECT_EQ(preview.PageText(), "Page 2 of 2");
    EXPECT_EQ(preview.PageDrawing({0, 0, 300, 400})[1], ui::Text("1.00", {150, 200, 300, 205}, 2));
    preview.Previous();
    EXPECT_EQ(preview.Current(), 1);

    ui::PrintPreview empty({}, {0, 0, 600, 800});
    EXPECT_EQ(empty.PageText(), "Page 0 of 0");
    EXPECT_EQ(empty.PageDrawing({0, 0, 300, 400}).size(), 1u);
}

}  // namespace
