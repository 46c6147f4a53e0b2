#include "common/store_logon_settings.h"

#include <gtest/gtest.h>

#include "common/frame.h"
#include "forward_client_folder.h"
#include "registry/registry.h"

namespace {

using fwd::CStoreLogonSettings;
using registry::Hive;

const std::string kWeb = "SOFTWARE\\Tessaro\\Store Information\\Web";

struct LogonSettings : ::testing::Test {
    testing_support::ClientFolder folder;
};

TEST_F(LogonSettings, SaveWritesFourValuesTheWayLoadReadsThem) {
    CStoreLogonSettings s;
    EXPECT_EQ(0, s.Load("Web"));  // nothing stored yet: the save still goes under that name
    s.SetUsername("web");
    s.SetPassword("pw");
    s.SetSessionId(77);
    s.SetAutomaticLogon(true);
    ASSERT_EQ(1, s.Save());
    EXPECT_EQ("web", registry::read_string(Hive::LocalMachine, kWeb, "Username").value_or(""));
    EXPECT_EQ("TRUE",
              registry::read_string(Hive::LocalMachine, kWeb, "AutomaticLogon").value_or(""));
    EXPECT_EQ(77, registry::read_integer(Hive::LocalMachine, kWeb, "SessionId"));
    // The password is kept scrambled with its NUL, not as the text.
    const auto stored = registry::read_value(Hive::LocalMachine, kWeb, "Password", 100);
    ASSERT_TRUE(stored);
    EXPECT_EQ(3u, stored->bytes.size());
    EXPECT_NE('p', stored->bytes[0]);
    const auto plain = fwd::UnscrambleBuffer(stored->bytes);
    EXPECT_EQ("pw", std::string(plain.begin(), plain.end() - 1));

    CStoreLogonSettings back;
    ASSERT_EQ(1, back.Load("Web"));
    EXPECT_EQ("web", back.GetUsername());
    EXPECT_EQ("pw", back.GetPassword());
    EXPECT_EQ(77, back.GetSessionId());
    EXPECT_TRUE(back.GetAutomaticLogon());
}

TEST_F(LogonSettings, WithoutAUserNameNothingElseIsRead) {
    CStoreLogonSettings s;
    s.SetUsername("web");
    s.SetPassword("pw");
    s.SetSessionId(5);
    s.SetAutomaticLogon(true);
    s.Load("Web");
    s.Save();
    registry::write_string(Hive::LocalMachine, kWeb, "Username", "");
    CStoreLogonSettings fresh;
    EXPECT_EQ(0, fresh.Load("Web"));
    EXPECT_EQ("", fresh.GetPassword());
    EXPECT_EQ(-1, fresh.GetSessionId());
    EXPECT_FALSE(fresh.GetAutomaticLogon());
    // Only exactly "TRUE" turns the automatic logon on.
    registry::write_string(Hive::LocalMachine, kWeb, "Username", "web");
    registry::write_string(Hive::LocalMachine, kWeb, "AutomaticLogon", "true");
    ASSERT_EQ(1, fresh.Load("Web"));
    EXPECT_FALSE(fresh.GetAutomaticLogon());
}

}  // namespace
