#include "ui/property_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each page logs its own calls into a shared trace so order across pages shows.
struct Page : ui::CPropertyPage {
    Page(std::vector<std::string>& trace, std::string name, bool accept = true)
        : trace(trace), name(std::move(name)), accept(accept) {}
    void OnInitDialog() override { trace.push_back(name + ".init"); }
    void OnSetActive() override { trace.push_back(name + ".active"); }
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

}  // namespace
