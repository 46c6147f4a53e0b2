#include "admin_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "forward_client_folder.h"

namespace {

using fwd::AdminServerEntry;
using fwd::CAdminSettings;

struct AdminSettingsTest : ::testing::Test {
    testing_support::ClientFolder folder;
    CAdminSettings settings;

    void SetRecent(const std::vector<std::string>& names) {
        settings.SetRecentServerCount(static_cast<std::int32_t>(names.size()));
        for (std::size_t n = 0; n < names.size(); ++n)
            settings.SetRecentServer(static_cast<std::int32_t>(n), names[n], 28000 + int(n));
    }
    std::vector<std::string> Recent() {
        std::vector<std::string> names;
        for (std::int32_t n = 0; n < 6; ++n) names.push_back(settings.GetRecentServer(n).name);
        return names;
    }
};

TEST_F(AdminSettingsTest, AConnectedServerMovesToTheFrontOfTheRecentList) {
    SetRecent({"north", "south", "east", "west"});
    settings.AddRecentServer("east", 1);
    EXPECT_EQ(Recent(), (std::vector<std::string>{"east", "north", "south", "west", "", ""}));
    EXPECT_EQ(settings.GetRecentServer(0).port, 1);
    EXPECT_EQ(settings.GetRecentServer(1).port, 28000);

    SetRecent({"north", "south", "east", "west"});
    settings.AddRecentServer("up", 2);
    EXPECT_EQ(Recent(), (std::vector<std::string>{"up", "north", "south", "east", "", ""}));

    // A list of size 0 stores nothing; a missing port reads as the default.
    SetRecent({});
    settings.AddRecentServer("down", 3);
    EXPECT_EQ(Recent(), (std::vector<std::string>{"up", "north", "south", "east", "", ""}));
    EXPECT_EQ(settings.GetRecentServer(5).port, 28882);
}

TEST_F(AdminSettingsTest, AShorterStartupListLeavesOnlyItsEntries) {
    for (std::int32_t n = 0; n < 3; ++n)
        settings.SetStartupServer(n, {"host" + std::to_string(n), 100 + n, "admin", "pa55"});
    settings.SetStartupServerCount(3);
    // What the options dialog's OK does with one row left.
    settings.SetStartupServer(0, {"only", 7, "u", "secret"});
    for (std::int32_t n = 1; settings.GetStartupServer(n).present(); ++n)
        settings.DeleteStartupServer(n);
    settings.SetStartupServerCount(1);

    EXPECT_EQ(settings.GetStartupServerCount(), 1);
    const AdminServerEntry only = settings.GetStartupServer(0);
    EXPECT_EQ(only.name, "only");
    EXPECT_EQ(only.port, 7);
    EXPECT_EQ(only.user, "u");
    EXPECT_EQ(only.password, "secret");
    for (std::int32_t n = 1; n < 3; ++n) {
        EXPECT_FALSE(settings.GetStartupServer(n).present());
        EXPECT_EQ(settings.GetDWord("Connect On Startup", "Server#" + std::to_string(n) + "Port"),
                  -1);
    }
    // The password is kept scrambled, in a hive only its owner reads.
    EXPECT_NE(settings.GetString("Connect On Startup", "Server#0Password"), "secret");
    struct stat info {};
    ASSERT_EQ(::stat(registry::hive_file(registry::Hive::CurrentUser).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(AdminSettingsTest, TimerValuesAndDefaults) {
    EXPECT_EQ(settings.GetRefreshInterval(), 15);
    EXPECT_EQ(settings.GetDWord("Timer Values", "Refresh Settings"), 15);
    EXPECT_EQ(settings.GetConnectionTimeout(), 30);
    settings.SetRefreshInterval(1);
    settings.SetConnectionTimeout(4);
    EXPECT_EQ(settings.GetRefreshInterval(), 30);
    EXPECT_EQ(settings.GetConnectionTimeout(), 30);
    settings.SetRefreshInterval(2);
    settings.SetConnectionTimeout(5);
    EXPECT_EQ(settings.GetRefreshInterval(), 2);
    EXPECT_EQ(settings.GetConnectionTimeout(), 5);

    settings.WriteMissingDefaults();
    EXPECT_EQ(settings.GetRecentServerCount(), 4);
    EXPECT_EQ(settings.GetStartupServerCount(), 0);
    settings.SetRecentServerCount(9);
    settings.WriteMissingDefaults();
    EXPECT_EQ(settings.GetRecentServerCount(), 9);
}

TEST_F(AdminSettingsTest, AMinimisedWindowsPlaceIsNotValid) {
    fwd::WindowRect rect;
    EXPECT_FALSE(settings.GetWindowPosition(rect));
    settings.SetWindowPosition({10, 20, 650, 500});
    ASSERT_TRUE(settings.GetWindowPosition(rect));
    EXPECT_EQ(rect.right, 650);
    EXPECT_EQ(rect.bottom, 500);
    settings.SetWindowPosition({-1, 20, 650, 500});
    EXPECT_FALSE(settings.GetWindowPosition(rect));
}

}  // namespace
