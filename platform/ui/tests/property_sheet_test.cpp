#include "ui/property_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/message_box.h"

namespace {

// Each page logs its own calls into a shared trace so order across pages shows.
struct Page : ui::CPropertyPage {
    Page(std::vector<std::string>& trace, std::string name, bool accept = true)
        : trace(trace), name(std::move(name)), accept(accept) {}
    void OnInitDialog() override { trace.push_back(name + ".init"); }
    bool OnSetActive() override {
        trace.push_back(name + ".active");
        return CPropertyPage::OnSetActive();
    }
    bool OnOK() override {
        trace.push_back(name + ".ok");
        return accept;
    }
    std::vector<std::string>& trace;
    std::string name;
    bool accept;
};

using Trace = std::vector<std::string>;

TEST(PropertySheet, PagesOpenOnceOnDemandAndOnlyOpenedPagesApply) {
    Trace trace;
    Page a(trace, "a"), b(trace, "b"), c(trace, "c");
    ui::CPropertySheet sheet;
    for (Page* p : {&a, &b, &c}) sheet.AddPage(p);
    EXPECT_EQ(sheet.GetActiveIndex(), -1);
    EXPECT_EQ(trace, Trace{});

    sheet.SetActivePage(2);
    sheet.SetActivePage(0);
    sheet.SetActivePage(2);  // a second visit does not initialise again, but is told
    EXPECT_EQ(trace, (Trace{"c.init", "c.active", "a.init", "a.active", "c.active"}));
    EXPECT_FALSE(b.WasOpened());

    trace.clear();
    c.SetModified();
    EXPECT_TRUE(sheet.OnOK());
    EXPECT_EQ(trace, (Trace{"a.ok", "c.ok"}));
    EXPECT_FALSE(c.IsModified());

    // The changed-only rule: of the opened pages, only the modified one applies.
    trace.clear();
    sheet.SetApplyModifiedOnly();
    a.SetModified();
    EXPECT_TRUE(sheet.OnOK());
    EXPECT_EQ(trace, (Trace{"a.ok"}));
}

TEST(PropertySheet, RefusingPageKeepsSheetOpenOnIt) {
    Trace trace;
    Page a(trace, "a"), b(trace, "b", false), c(trace, "c");
    ui::CPropertySheet sheet;
    for (Page* p : {&a, &b, &c}) sheet.AddPage(p);
    for (int i : {0, 1, 2}) sheet.SetActivePage(i);
    b.SetModified();
    c.SetModified();
    trace.clear();

    EXPECT_FALSE(sheet.Apply());
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    // Pages after the refusing one are not written, and its changes stay pending.
    EXPECT_EQ(trace, (Trace{"a.ok", "b.ok"}));
    EXPECT_TRUE(b.IsModified());
    EXPECT_TRUE(c.IsModified());

    b.accept = true;
    trace.clear();
    EXPECT_TRUE(sheet.OnOK());
    EXPECT_EQ(trace, (Trace{"a.ok", "b.ok", "c.ok"}));
}

TEST(PropertySheet, OkWithNoPageOpenedWritesNothing) {
    Trace trace;
    Page a(trace, "a", false);
    ui::CPropertySheet sheet;
    sheet.AddPage(&a);
    EXPECT_TRUE(sheet.OnOK());
    EXPECT_EQ(trace, Trace{});
}

// A page with one number: activation shows it, leaving reads it back.
struct NumberPage : ui::CPropertyPage {
    void DoDataExchange(ui::CDataExchange& dx) override {
        ui::DDX_Text(dx, 10, value);
        ui::DDV_MinMaxInt(dx, value, 0, 99);
    }
    bool OnSetActive() override {
        ++activations;
        if (!finish.empty()) Sheet()->SetFinishText(finish);
        return CPropertyPage::OnSetActive();
    }
    int value = 0, activations = 0;
    std::string finish;
};

TEST(PropertySheet, LeavingReadsThePageAndARefusedValueKeepsIt) {
    win32::set_message_box_handler([](const win32::MessageBoxRequest&) { return win32::kIdOk; });
    NumberPage a, b;
    a.value = 7;
    ui::CPropertySheet sheet;
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    ASSERT_TRUE(sheet.SetActivePage(0));
    EXPECT_EQ(a.Controls()[10].text, "7");
    a.Controls()[10].text = "100";
    EXPECT_FALSE(sheet.SetActivePage(1));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(a.FocusControl(), 10);
    a.Controls()[10].text = "12";
    EXPECT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ(a.value, 12);
    // OK leaves the shown page first.
    b.Controls()[10].text = "x";
    EXPECT_FALSE(sheet.OnOK());
    b.Controls()[10].text = "3";
    EXPECT_TRUE(sheet.OnOK());
    EXPECT_EQ(b.value, 3);
    win32::set_message_box_handler({});
}

TEST(PropertySheet, WizardStepsAndOnlyThePageShownKeepsTheFinishText) {
    NumberPage a, b;
    b.finish = "Finish";
    ui::CPropertySheet sheet("Setup");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.SetWizardMode();
    ASSERT_TRUE(sheet.SetActivePage(0));
    EXPECT_FALSE(sheet.Back());
    EXPECT_EQ(sheet.FinishText(), "");
    EXPECT_TRUE(sheet.Next());
    EXPECT_EQ(sheet.FinishText(), "Finish");
    EXPECT_FALSE(sheet.Next());
    EXPECT_TRUE(sheet.Back());
    EXPECT_EQ(sheet.FinishText(), "");
    EXPECT_EQ(a.activations, 2);
}

}  // namespace
