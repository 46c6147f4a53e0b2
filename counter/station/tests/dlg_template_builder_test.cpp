// Page windows described at run time: header by content height and layout, item styles by class.
#include <gtest/gtest.h>

#include "form/dlg_template_builder.h"

namespace station::testing {
namespace {

struct Page : DlgItemSource {
    int height = 0;
    std::function<void(CDlgTemplateBuilder&)> list;
    int BuildControlList(CDlgTemplateBuilder& b) override {
        if (list) list(b);
        return height;
    }
};

TEST(DialogTemplateBuilder, HeaderByContentHeightAndLayout) {
    struct Case {
        int height;
        bool small;
        int x, cy;
        bool scrolls;
    } cases[] = {
        {0, false, 18, 130, false},   {130, false, 18, 130, false}, {131, false, 18, 131, true},
        {0, true, 30, 135, false},    {135, true, 30, 140, false},  {136, true, 30, 141, true},
    };
    for (const Case& c : cases) {
        Page page;
        page.height = c.height;
        CDlgTemplateBuilder builder;
        std::vector<ui::DialogDescription> made;
        builder.BuildAndCreate(page, [&](const ui::DialogDescription& d) { made.push_back(d); },
                               c.small);
        ASSERT_EQ(1u, made.size());
        const ui::DialogDescription& d = made[0];
        EXPECT_EQ(0u, d.items.size());
        EXPECT_EQ(c.x, d.x) << c.height;
        EXPECT_EQ(18, d.y);
        EXPECT_EQ(250, d.cx);
        EXPECT_EQ(c.cy, d.cy) << c.height << c.small;
        EXPECT_EQ(c.scrolls, (d.style & (ui::kWsBorder | ui::kWsVScroll)) ==
                                 (ui::kWsBorder | ui::kWsVScroll))
            << c.height << c.small;
        EXPECT_EQ(ui::kWsChild | ui::kWsDisabled | ui::kDsSetFont,
                  d.style & ~(ui::kWsBorder | ui::kWsVScroll));
    }
}

TEST(DialogTemplateBuilder, ItemStylesByClass) {
    Page page;
    const std::string caption = "Amount";
    page.list = [&](CDlgTemplateBuilder& b) {
        b.AddItem().Set(ui::kClassStatic, 10, 0x1, ui::Rect{5, 7, 65, 19}, &caption);
        b.AddItem().Set(ui::kClassEdit, 11, 0, ui::Rect{70, 7, 150, 19}, nullptr);
        b.AddItem().Set(ui::kClassComboBox, 12, 0, ui::Rect{70, 25, 150, 37}, nullptr);
        b.AddItem().Set(ui::kClassButton, 13, 0x1, std::nullopt, nullptr);
    };
    CDlgTemplateBuilder builder;
    ui::DialogDescription d;
    builder.BuildAndCreate(page, [&](const ui::DialogDescription& made) { d = made; }, false);
    ASSERT_EQ(4u, d.items.size());
    const ui::DialogItem& label = d.items[0];
    EXPECT_EQ((ui::kWsChild | ui::kWsVisible | ui::kWsGroup | ui::kSsRight), label.style);
    EXPECT_EQ("Amount", label.text);
    EXPECT_EQ(60, label.cx);
    EXPECT_EQ(12, label.cy);
    EXPECT_EQ(ui::kWsExClientEdge, d.items[1].exStyle);
    EXPECT_EQ((ui::kWsChild | ui::kWsVisible | ui::kWsBorder | ui::kWsTabStop |
               ui::kEsAutoHScroll),
              d.items[1].style);
    EXPECT_EQ(120, d.items[2].cy);
    EXPECT_EQ(133, d.items[2].classAtom);
    const ui::DialogItem& button = d.items[3];
    EXPECT_EQ((std::vector<int>{0, 0, 10, 10}),
              (std::vector<int>{button.x, button.y, button.cx, button.cy}));
    EXPECT_EQ((0x1u | ui::kWsChild | ui::kWsVisible), button.style);
    EXPECT_EQ(13, button.id);
}

}  // namespace
}  // namespace station::testing
