#include "intake/session_table.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>

#include "auth/logon.h"
#include "registry/registry.h"
#include "win32/clock.h"

namespace {

namespace fs = std::filesystem;
using fwd::CTransactionMessage;

struct Group {
    const char* name;
    const char* stores;
    std::int32_t rights;
    std::int32_t amount = 1000;
    std::int32_t amount_enabled = 1;
    std::int32_t timeout = 60;
    std::int32_t timeout_enabled = 0;
    std::int32_t returns = 1000;
    std::int32_t returns_enabled = 1;
};

struct SessionTable : ::testing::Test {
    fs::path dir;
    fwd::CServerConfiguration config;
    fwd::CSessionTable table;
    auth::FixedAuthenticator users;
    const std::string here = "10.0.0.1";

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tessaro-sessions-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        registry::set_root((dir / "hives").string());
        auth::SetAuthenticator(&users);
        win32::clock::use_manual({2026, 12, 30, 12, 0, 0, 3});
        users.AddUser("clerk", "pw", {"tills"});
        users.AddUser("chief", "pw", {"tills", "Managers"});
        users.AddUser("root", "pw", {"administrators"});
        users.AddUser("nostore", "pw", {"Admins"});
    }
    void TearDown() override {
        win32::clock::use_real();
        auth::SetAuthenticator(nullptr);
        registry::set_root({});
        fs::remove_all(dir);
    }
    void AddGroups(std::initializer_list<Group> groups) {
        for (const Group& g : groups) {
            const long i = config.AddGroup();
            config.SetGroupText(i, "GroupName", g.name);
            config.SetGroupText(i, "GroupStores", g.stores);
            config.SetGroupNumber(i, "Supported Transactions", g.rights);
            config.SetGroupNumber(i, "Amount Limit", g.amount);
            config.SetGroupNumber(i, "Amount Limit Enabled", g.amount_enabled);
            config.SetGroupNumber(i, "Timeout Limit", g.timeout);
            config.SetGroupNumber(i, "Timeout Limit Enabled", g.timeout_enabled);
            config.SetGroupNumber(i, "Return Amount Limit", g.returns);
            config.SetGroupNumber(i, "Return Amount Limit Enabled", g.returns_enabled);
        }
        table.ReloadGroups(config);
    }
    std::int32_t Begin(const char* user, const char* password, std::int32_t* id = nullptr) {
        CTransactionMessage m;
        m.SetSessionUsername(user);
        m.SetSessionPassword(password);
        const std::int32_t status = table.BeginSession(m, here);
        if (id) *id = m.GetSessionId();
        return status;
    }
    // Merchant "M0"/"0000" is store 0, "M3" store 3, "M12" store 12; anything else none.
    std::int32_t Request(std::int32_t id, std::int32_t code, const char* cents = "100",
                         const char* merchant = "M0", const std::string& from = "10.0.0.1") {
        CTransactionMessage m;
        m.SetSessionId(id);
        m.SetTransactionCode(code);
        m.SetMerchantNumber(merchant);
        m.SetStoreNumber("0000");
        m.SetPurchaseAmount(cents);
        return table.CheckRequest(m, from, [](std::string_view merchant, std::string_view) {
            if (merchant == "M0") return 0L;
            if (merchant == "M3") return 3L;
            if (merchant == "M12") return 12L;
            return -1L;
        });
    }
};

TEST_F(SessionTable, BeginCheckAndEndAnswerTheirStatuses) {
    AddGroups({{"Tills", "0:", 0x3FF}});
    users.AddUser("third", "pw", {});
    EXPECT_EQ(Begin("clerk", "wrong"), fwd::kSessionBadLogon);
    EXPECT_EQ(table.SessionCount(), 0u);
    std::int32_t id = -1;
    ASSERT_EQ(Begin("clerk", "pw", &id), 0);
    EXPECT_GE(id, 0);
    EXPECT_LE(id, 32767);
    EXPECT_EQ(Request(id, 20, "100", "M0", "10.0.0.2"), fwd::kSessionOtherAddress);
    EXPECT_TRUE(table.HasSession(id));
    EXPECT_EQ(Request((id + 1) % 32768, 20), fwd::kSessionInvalidId);
    EXPECT_EQ(Request(id, 20, "100", "M9"), fwd::kSessionNoStore);
    EXPECT_EQ(Request(id, 20, "100", "M3"), fwd::kSessionAccessDenied);
    // A code outside the rights table needs neither a store nor a session.
    EXPECT_EQ(Request(-5, 99, "100", "M9"), 0);
    CTransactionMessage end;
    end.SetSessionId(id);
    EXPECT_EQ(table.EndSession(end, here), 0);
    EXPECT_EQ(Request(id, 20), fwd::kSessionInvalidId);
    users.SetPrivilegeNotHeld(true);
    EXPECT_EQ(Begin("clerk", "pw"), fwd::kSessionNoPrivilege);
}

