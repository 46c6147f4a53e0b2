#include "auth/logon.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using auth::LogonStatus;

TEST(LogonTest, PamRefusesUnknownUsersAndWrongPasswords) {
    auth::PamAuthenticator pam;
    EXPECT_EQ(pam.LogOn("no-such-user-here", "secret").status, LogonStatus::kRefused);
    if (::geteuid() == 0) {
        EXPECT_EQ(pam.LogOn("root", "surely-not-roots-password").status, LogonStatus::kRefused);
    }
    EXPECT_EQ(auth::PamServiceName(), "tessaro");
}

TEST(LogonTest, ATestsAuthenticatorTakesOverUntilReset) {
    auth::FixedAuthenticator fixed;
    fixed.AddUser("clerk", "pw", {"Tills", "Front"});
    auth::SetAuthenticator(&fixed);
    const auto ok = auth::Authentication().LogOn("clerk", "pw");
    EXPECT_EQ(ok.status, LogonStatus::kLoggedOn);
    EXPECT_EQ(ok.groups, (std::vector<std::string>{"Tills", "Front"}));
    EXPECT_EQ(auth::Authentication().LogOn("clerk", "PW").status, LogonStatus::kRefused);
    fixed.SetPrivilegeNotHeld(true);
    EXPECT_EQ(auth::Authentication().LogOn("clerk", "pw").status, LogonStatus::kPrivilegeNotHeld);
    auth::SetAuthenticator(nullptr);
    EXPECT_EQ(auth::Authentication().LogOn("clerk", "pw").status, LogonStatus::kRefused);
}

#ifdef ZOV_AUTH_FILE_BUILD
TEST(LogonTest, TestBuildReadsAccountsFromTheFileTheEnvironmentNames) {
    char path[] = "/tmp/auth-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::ofstream(path) << "admin:s3cret:Administrators,Tills\r\nclerk:pw:\nbroken line\n";
    ::setenv("ZOV_AUTH_FILE", path, 1);
    const auto admin = auth::Authentication().LogOn("admin", "s3cret");
    EXPECT_EQ(admin.status, LogonStatus::kLoggedOn);
    EXPECT_EQ(admin.groups, (std::vector<std::string>{"Administrators", "Tills"}));
    const auto clerk = auth::Authentication().LogOn("clerk", "pw");
    EXPECT_EQ(clerk.status, LogonStatus::kLoggedOn);
    EXPECT_TRUE(clerk.groups.empty());
    EXPECT_EQ(auth::Authentication().LogOn("admin", "s3cre").status, LogonStatus::kRefused);
    EXPECT_EQ(auth::Authentication().LogOn("broken line", "").status, LogonStatus::kRefused);
    ::unsetenv("ZOV_AUTH_FILE");
    std::remove(path);
}
#endif

}  // namespace
