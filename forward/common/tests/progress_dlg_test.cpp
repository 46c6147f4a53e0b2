#include "common/progress_dlg.h"

#include <gtest/gtest.h>

#include "win32/string_table.h"

namespace {

struct CountingDlg : fwd::CProgressDlg {
    using fwd::CProgressDlg::CProgressDlg;
    ~CountingDlg() override { DestroyWindow(); }
    bool CreateWindow() override { return canCreate; }
    void Pump() override { ++pumps; }
    bool canCreate = true;
    int pumps = 0;
};

TEST(ProgressDlg, StepsFromTheLowerEndReturningThePositionBefore) {
    win32::register_string_table("teller", {{104, "Logout in progress..."}});
    ui::ModelWindow owner("Frame");
    CountingDlg dlg(0, "teller");
    dlg.SetRange(0, 3);
    EXPECT_EQ(dlg.SetStep(1), 10);
    ASSERT_EQ(dlg.Create(&owner), 1);
    EXPECT_EQ(dlg.Caption(), "Logout in progress...");
    EXPECT_FALSE(owner.IsEnabled());
    EXPECT_EQ(dlg.StepIt(), 0);
    EXPECT_EQ(dlg.StepIt(), 1);
    EXPECT_EQ(dlg.StepIt(), 2);
    EXPECT_EQ(dlg.Position(), 3);
    EXPECT_EQ(dlg.pumps, 3);
    dlg.DestroyWindow();
    EXPECT_TRUE(owner.IsEnabled());
}

TEST(ProgressDlg, AnOwnerAlreadyDisabledStaysSoAndAFailedCreateLeavesItAsItWas) {
    ui::ModelWindow owner("Frame");
    owner.enabled = false;
    {
        CountingDlg dlg;
        ASSERT_EQ(dlg.Create(&owner), 1);
    }
    EXPECT_FALSE(owner.IsEnabled());
    owner.enabled = true;
    CountingDlg failing;
    failing.canCreate = false;
    EXPECT_EQ(failing.Create(&owner), 0);
    EXPECT_TRUE(owner.IsEnabled());
    EXPECT_EQ(failing.StepIt(), 0);  // stepping a window that is not there does nothing
    EXPECT_EQ(failing.pumps, 0);
}

TEST(ProgressDlg, RangeEndsAreCutTo16Bits) {
    ui::ModelWindow owner("Frame");
    CountingDlg dlg;
    dlg.SetRange(2, 65536 + 40);
    dlg.Create(&owner);
    EXPECT_EQ(dlg.RangeLower(), 2);
    EXPECT_EQ(dlg.RangeUpper(), 40);
    EXPECT_EQ(dlg.Position(), 2);
}

}  // namespace
