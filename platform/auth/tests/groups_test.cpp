#include "auth/groups.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <unistd.h>

namespace {

TEST(GroupsTest, SystemDatabaseKnowsRootAndItsGroup) {
    auto name = auth::Groups().UserName(0);
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, "root");
    auto groups = auth::Groups().UserGroups("root");
    EXPECT_NE(std::find(groups.begin(), groups.end(), "root"), groups.end());
    auto local = auth::Groups().LocalGroups();
    EXPECT_NE(std::find(local.begin(), local.end(), "root"), local.end());
    EXPECT_TRUE(auth::Groups().UserGroups("no-such-user-here").empty());
}

TEST(GroupsTest, PeerCheckAdmitsOwnUserAndAllowedGroupOnly) {
    auth::FixedGroupDatabase fixed;
    fixed.AddUser(geteuid() + 1000, "clerk", {"Tills"});
    fixed.AddUser(geteuid() + 1001, "guest", {"users"});
    auth::SetGroupDatabase(&fixed);
    struct Case {
        uid_t peer;
        const char* allowed;
        bool admitted;
    } cases[] = {
        {geteuid(), "", true},
        {geteuid() + 1000, "", false},
        {geteuid() + 1000, "tills", true},
        {geteuid() + 1001, "Tills", false},
        {geteuid() + 1002, "Tills", false},
    };
    for (const auto& c : cases) EXPECT_EQ(auth::PeerAllowed(c.peer, c.allowed), c.admitted) << c.peer << " " << c.allowed;
    auth::SetGroupDatabase(nullptr);
}

TEST(GroupsTest, AdministratorsGroupIsASetting) {
    auth::FixedGroupDatabase fixed;
    fixed.AddUser(5001, "boss", {"administrators"});
    fixed.AddUser(5002, "ops", {"Operators"});
    auth::SetGroupDatabase(&fixed);
    unsetenv("ZOV_ADMIN_GROUP");
    EXPECT_TRUE(auth::IsAdministrator("boss"));
    EXPECT_FALSE(auth::IsAdministrator("ops"));
    setenv("ZOV_ADMIN_GROUP", "Operators", 1);
    EXPECT_FALSE(auth::IsAdministrator("boss"));
    EXPECT_TRUE(auth::IsAdministrator("ops"));
    unsetenv("ZOV_ADMIN_GROUP");
    auth::SetProcessAdministratorCheck([] { return false; });
    EXPECT_FALSE(auth::ProcessIsAdministrator());
    auth::SetProcessAdministratorCheck({});
    EXPECT_EQ(auth::ProcessIsAdministrator(), geteuid() == 0 || auth::IsAdministrator(fixed.UserName(geteuid()).value_or("")));
    auth::SetGroupDatabase(nullptr);
}

}  // namespace
