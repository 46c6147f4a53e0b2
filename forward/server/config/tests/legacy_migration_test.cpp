#include "config/legacy_migration.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "common/frame.h"
#include "common/registry_access.h"
#include "registry/registry.h"

namespace {

namespace fs = std::filesystem;

struct LegacyMigration : ::testing::Test {
    fs::path dir;
    fwd::CRegistryAccess legacy;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tessaro-legacy-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        registry::set_root((dir / "hives").string());
        legacy.SetBaseKey(fwd::kLegacyRootPath);
    }
    void TearDown() override {
        registry::set_root({});
        fs::remove_all(dir);
    }
    void Merchant(int n, const char* name, const char* valid = "TRUE") {
        const std::string key = "Merchants\\Merchant" + std::to_string(n);
        legacy.SetString(key, "MerchantName", name);
        legacy.SetString(key, "MerchantNumber", "123456789012");
        legacy.SetString(key, "StoreNumber", "0042");
        legacy.SetString(key, "TotalDollarAmount", "5000");
        legacy.SetString(key, "TotalDollarAmountEnabled", "TRUE");
        legacy.SetString(key, "SettleTimeHour", "11");
        legacy.SetString(key, "SettleTimeMin", "30");
        legacy.SetString(key, "SettleTimeAMPM", "0");
        legacy.SetString(key, "SettleTimeEnabled", "true");
        legacy.SetString(key, "TimeSettleNumber", "3");
        legacy.SetString(key, "TotalTimeUnits", "1");
        legacy.SetString(key, "ValidMerchant", valid);
    }
    void Posport(int n, const char* map) {
        const std::string key = "Posports\\Posport" + std::to_string(n);
        legacy.SetString(key, "PosportName", "Line " + std::to_string(n));
        legacy.SetString(key, "COMPort", "2");
        legacy.SetString(key, "BatchID", "1234");
        legacy.SetString(key, "DraftID", "77");
        legacy.SetString(key, "GroupID", "1500");
        legacy.SetString(key, "ValidPosport", "TRUE");
        legacy.SetString(key, "PosportMap", map);
    }
    // As the first start runs it.
    fwd::CServerConfiguration Start() {
        fwd::CServerConfiguration config;
        if (!config.HasSequenceNumber() && fwd::LegacyConfigurationExists())
            fwd::MigrateLegacyConfiguration(config);
        config.EnsureDefaults();
        config.CompactPosports();
        config.CompactStores();
        return config;
    }
};

TEST_F(LegacyMigration, MerchantsBecomeStoresAndTheirPosportMapFollows) {
    legacy.SetString("Setup", "TessaroID", "0077");
    legacy.SetString("Setup", "SocketNumber", "1600");
    legacy.SetString("Setup", "TraceValue", "1");
    legacy.SetString("Setup", "StartupClean", "0");
    legacy.SetDWord("Setup", "AgeWarn", 30);
    legacy.SetString("SequenceNumber", "SequenceNumber", "000004711");
    Merchant(1, "North");
    Merchant(2, "South");
    Posport(1, "1-000/2-001/");
    fwd::CServerConfiguration config = Start();
    EXPECT_EQ(config.GetTessaroID(), "0077");
    EXPECT_EQ(config.GetTransactionPort(), 1600);
    EXPECT_EQ(config.GetTraceValue(), 1);
    EXPECT_EQ(config.GetStartupClean(), 0);
    EXPECT_EQ(config.GetAgeWarn(), 30);
    EXPECT_EQ(config.GetVolumeWarn(), -1);  // missing stays missing
    EXPECT_EQ(config.GetSequenceNumber(), "000004711");
    EXPECT_EQ(config.GetDatasourceName(), "TessaroDB");
    EXPECT_EQ(config.GetDatabaseUsername(), "tessaro");
    EXPECT_EQ(config.GetSecurity(), 0);
    ASSERT_EQ(config.GetStoreCount(), 2);
    EXPECT_EQ(config.GetStoreName(0), "North");
    EXPECT_EQ(config.GetStoreName(1), "South");
    EXPECT_EQ(config.GetMerchantNumber(1), "123456789012");
    EXPECT_EQ(config.GetStoreNumberText(1), "0042");
    struct Case {
        const char* name;
        std::int32_t value;
    } store_values[] = {
        {"TotalDollarAmount", 5000}, {"TotalDollarEnabled", 1}, {"SettleTimeHour", 11},
        {"SettleTimeMinute", 30},    {"SettleTimeAMPM", 0},     {"SettleTimeEnabled", 0},
        {"TotalDrafts", 0},          {"TotalDraftsEnabled", 0}, {"TotalTimeUnits", 3},
        {"TotalTimeType", 1},        {"TotalTimeEnabled", 0},   {"ValidStore", 1},
    };
    for (const Case& c : store_values)
        EXPECT_EQ(config.GetStoreNumber(0, c.name), c.value) << c.name;
    ASSERT_EQ(config.GetPosportCount(), 1);
    EXPECT_EQ(config.GetPosportName(0), "Line 1");
    EXPECT_EQ(config.GetPosportMap(0), "0-000/1-001/");
    EXPECT_EQ(config.GetComPort(0), 2);
    EXPECT_EQ(config.GetBatchId(0), 1234);
    EXPECT_EQ(config.GetDraftId(0), 77);
    EXPECT_EQ(config.GetGroupId(0), 1500);
    // Never twice, and the older tree stays.
    config.SetStoreText(0, "StoreName", "Renamed");
    EXPECT_EQ(Start().GetStoreName(0), "Renamed");
    EXPECT_EQ(Start().GetStoreCount(), 2);
    EXPECT_EQ(legacy.GetString("Merchants\\Merchant1", "MerchantName"), "North");
}

