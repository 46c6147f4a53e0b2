// Focus movement through a page, the class tests, and what every run-time control hands to the
// page's accelerator object and the view.
#include "common/run_time_controls.h"

#include <gtest/gtest.h>

#include <memory>

namespace station {
namespace {

using ui::ModelWindow;

struct Page {
    ModelWindow root{"#32770"};
    std::vector<std::unique_ptr<ModelWindow>> owned;
    ModelWindow* Add(const std::string& cls, unsigned style = ui::kWsTabStop, ui::Rect r = {},
                     ModelWindow* parent = nullptr) {
        owned.push_back(std::make_unique<ModelWindow>(cls, style, r));
        (parent ? parent : &root)->children.push_back(owned.back().get());
        return owned.back().get();
    }
};

TEST(FocusOrder, StopsAreEnabledVisibleTabStopsAndOnlyTheCheckedRadio) {
    Page page;
    ModelWindow* edit = page.Add(kClassEdit);
    ModelWindow* radio1 = page.Add(kClassButton, ui::kWsTabStop | ui::kWsGroup | ui::kBsRadioBit);
    ModelWindow* radio2 = page.Add(kClassButton, ui::kWsTabStop | ui::kBsRadioBit);
    ModelWindow* radio3 = page.Add(kClassButton, ui::kWsTabStop | ui::kBsRadioBit);
    ModelWindow* progress = page.Add(kClassProgress);
    ModelWindow* label = page.Add(kClassStatic, 0);
    radio2->checked = true;
    edit->enabled = false;  // collected all the same, and left disabled
    CFocusOrder order;
    ASSERT_TRUE(order.CollectChildren(&page.root));
    EXPECT_FALSE(order.CollectChildren(nullptr));
    EXPECT_EQ(6, order.GetCount());
    EXPECT_FALSE(edit->IsEnabled());

    edit->enabled = true;
    EXPECT_EQ(radio2, order.Next());
    EXPECT_EQ(edit, order.Next());  // wraps past the unchecked radios, progress and label
    EXPECT_EQ(radio2, order.Previous());
    (void)progress, (void)label;

    // Arrows move among the group's radio buttons, passing a disabled one.
    radio3->enabled = false;
    EXPECT_EQ(nullptr, order.NextInGroup());  // nothing enabled after radio2 but non-radios
    radio3->enabled = true;
    EXPECT_EQ(radio3, order.NextInGroup());
    EXPECT_EQ(radio2, order.PreviousInGroup());
    EXPECT_EQ(radio1, order.PreviousInGroup());
    EXPECT_EQ(radio1, order.PreviousInGroup());  // the group's first stays

    for (auto& w : page.owned) w->enabled = false;
    EXPECT_EQ(nullptr, order.Next());
    EXPECT_EQ(nullptr, order.Previous());
    CFocusOrder empty;
    EXPECT_EQ(nullptr, empty.Next());
    EXPECT_EQ(nullptr, empty.GetCurrentWindow());
}

TEST(FocusOrder, SettingTheCurrentEntryFocusesOnlyThatWindow) {
    Page page;
    ModelWindow* a = page.Add(kClassEdit, ui::kWsTabStop, {10, 20, 50, 30});
    ModelWindow* combo = page.Add(kClassComboBox, ui::kWsTabStop, {10, 5, 50, 15});
    ModelWindow* comboEdit = page.Add(kClassEdit, ui::kWsTabStop, {}, combo);
    CFocusOrder order;
    order.CollectChildren(&page.root);
    ASSERT_EQ(3, order.GetCount());

    order.SetCurrentByIndex(order.GetCount());
    order.SetCurrentByIndex(-1);
    EXPECT_EQ(0, a->focusCount);
    order.SetCurrentByIndex(0);
    EXPECT_EQ(1, a->focusCount);
    // A combo box gives the focus to its edit part.
    order.SetCurrentByWindow(combo);
    EXPECT_EQ(1, order.CurrentIndex());
    EXPECT_EQ(1, comboEdit->focusCount);
    EXPECT_EQ(0, combo->focusCount);
    EXPECT_EQ(1, a->focusCount);
    EXPECT_EQ(comboEdit, order.TakeFocusFrom(combo));
    EXPECT_EQ(a, order.TakeFocusFrom(a));
    EXPECT_EQ(0, order.CurrentIndex());
    EXPECT_EQ(nullptr, order.TakeFocusFrom(nullptr));
    EXPECT_EQ(0, order.IndexOf(&page.root));

    order.SortByPosition();
    EXPECT_EQ(0, order.IndexOf(comboEdit));  // top first, then left
    EXPECT_EQ(1, order.IndexOf(combo));
    EXPECT_EQ(2, order.IndexOf(a));

    // A disabled combo box is no combo box: it keeps the focus itself.
    combo->enabled = false;
    EXPECT_FALSE(IsComboBox(combo));
    EXPECT_EQ(combo, order.TakeFocusFrom(combo));
    EXPECT_FALSE(IsRadioButton(nullptr));
    EXPECT_TRUE(IsWindowClass(a, "Edit"));
    EXPECT_FALSE(IsWindowClass(a, "edit"));
}

TEST(RunTimeControls, KeysAndCommandsGoToThePageFirstAndFocusIsReported) {
    CRunTimeControl edit(kClassEdit);
    // Without an accelerator object everything goes to the base.
    EXPECT_EQ(0, edit.Send(ui::kWmKeyDown, 'S', 0));
    edit.Send(ui::kWmCommand, 3001, 0);
    EXPECT_EQ(std::vector<ui::WParam>{3001}, edit.baseCommands);

    CPageAccelerators page;
    EXPECT_FALSE(page.TranslateFor(&edit, {ui::kWmKeyDown, 'S', 0}));  // no table
    std::vector<int> ran;
    page.AddAccelerator('S', 3002);
    page.SetHandler(3002, [&](ui::LParam) { ran.push_back(3002); });
    EXPECT_EQ(0, edit.Send(kMsgPageAccelerators, 0, reinterpret_cast<ui::LParam>(&page)));
    EXPECT_EQ(&page, edit.Behaviour().Accelerators());
    EXPECT_EQ(1, edit.Send(ui::kWmKeyDown, 'S', 0));
    EXPECT_EQ(std::vector<int>{3002}, ran);
    EXPECT_EQ(0, edit.Send(ui::kWmKeyDown, 'T', 0));
    edit.Send(ui::kWmCommand, 3001, 0);  // no handler: the base has it
    EXPECT_EQ((std::vector<ui::WParam>{3001, 3001}), edit.baseCommands);

    std::vector<ui::Window*> reported;
    EXPECT_FALSE(NotifyControlFocus(&edit));  // no view
    SetControlFocusTarget([&](unsigned message, ui::Window* control) {
        EXPECT_EQ(kMsgControlFocus, message);
        reported.push_back(control);
        return ui::LResult{1};
    });
    edit.SetFocus();
    EXPECT_EQ(std::vector<ui::Window*>{&edit}, reported);
    SetControlFocusTarget({});
}

}  // namespace
}  // namespace station
