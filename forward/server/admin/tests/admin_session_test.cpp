#include "admin/admin_session.h"

#include <gtest/gtest.h>

#include "admin/admin_fields.h"
#include "admin_test_support.h"
#include "auth/groups.h"

namespace {

using admin_test::Client;
using admin_test::FromHex;

struct AdminSession : ::testing::Test, admin_test::AdminFixture {
    // A logged-on administrator.
    std::unique_ptr<Client> Admin() {
        auto client = std::make_unique<Client>(port);
        EXPECT_EQ(client->Hello(), "00 00 00 00 00");
        return client;
    }
};

TEST_F(AdminSession, TheHelloAnswersOnceAndOnlyAnAdministratorStays) {
    const long keepers = config->AddGroup();
    config->SetGroupText(keepers, "GroupName", "keepers");
    config->SetGroupText(keepers, "GroupStores", "0:");
    config->SetGroupNumber(keepers, "Supported Transactions", 1 << 10);
    const long tills = config->AddGroup();
    config->SetGroupText(tills, "GroupName", "Tills");
    config->SetGroupNumber(tills, "Supported Transactions", 1 << 10);  // but no store
    table.ReloadGroups(*config);
    struct Case {
        fwd::Bytes hello;
        const char* reply;
    } cases[] = {
        {FromHex("00 00 00 00 00"), "00 00 00 03 00"},
        {fwd::BuildAdminHello(1, 0, "admin", "pw"), "00 00 00 04 00"},
        {fwd::BuildAdminHello(0, 2, "admin", "pw"), "00 00 00 05 00"},
        {FromHex("00 00 00 00 01 61 64 6D 69 6E"), "00 00 00 03 00"},  // name never ends
        {fwd::BuildAdminHello(0, 1, "admin", "wrong"), "00 00 00 0E 00"},
        {fwd::BuildAdminHello(0, 0, "clerk", "pw"), "00 00 00 13 00"},
        {fwd::BuildAdminHello(0, 1, "admin", "pw"), "00 00 00 00 00"},
        {fwd::BuildAdminHello(0, 0, "keeper", "pw"), "00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        Client client(port);
        ASSERT_TRUE(client.connected);
        const std::string reply = client.Exchange(c.hello);
        EXPECT_EQ(reply, c.reply) << admin_test::Hex(c.hello);
        // A refused hello closes the connection; an accepted one takes requests.
        EXPECT_EQ(client.Exchange("10"), reply == "00 00 00 00 00" ? "00 00 00 06 00" : "closed");
    }
    users.SetPrivilegeNotHeld(true);
    Client client(port);
    EXPECT_EQ(client.Hello(), "00 00 00 0F 00");
}

TEST_F(AdminSession, RequestsReadAndWriteTheDemonstrationConfiguration) {
    auto admin = Admin();
    struct Case {
        const char* request;
        const char* reply;
    } cases[] = {
        {"03 06 09 00", "00 00 00 00 06 00 00 05 FA 09 30 30 31 00 00"},
        {"10", "00 00 00 06 00"},
        {"13", "00 00 00 06 00"},
        {"FF", "00 00 00 06 00"},
        {"0D", "00 00 00 00 00 00 00 01 00"},  // a second store: index 1
        {"0C", "00 00 00 00 00 00 00 02 00"},
        {"04 00 00 00 63 15 58 00 00", "00 00 00 09 00"},
        {"05 00 00 00 01 15 16 00",
         "00 00 00 00 15 4E 65 77 20 53 74 6F 72 65 00 16 30 30 30 30 30 30 "
         "30 30 30 30 30 30 00 00"},
        {"02 06 00 00 07 D0 28 00 00 00 00 00", "00 00 00 07 00"},
        {"03 06 07 2C 00", "00 00 00 00 06 00 00 07 D0 07 00 2C 00 00 00 01 00"},
        {"02 07 01 00", "00 00 00 00 00"},
        {"03 07 00", "00 00 00 00 07 01 00"},
        {"03 01 00", "00 00 00 07 00"},
        {"03 39 00", "00 00 00 07 00"},
        {"02 2C 00 00 00 00 00", "00 00 00 07 00"},  // read only at start-up
        {"03 28 00", "00 00 00 00 28 00 00 00 05 00"},
        {"14", "00 00 00 00 54 65 73 73 61 72 6F 44 42 3B 00 00"},
        {"11 00 00 00 05", "00 00 00 09 00"},
        {"12 00 00 00 00", "00 00 00 00 00"},
        // Field lists and values that run past the body.
        {"03 06", "00 00 00 07 00"},
        {"02 06 00 00", "00 00 00 07 00"},
        {"04 00 00", "00 00 00 07 00"},
        {"1D 00", "00 00 00 07 00"},
    };
    for (const Case& c : cases) EXPECT_EQ(admin->Exchange(c.request), c.reply) << c.request;
    EXPECT_EQ(config->GetStoreName(0), "Demonstration Store");
    EXPECT_EQ(config->GetTransactionPort(), 2000);
    EXPECT_EQ(config->GetTraceValue(), 1);
    EXPECT_EQ(config->GetValidPosport(0), 0);
    EXPECT_EQ(admin->Exchange("15"), "00 00 00 00 00");
    EXPECT_EQ(admin->Exchange("03 06 00"), "closed");
}

TEST_F(AdminSession, AGetThatDoesNotFitAnswersBufferFullAlone) {
    auto admin = Admin();
    std::string set = "04 00 00 00 00 15";
    for (int i = 0; i < 200; ++i) set += " 41";
    EXPECT_EQ(admin->Exchange(set + " 00 00"), "00 00 00 00 00");
    const std::string four = admin->Exchange("05 00 00 00 00 15 15 15 15 00");
    EXPECT_EQ(four.size(), (4 + 4 * 202 + 1) * 3 - 1u);
    EXPECT_EQ(admin->Exchange("05 00 00 00 00 15 15 15 15 15 15 00"), "00 00 00 0D 00");
    EXPECT_EQ(admin->Exchange("03 09 00"), "00 00 00 00 09 30 30 31 00 00");
}

TEST_F(AdminSession, SelectionsScopeTheFieldsAndTheGroupSelectionStays) {
    auto admin = Admin();
    EXPECT_EQ(admin->Exchange("02 15 41 00 00"), "00 00 00 08 00");
    EXPECT_EQ(admin->Exchange("02 24 41 00 00"), "00 00 00 0A 00");
    EXPECT_EQ(admin->Exchange("02 2F 41 00 00"), "00 00 00 11 00");
    EXPECT_EQ(admin->Exchange("18 00 00 00 00 00"), "00 00 00 12 00");
    EXPECT_EQ(admin->Exchange("1A"), "00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(admin->Exchange("19"), "00 00 00 00 00 00 00 01 00");
    EXPECT_EQ(admin->Exchange("18 00 00 00 00 2F 00"),
              "00 00 00 00 2F 4E 65 77 20 47 72 6F 75 70 00 00");
    EXPECT_EQ(admin->Exchange("02 15 41 00 00"), "00 00 00 08 00");
    EXPECT_EQ(admin->Exchange("02 2F 47 00 36 01 00"), "00 00 00 00 00");
    EXPECT_EQ(config->GetGroupName(0), "G");
    EXPECT_EQ(config->GetGroupNumber(0, "Amount Limit Enabled"), 1);
    // Gets do not check the scope: no store selected reads the missing store -1.
    EXPECT_EQ(admin->Exchange("03 15 18 00"), "00 00 00 00 15 00 18 FF FF FF FF 00");
    EXPECT_EQ(admin->Exchange("1B 00 00 00 00"), "00 00 00 00 00");
    EXPECT_EQ(config->GetValidGroup(0), 0);
    EXPECT_EQ(admin->Exchange("1B 00 00 00 01"), "00 00 00 12 00");
}

TEST_F(AdminSession, ThePasswordIsNeverReadBackAndAnEmptyOneKeepsIt) {
    auto admin = Admin();
    const std::string before = config->GetDatabasePassword();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(admin->Exchange("03 0D 00"), "00 00 00 00 0D 00 00");
    EXPECT_EQ(admin->Exchange("02 0D 00 00"), "00 00 00 00 00");
    EXPECT_EQ(config->GetDatabasePassword(), before);
    EXPECT_EQ(admin->Exchange("02 0D 6E 65 77 00 00"), "00 00 00 00 00");
    EXPECT_EQ(config->GetDatabasePassword(), "new");
}

TEST_F(AdminSession, CommandsReachTheServerAndLocalGroupsAreListed) {
    auth::FixedGroupDatabase groups;
    groups.AddGroup("Tills");
    groups.AddGroup("Administrators");
    auth::SetGroupDatabase(&groups);
    auto admin = Admin();
    for (const char* kind : {"08", "09", "0A", "0B", "16", "1E"})
        EXPECT_EQ(admin->Exchange(kind), "00 00 00 00 00") << kind;
    EXPECT_EQ(server.calls, (std::vector<std::string>{"accept", "refuse", "settle all",
                                                      "settle lost", "restart"}));
    EXPECT_EQ(admin->Exchange("1D 00 00 00 00"), "00 00 00 00 00 00");  // nothing enumerated yet
    EXPECT_EQ(admin->Exchange("1C"), "00 00 00 00 00 00 00 02 00");
    EXPECT_EQ(admin->Exchange("1D 00 00 00 01"),
              "00 00 00 00 41 64 6D 69 6E 69 73 74 72 61 74 6F 72 73 00 00");
    EXPECT_EQ(admin->Exchange("1D 00 00 00 02"), "00 00 00 00 00 00");
    EXPECT_EQ(admin->Exchange("1D FF FF FF FF"), "00 00 00 00 00 00");
    auth::SetGroupDatabase(nullptr);
}

TEST(AdminFields, TypesAndScopesFollowTheirIds) {
    using fwd::FieldScope;
    using fwd::FieldType;
    struct Case {
        std::uint8_t id;
        FieldType type;
        FieldScope scope;
    } cases[] = {
        {0, FieldType::kInvalid, FieldScope::kInvalid},
        {2, FieldType::kString, FieldScope::kInvalid},
        {4, FieldType::kNotSettable, FieldScope::kInvalid},
        {5, FieldType::kInt, FieldScope::kServer},
        {13, FieldType::kString, FieldScope::kServer},
        {35, FieldType::kByte, FieldScope::kStore},
        {38, FieldType::kString, FieldScope::kPosport},
        {44, FieldType::kInt, FieldScope::kInvalid},
        {46, FieldType::kByte, FieldScope::kServer},
        {56, FieldType::kByte, FieldScope::kGroup},
        {57, FieldType::kInvalid, FieldScope::kInvalid},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fwd::GetFieldType(c.id), c.type) << int(c.id);
        EXPECT_EQ(fwd::GetFieldScope(c.id), c.scope) << int(c.id);
    }
}

}  // namespace