TEST_F(LegacyMigration, GapsMissingKeysAndFlagsMigrateAsTheyRead) {
    Merchant(1, "North", "true");
    Merchant(3, "Third");
    Posport(1, "1-000/x/3-002/");
    legacy.SetString("Setup", "DSN", "OldDB");
    fwd::CServerConfiguration config = Start();
    // Merchant 1 was not valid: the compaction removed it, and merchant 3 never came.
    EXPECT_EQ(config.GetStoreCount(), 0);
    EXPECT_EQ(config.GetPosportMap(0), "");
    EXPECT_EQ(config.GetSequenceNumber(), "000000000");
    EXPECT_EQ(config.GetDatasourceName(), "OldDB");
    EXPECT_EQ(fwd::ConvertLegacyPosportMap("1-000/x/3-002/"), "0-000/");
    EXPECT_EQ(fwd::ConvertLegacyPosportMap(""), "");
}

TEST_F(LegacyMigration, ValuesAreReadWithinTheirWidths) {
    legacy.SetString("Setup", "TessaroID", "123456");
    legacy.SetString("Setup", "SocketNumber", "160099");
    Merchant(1, "North");
    legacy.SetString("Merchants\\Merchant1", "TotalDollarAmount", "12345678901");
    legacy.SetString("Merchants\\Merchant1", "StoreName", std::string(150, 'n'));
    legacy.SetString("Merchants\\Merchant1", "MerchantName", std::string(150, 'm'));
    fwd::CServerConfiguration config = Start();
    EXPECT_EQ(config.GetTessaroID(), "1234");
    EXPECT_EQ(config.GetTransactionPort(), 1600);
    EXPECT_EQ(config.GetStoreName(0), std::string(99, 'm'));
    EXPECT_EQ(config.GetStoreNumber(0, "TotalDollarAmount"), 123456789);
}

TEST_F(LegacyMigration, ThePasswordIsUnscrambledAndStoredAnew) {
    const std::string plain = "oldpass";
    fwd::Bytes bytes(plain.begin(), plain.end());
    bytes.push_back(0);
    fwd::Bytes scrambled = fwd::ScrambleBuffer(bytes);
    scrambled.pop_back();
    legacy.SetString("Setup", "Opapopa", std::string(scrambled.begin(), scrambled.end()));
    Merchant(1, "North");
    EXPECT_EQ(Start().GetDatabasePassword(), "oldpass");
    EXPECT_EQ(fwd::UnscrambleLegacyPassword(std::string(40, 'a')).size(), 29u);
}

}  // namespace
