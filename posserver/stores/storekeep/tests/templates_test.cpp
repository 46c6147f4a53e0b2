#include "fixture.h"

namespace {

using registry::Hive;
using storekeep::CConfig;

const char kAcquirerFile[] =
    "[@store@\\API\\DB]\nDSN=\nConnections=dword:5\n"
    "[@store@\\API\\MCT]\nAutoRecover=dword:0\n"
    "[@store@\\API\\ADT\\A]\nHost=\"a.example\"\n"
    "[@store@\\API\\ADT\\A\\PDT\\0]\nPort=dword:1f\n"
    "[@store@\\API\\ADT\\]\n"
    "[@store@\\API\\CDT\\VISA]\nCardLabel=\"VISA\"\n"
    "[@store@\\API\\CDT\\MC]\nCardLabel=\"MasterCard\"\n"
    "[@store@\\PayPage]\nSOBClsid=\n"
    "[@store@\\Values]\nShort=dword:1f\nLong=dword:123456789\nUpper=DWORD:5\nText=plain\n"
    "\"\"=default\nEmpty=dword:\n"
    "[Shared]\nKind=all stores\n";

class TemplateTest : public StoreFixture {};

TEST_F(TemplateTest, EntriesBecomeDwordsOrTextsAndPresentValuesAreKept) {
    const std::string file = Write("acquirer.ini", kAcquirerFile);
    ASSERT_EQ(storekeep::ApplyRegistryTemplate(storekeep::kStoresKey, file, "s1"), 0);
    const std::string values = StoreKey("s1") + "\\Values";
    struct Case {
        const char* name;
        registry::Type type;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"Short", registry::Type::DWord, {0x1f, 0, 0, 0}},
        {"Long", registry::Type::DWord, {0x78, 0x56, 0x34, 0x12}},
        {"Upper", registry::Type::String, {'D', 'W', 'O', 'R', 'D', ':', '5', 0}},
        {"Text", registry::Type::String, {'p', 'l', 'a', 'i', 'n', 0}},
        {"", registry::Type::String, {'d', 'e', 'f', 'a', 'u', 'l', 't', 0}},
        {"Empty", registry::Type::String, {'d', 'w', 'o', 'r', 'd', ':', 0}},
    };
    for (const Case& c : cases) {
        auto value = registry::read_value(Hive::LocalMachine, values, c.name);
        ASSERT_TRUE(value) << c.name;
        EXPECT_EQ(value->type, c.type) << c.name;
        EXPECT_EQ(value->bytes, c.bytes) << c.name;
    }
    EXPECT_EQ(registry::read_string(Hive::LocalMachine, std::string(storekeep::kStoresKey) + "\\Shared",
                                    "Kind"),
              "all stores");
    EXPECT_EQ(registry::read_integer(Hive::LocalMachine, StoreKey("s1") + "\\API\\ADT\\A\\PDT\\0", "Port"), 31);

    registry::write_string(Hive::LocalMachine, values, "Text", "changed by the store");
    ASSERT_EQ(storekeep::ApplyRegistryTemplate(storekeep::kStoresKey, file, "s1"), 0);
    EXPECT_EQ(registry::read_string(Hive::LocalMachine, values, "Text"), "changed by the store");

    std::vector<std::string> acquirers = {"stale"};
    EXPECT_EQ(storekeep::GetTemplateAcquirers(file, acquirers), kStatusSuccess);
    EXPECT_EQ(acquirers, std::vector<std::string>{"A"});
}

TEST_F(TemplateTest, UpdatingDropsWhatTheNewFileLacksAndKeepsTheStoresOwnKeys) {
    ASSERT_EQ(storekeep::CreateStoreRegistry(Write("old.ini", kAcquirerFile), "s1", "mtil_demo",
                                             "admin", "secret", ""),
              kStatusSuccess);
    CConfig config;
    ASSERT_EQ(config.SetAdministrator("s1", "alice"), kStatusSuccess);
    ASSERT_EQ(config.SetStoreType("s1", 1), kStatusSuccess);
    ASSERT_EQ(config.SetStoreMode("s1", 0), kStatusSuccess);
    const std::string file = Write("production.ini",
                                   "[@store@\\API\\ADT\\B]\nHost=b.example\n"
                                   "[@store@\\API\\CDT\\VISA]\nCardLabel=\"VISA\"\n"
                                   "[@store@\\API\\MCT]\nAutoRecover=dword:1\n"
                                   "[@store@\\PayPage]\nSOBClsid=new\n");
    EXPECT_EQ(config.UpdateRegistry("s1", file), 1);
    const std::string key = StoreKey("s1");
    EXPECT_EQ(registry::subkeys(Hive::LocalMachine, key + "\\API\\ADT"), std::vector<std::string>{"B"});
    EXPECT_EQ(registry::subkeys(Hive::LocalMachine, key + "\\API\\CDT"), std::vector<std::string>{"VISA"});
    EXPECT_FALSE(registry::read_string(Hive::LocalMachine, key + "\\API\\MCT", "MerchName"));
    EXPECT_EQ(registry::read_string(Hive::LocalMachine, key + "\\API\\DB", "DSN"), "mtil_demo");
    EXPECT_EQ(registry::read_string(Hive::LocalMachine, key + "\\PayPage", "SOBClsid"), "");
    EXPECT_EQ(registry::read_string(Hive::LocalMachine, key + "\\AdminUsers", ""), "alice");
    int type = -1, mode = -1;
    EXPECT_EQ(config.GetStoreType("s1", &type), kStatusSuccess);
    EXPECT_EQ(config.GetStoreMode("s1", &mode), kStatusSuccess);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(mode, 0);
}