TEST_F(SessionTable, LimitsApplyOnlyWhenEnabled) {
    AddGroups({{"Tills", "0:3:", 0x3FF, 100, 1, 60, 0, 50, 1},
               {"Managers", "3:", 0x3FF, 100, 0, 60, 0, 50, 0},
               {"Solo", "12:", 0x3FF, 100, 0, 60, 0, 50, 0}});
    users.AddUser("solo", "pw", {"Solo"});
    std::int32_t clerk = -1, chief = -1, solo = -1;
    ASSERT_EQ(Begin("clerk", "pw", &clerk), 0);
    ASSERT_EQ(Begin("chief", "pw", &chief), 0);
    ASSERT_EQ(Begin("solo", "pw", &solo), 0);
    struct Case {
        std::int32_t session;
        std::int32_t code;
        const char* cents;
        const char* merchant;
        std::int32_t status;
    } cases[] = {
        {clerk, 20, "10000", "M0", 0},
        {clerk, 20, "10001", "M0", fwd::kSessionAmountTooHigh},
        {clerk, 10, "10001", "M0", fwd::kSessionAmountTooHigh},
        {clerk, 26, "5000", "M0", 0},
        {clerk, 26, "5001", "M0", fwd::kSessionReturnTooHigh},
        {clerk, 86, "99999999", "M0", 0},
        // A second group that leaves its limits off lifts them for its store.
        {chief, 20, "10001", "M3", 0},
        {chief, 26, "5001", "M3", 0},
        {chief, 20, "10001", "M0", fwd::kSessionAmountTooHigh},
        {solo, 20, "10001", "M12", 0},
        {solo, 26, "5001", "M12", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Request(c.session, c.code, c.cents, c.merchant), c.status)
            << c.code << " " << c.cents << " " << c.merchant;
}

TEST_F(SessionTable, RightsAreTheUnionOfTheUsersGroups) {
    AddGroups({{"Tills", "0:", 1 << 2, 100}, {"managers", "0:3:12:3:", 1 << 5, 300}});
    std::int32_t chief = -1;
    ASSERT_EQ(Begin("chief", "pw", &chief), 0);
    EXPECT_EQ(Request(chief, 20, "30000"), 0);  // purchase from one group, limit of the other
    EXPECT_EQ(Request(chief, 26, "100"), 0);    // return from the other
    EXPECT_EQ(Request(chief, 26, "100", "M12"), 0);
    EXPECT_EQ(Request(chief, 20, "100", "M12"), fwd::kSessionAccessDenied);
    EXPECT_EQ(fwd::ParseGroupStores("3:3:12"), (std::vector<long>{3, 12}));
    EXPECT_EQ(fwd::ParseGroupStores("::7:"), (std::vector<long>{7}));
}

TEST_F(SessionTable, AnEnabledTimeoutEndsAnIdleSession) {
    AddGroups({{"Tills", "0:", 0x3FF, 1000, 1, 5, 1}});
    std::int32_t id = -1;
    ASSERT_EQ(Begin("clerk", "pw", &id), 0);
    win32::clock::advance_ms((4 * 60 + 59) * 1000);
    EXPECT_EQ(Request(id, 20), 0);
    win32::clock::advance_ms(5 * 60 * 1000);
    EXPECT_EQ(Request(id, 20), fwd::kSessionTimedOut);
    EXPECT_FALSE(table.HasSession(id));
}

TEST_F(SessionTable, ADisabledTimeoutNeverExpires) {
    AddGroups({{"Tills", "0:", 0x3FF, 1000, 1, 5, 0}});
    std::int32_t id = -1;
    ASSERT_EQ(Begin("clerk", "pw", &id), 0);
    win32::clock::advance_ms(24 * 3600 * 1000);
    EXPECT_EQ(Request(id, 20), 0);
}

TEST_F(SessionTable, ReloadedGroupsReachNewSessionsOnly) {
    AddGroups({{"Tills", "0:", 1 << 2}});
    std::int32_t before = -1;
    ASSERT_EQ(Begin("clerk", "pw", &before), 0);
    config.SetGroupText(0, "GroupStores", "0:3:");
    table.ReloadGroups(config);
    std::int32_t after = -1;
    ASSERT_EQ(Begin("clerk", "pw", &after), 0);
    EXPECT_EQ(Request(before, 20, "100", "M3"), fwd::kSessionAccessDenied);
    EXPECT_EQ(Request(after, 20, "100", "M3"), 0);
    // An invalid group gives nothing.
    config.SetGroupNumber(0, "ValidGroup", 0);
    table.ReloadGroups(config);
    std::int32_t invalid = -1;
    ASSERT_EQ(Begin("clerk", "pw", &invalid), 0);
    EXPECT_EQ(Request(invalid, 20), fwd::kSessionAccessDenied);
}

TEST_F(SessionTable, AdministratorsAreTheGroupsMembersOrHoldTheRightForAStore) {
    AddGroups({{"Tills", "0:", 1 << 10}, {"Admins", "", 1 << 10}});
    EXPECT_EQ(table.AdministratorLogon("clerk", "pw"), 0);
    EXPECT_EQ(table.AdministratorLogon("root", "pw"), 0);
    EXPECT_EQ(table.AdministratorLogon("nostore", "pw"), 19);
    EXPECT_EQ(table.AdministratorLogon("clerk", "bad"), 14);
    users.SetPrivilegeNotHeld(true);
    EXPECT_EQ(table.AdministratorLogon("root", "pw"), 15);
    EXPECT_EQ(table.SessionCount(), 0u);
}

TEST_F(SessionTable, IdsAreUniqueInTheTable) {
    std::set<std::int32_t> ids;
    for (int i = 0; i < 2000; ++i) ids.insert(table.CreateSession()->id());
    EXPECT_EQ(ids.size(), 2000u);
    EXPECT_LE(*ids.rbegin(), 32767);
    EXPECT_GE(*ids.begin(), 0);
}

}  // namespace
