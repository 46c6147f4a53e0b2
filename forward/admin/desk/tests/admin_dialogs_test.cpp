#include "admin_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forward_client_folder.h"
#include "win32/message_box.h"

namespace {

using fwd::CAdminSettings;
using fwd::ConnectValues;

struct AdminDialogsTest : ::testing::Test {
    testing_support::ClientFolder folder;
    CAdminSettings settings;
    std::vector<std::string> boxes;
    win32::MessageBoxHandler previous;

    void SetUp() override {
        previous = win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return win32::kIdOk;
        });
        settings.WriteMissingDefaults();
    }
    void TearDown() override { win32::set_message_box_handler(previous); }
};

TEST_F(AdminDialogsTest, TheConnectDialogTakesARecentEntrysPortAndEnablesOk) {
    settings.SetRecentServer(0, "north", 28001);
    settings.SetRecentServer(1, "south", 28002);
    fwd::CConnectDlg dlg(settings, {"south", 28882, "", ""});
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.recent.size(), 2u);
    EXPECT_EQ(dlg.selection, 1);
    EXPECT_EQ(dlg.port_text, "28002");
    EXPECT_TRUE(dlg.ok_enabled);

    // A typed name keeps the port box.
    dlg.port_text = "1234";
    dlg.OnSelChange(-1);
    EXPECT_FALSE(dlg.ok_enabled);
    dlg.OnEditChange("elsewhere");
    EXPECT_TRUE(dlg.ok_enabled);
    EXPECT_EQ(dlg.port_text, "1234");
    dlg.OnEditChange("");
    EXPECT_FALSE(dlg.ok_enabled);

    EXPECT_FALSE(dlg.OnOK("elsewhere", "65536", "admin", "pw"));
    EXPECT_EQ(boxes, std::vector<std::string>{"Please enter an integer between 0 and 65535."});
    EXPECT_EQ(settings.GetRecentServer(0).name, "north");
    ASSERT_TRUE(dlg.OnOK("elsewhere", "1234", "admin", "pw"));
    EXPECT_EQ(dlg.values.port, 1234);
    EXPECT_EQ(dlg.values.user, "admin");
    EXPECT_EQ(settings.GetRecentServer(0).name, "elsewhere");
    EXPECT_EQ(settings.GetRecentServer(0).port, 1234);
}

TEST_F(AdminDialogsTest, AnEmptyRecentListOffersNothing) {
    settings.SetRecentServerCount(0);
    settings.SetRecentServer(0, "north", 28001);
    fwd::CConnectDlg dlg(settings);
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.recent.empty());
    EXPECT_EQ(dlg.port_text, "28882");
    EXPECT_FALSE(dlg.ok_enabled);
}

TEST_F(AdminDialogsTest, OptionsListsStartupServersUpToAnEmptyName) {
    settings.SetStartupServerCount(3);
    settings.SetStartupServer(0, {"north", 28001, "admin", "pw"});
    settings.SetStartupServer(2, {"east", 28003, "", ""});
    fwd::COptionsDlg dlg(settings, [](ConnectValues&) { return false; });
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.list.GetItemCount(), 1);
    EXPECT_EQ(dlg.list.GetItemText(0, 1), "28001");
    EXPECT_EQ(dlg.entries.at(0).password, "pw");
    EXPECT_EQ(dlg.refresh_text, "15");
    EXPECT_EQ(dlg.timeout_text, "30");
    EXPECT_EQ(dlg.recent_text, "4");
}

TEST_F(AdminDialogsTest, OptionsAddsNoSecondRowOfANameInAnyCase) {
    std::vector<ConnectValues> answers = {
        {"north", 1, "", ""}, {"North", 2, "", ""}, {"up", 3, "", ""}};
    fwd::COptionsDlg dlg(settings, [&](ConnectValues& v) {
        v = answers.front();
        answers.erase(answers.begin());
        return true;
    });
    dlg.OnInitDialog();
    for (int i = 0; i < 3; ++i) dlg.OnAdd();
    ASSERT_EQ(dlg.list.GetItemCount(), 2);
    EXPECT_EQ(dlg.list.GetItemText(0, 0), "north");
    EXPECT_EQ(dlg.list.GetItemText(1, 0), "up");
}

TEST_F(AdminDialogsTest, OptionsDeleteAndConfigureNeedASelection) {
    fwd::COptionsDlg dlg(settings, [](ConnectValues& v) {
        v.server = "renamed";
        v.port = 9;
        return true;
    });
    dlg.OnInitDialog();
    dlg.AddRow("north", {});
    dlg.AddRow("south", {});
    dlg.OnDelete();
    dlg.OnConfigure();
    EXPECT_EQ(boxes, (std::vector<std::string>{"No servers selected to remove.",
                                               "No servers selected to configure."}));
    dlg.list.SetItemSelected(1, true);
    dlg.OnConfigure();
    EXPECT_EQ(dlg.list.GetItemText(1, 0), "renamed");
    EXPECT_EQ(dlg.list.GetItemText(1, 1), "9");
    dlg.OnDelete();
    ASSERT_EQ(dlg.list.GetItemCount(), 1);
    EXPECT_EQ(dlg.entries.size(), 1u);
}

TEST_F(AdminDialogsTest, OptionsOkWritesTheListAndRefusesValuesOutOfRange) {
    settings.SetStartupServerCount(3);
    for (int n = 0; n < 3; ++n)
        settings.SetStartupServer(n, {"s" + std::to_string(n), 28882, "", ""});
    fwd::COptionsDlg dlg(settings, [](ConnectValues&) { return false; });
    dlg.OnInitDialog();
    dlg.list.SetItemSelected(1, true);
    dlg.list.SetItemSelected(2, true);
    dlg.OnDelete();

    const std::vector<std::vector<std::string>> refused = {{"21", "15", "30"},
                                                           {"4", "3", "30"},
                                                           {"4", "15", "9"},
                                                           {"4", "15", "121"},
                                                           {"x", "15", "30"}};
    for (const auto& boxes_text : refused) {
        EXPECT_FALSE(dlg.OnOK(boxes_text[0], boxes_text[1], boxes_text[2]))
            << boxes_text[0] << boxes_text[1];
        EXPECT_EQ(settings.GetStartupServerCount(), 3);
    }
    ASSERT_TRUE(dlg.OnOK("0", "5", "120"));
    EXPECT_EQ(settings.GetStartupServerCount(), 1);
    EXPECT_EQ(settings.GetStartupServer(0).name, "s0");
    EXPECT_FALSE(settings.GetStartupServer(1).present());
    EXPECT_FALSE(settings.GetStartupServer(2).present());
    EXPECT_EQ(settings.GetRecentServerCount(), 0);
    EXPECT_EQ(settings.GetRefreshInterval(), 5);
    EXPECT_EQ(settings.GetConnectionTimeout(), 120);
}

}  // namespace