TEST_F(TemplateTest, ACreatedStoreHoldsItsNameAndAProtectedPasswordOrNothingAtAll) {
    const std::string file = Write("acquirer.ini", kAcquirerFile);
    ASSERT_EQ(storekeep::CreateStoreRegistry(file, "s1", "mtil_demo", "admin", "secret", ""),
              kStatusSuccess);
    const std::string key = StoreKey("s1");
    EXPECT_EQ(registry::read_string(Hive::LocalMachine, key + "\\API\\MCT", "MerchName"), "s1");
    const auto stored = registry::read_string(Hive::LocalMachine, key + "\\API\\DB", "PWD");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->find("secret"), std::string::npos);
    std::string dsn, uid, pwd;
    EXPECT_EQ(CConfig().GetDSNInfo("s1", dsn, uid, pwd), kStatusSuccess);
    EXPECT_EQ(pwd, "secret");
    // A password written in the clear by an older installation still reads.
    registry::write_string(Hive::LocalMachine, key + "\\API\\DB", "PWD", "clear");
    EXPECT_EQ(CConfig().GetDSNInfo("s1", dsn, uid, pwd), kStatusSuccess);
    EXPECT_EQ(pwd, "clear");

    for (const char* store : {"1abc", "a-b", "", "s\\x"}) {
        EXPECT_EQ(storekeep::CreateStoreRegistry(file, store, "d", "u", "p", ""), kStatusInvalidArgument);
    }
    // A template without the merchant key cannot make a store, and leaves none behind.
    EXPECT_EQ(storekeep::CreateStoreRegistry(Write("bare.ini", "[@store@\\API\\DB]\nDSN=\n"), "s2",
                                             "d", "u", "p", ""),
              0x41021);
    EXPECT_FALSE(registry::key_exists(Hive::LocalMachine, StoreKey("s2")));
    EXPECT_NE(Log().find("C266273: Unable to open the registry: HKEY_LOCAL_MACHINE\\SOFTWARE\\Kestrane\\mTIL\\Stores\\<store>\\API\\MCT"),
              std::string::npos);
    EXPECT_EQ(Log().find("secret"), std::string::npos);
}

TEST_F(TemplateTest, CardsModesAndRefusedKeys) {
    CConfig config;
    ASSERT_EQ(storekeep::CreateStoreRegistry(Write("acquirer.ini", kAcquirerFile), "s1", "mtil_demo",
                                             "admin", "secret", ""),
              kStatusSuccess);
    EXPECT_EQ(config.SetCards("s1", {"MasterCard", "visa"}), kStatusSuccess);
    const std::string cdt = StoreKey("s1") + "\\API\\CDT";
    EXPECT_EQ(registry::subkeys(Hive::LocalMachine, cdt), std::vector<std::string>{"MC"});
    EXPECT_EQ(registry::read_integer(Hive::LocalMachine, cdt, "NoOfRows"), 1);
    EXPECT_EQ(config.SetCards("s1", {}), kStatusSuccess);
    EXPECT_TRUE(registry::subkeys(Hive::LocalMachine, cdt).empty());
    EXPECT_EQ(registry::read_integer(Hive::LocalMachine, cdt, "NoOfRows"), 0);

    int mode = 7, type = 7;
    EXPECT_EQ(config.GetStoreMode("s1", &mode), kStatusInvalidArgument);
    EXPECT_EQ(config.GetStoreType("s1", &type), kStatusSuccess);
    EXPECT_EQ(type, 0);
    for (const char* store : {"1abc", "a-b"}) {
        EXPECT_EQ(config.GetStoreType(store, &type), kStatusInvalidArgument);
    }

    // A store without API\CDT: nothing to do. A refused API\DB: the box and the log line.
    registry::write_integer(Hive::LocalMachine, StoreKey("bare"), "StoreType", 1);
    EXPECT_EQ(config.SetCards("bare", {}), kStatusSuccess);
    EXPECT_TRUE(boxes_.empty());
    registry::set_refused_keys(Hive::LocalMachine, {StoreKey("s1") + "\\API\\DB"});
    std::string dsn, uid, pwd;
    EXPECT_EQ(config.GetDSNInfo("s1", dsn, uid, pwd), 0x41021);
    EXPECT_EQ(boxes_, std::vector<std::string>{
                          "Unable to open the registry\nSolution: Please make sure that you have "
                          "necessary registry access permissions"});
    EXPECT_NE(Log().find("mTIL->C266273: Unable to open the stores\\<store>\\API\\DB key"),
              std::string::npos);
    EXPECT_TRUE(dsn.empty());
}

}  // namespace
