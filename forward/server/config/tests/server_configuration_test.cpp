#include "config/server_configuration.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "registry/registry.h"

namespace {

namespace fs = std::filesystem;
using fwd::CServerConfiguration;

struct ServerConfiguration : ::testing::Test {
    fs::path dir;
    CServerConfiguration config;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tessaro-config-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        registry::set_root((dir / "hives").string());
    }
    void TearDown() override {
        registry::set_root({});
        fs::remove_all(dir);
    }
    void AddStore(const char* name, int valid) {
        const long i = config.AddStore();
        config.SetStoreText(i, "StoreName", name);
        config.SetStoreNumber(i, "ValidStore", valid);
    }
};

TEST_F(ServerConfiguration, AnEmptyRegistryGetsTheDemonstrationConfiguration) {
    EXPECT_FALSE(config.HasSequenceNumber());
    EXPECT_EQ(-1, config.GetMode());
    config.EnsureDefaults();

    EXPECT_EQ("000000010", config.GetSequenceNumber());
    EXPECT_EQ("001", config.GetTessaroID());
    EXPECT_EQ(1530, config.GetTransactionPort());
    EXPECT_EQ(1, config.GetMode());
    EXPECT_EQ(28882, config.GetAdminPort());
    EXPECT_EQ(0, config.GetSecurity());
    EXPECT_EQ(1, config.GetStartupClean());
    EXPECT_EQ(40000, config.GetVolumeWarn());
    EXPECT_EQ(1, config.GetPaymentPipesSupported());
    EXPECT_EQ(1, config.GetPaymentPipesCurrent());
    EXPECT_EQ("TessaroDB", config.GetDatasourceName());
    EXPECT_EQ("tessaro", config.GetDatabaseUsername());
    EXPECT_EQ("wendaro", config.GetDatabasePassword());

    ASSERT_EQ(1, config.GetStoreCount());
    EXPECT_EQ("Demonstration Store", config.GetStoreName(0));
    EXPECT_EQ("999999999911", config.GetMerchantNumber(0));
    EXPECT_EQ("0011", config.GetStoreNumberText(0));
    // Settles daily at 6:00 p.m.
    EXPECT_EQ(6, config.GetStoreNumber(0, "SettleTimeHour"));
    EXPECT_EQ(1, config.GetStoreNumber(0, "SettleTimeAMPM"));
    EXPECT_EQ(1, config.GetStoreNumber(0, "SettleTimeEnabled"));
    ASSERT_EQ(1, config.GetPosportCount());
    EXPECT_EQ("Demonstration Posport", config.GetPosportName(0));
    EXPECT_EQ("0-000/", config.GetPosportMap(0));
    EXPECT_EQ(1, config.GetDraftId(0));
    EXPECT_EQ(1000, config.GetBatchId(0));
    EXPECT_EQ(0, config.GetGroupCount());
    // A key takes the class of the value that created it.
    EXPECT_EQ("REG_DWORD", registry::key_class(registry::Hive::LocalMachine,
                                               "SOFTWARE\\Tessaro\\Server\\2.5\\Payment Pipes"));
    EXPECT_EQ("REG_SZ", registry::key_class(registry::Hive::LocalMachine,
                                            "SOFTWARE\\Tessaro\\Server\\2.5\\Posports\\Posport0"));
}

TEST_F(ServerConfiguration, AnExistingConfigurationGetsOnlyTheMissingDefaults) {
    config.SetSequenceNumber("000004711");
    config.SetDatasourceName("Elsewhere");
    config.SetMode(0);
    AddStore("Corner Shop", 1);
    config.EnsureDefaults();

    EXPECT_EQ("000004711", config.GetSequenceNumber());
    EXPECT_EQ("Elsewhere", config.GetDatasourceName());
    EXPECT_EQ("tessaro", config.GetDatabaseUsername());
    EXPECT_EQ("wendaro", config.GetDatabasePassword());
    EXPECT_EQ(0, config.GetMode());
    EXPECT_EQ(1, config.GetStoreCount());
    EXPECT_EQ("Corner Shop", config.GetStoreName(0));
    EXPECT_EQ(0, config.GetPosportCount());
    EXPECT_EQ("", config.GetTessaroID());
}

TEST_F(ServerConfiguration, MissingEntriesReadEmptyAndMinusOne) {
    EXPECT_EQ("", config.GetStoreName(7));
    EXPECT_EQ(-1, config.GetValidStore(7));
    EXPECT_FALSE(config.StoreExists(7));
    EXPECT_EQ(0, config.GetStoreCount());
    EXPECT_EQ(-1, config.GetValidPosportIndex(0));
}

TEST_F(ServerConfiguration, AddingAndCountingKeepsInvalidEntriesUntilStartUp) {
    AddStore("A", 1);
    AddStore("B", 0);
    AddStore("C", 1);
    EXPECT_EQ(3, config.AddStore());
    EXPECT_EQ("New Store", config.GetStoreName(3));
    EXPECT_EQ("000000000000", config.GetMerchantNumber(3));
    EXPECT_EQ(3, config.GetValidStoreCount());
    EXPECT_EQ(2, config.GetValidStoreIndex(1));
    EXPECT_EQ(3, config.GetValidStoreIndex(2));
    EXPECT_EQ(-1, config.GetValidStoreIndex(3));

    const long g = config.AddGroup();
    EXPECT_EQ("New Group", config.GetGroupName(g));
    EXPECT_EQ(60, config.GetGroupNumber(g, "Timeout Limit"));
    EXPECT_EQ(1, config.GetValidGroup(g));
    config.InvalidateGroup(g);
    EXPECT_EQ(0, config.GetValidGroup(g));
}

TEST_F(ServerConfiguration, CompactingMovesStoresDownAndTheirMapsAndGroupsFollow) {
    AddStore("Zero", 1);
    AddStore("One", 0);
    AddStore("Two", 1);
    config.SetStoreText(2, "MerchantNumber", "222222222222");
    config.SetStoreNumber(2, "TotalDrafts", 7);
    for (const char* map : {"0-000/1-001/2-002/", "0-000/x/2-002/", "2-002\\1-001/"})
        config.SetPosportMap(config.AddPosport(), map);
    const long g = config.AddGroup();
    config.SetGroupStores(g, "2:1:");
    config.SetGroupStores(config.AddGroup(), "0:");

    config.CompactPosports();
    config.CompactStores();

    ASSERT_EQ(2, config.GetStoreCount());
    EXPECT_EQ("Zero", config.GetStoreName(0));
    EXPECT_EQ("Two", config.GetStoreName(1));
    EXPECT_EQ("222222222222", config.GetMerchantNumber(1));
    EXPECT_EQ(7, config.GetStoreNumber(1, "TotalDrafts"));
    EXPECT_FALSE(config.StoreExists(2));
    EXPECT_EQ("0-000/1-002/", config.GetPosportMap(0));
    // Parsing stops at the pair without "-": the pairs after it are lost.
    EXPECT_EQ("0-000/", config.GetPosportMap(1));
    EXPECT_EQ("1-002/", config.GetPosportMap(2));
    EXPECT_EQ("1:", config.GetGroupStores(0));
    EXPECT_EQ("0:", config.GetGroupStores(1));
}

TEST_F(ServerConfiguration, CompactingPosportsDropsTheInvalidOnesAndKeepsTheOrder) {
    for (int i = 0; i < 4; ++i) {
        const long p = config.AddPosport();
        config.SetPosportText(p, "PosportName", "P" + std::to_string(i));
        config.SetDraftId(p, 10 + i);
    }
    config.InvalidatePosport(0);
    config.InvalidatePosport(2);
    config.CompactPosports();

    ASSERT_EQ(2, config.GetPosportCount());
    EXPECT_EQ("P1", config.GetPosportName(0));
    EXPECT_EQ(11, config.GetDraftId(0));
    EXPECT_EQ("P3", config.GetPosportName(1));
    EXPECT_EQ(13, config.GetDraftId(1));
}

TEST_F(ServerConfiguration, ThePasswordIsKeptScrambledAndOneThatCannotBeIsRefused) {
    std::vector<std::uint32_t> events;
    config.SetEventSink([&](const fwd::EventReport& report) {
        EXPECT_EQ(fwd::kEventError, report.type);
        events.push_back(report.id);
    });
    ASSERT_EQ(1, config.SetDatabasePassword("s3cret"));
    EXPECT_EQ("s3cret", config.GetDatabasePassword());
    auto stored = registry::read_value(registry::Hive::LocalMachine,
                                       "SOFTWARE\\Tessaro\\Server\\2.5", "DatabasePassword");
    ASSERT_TRUE(stored);
    EXPECT_EQ(registry::Type::String, stored->type);
    const std::string raw(stored->bytes.begin(), stored->bytes.end());
    EXPECT_EQ(std::string::npos, raw.find("s3cret"));

    // "<" scrambles to a zero byte at once: stored, the password would read back empty.
    EXPECT_EQ(0, config.SetDatabasePassword("<abc"));
    EXPECT_EQ((std::vector<std::uint32_t>{fwd::kEventPasswordNotStored}), events);
    EXPECT_EQ("s3cret", config.GetDatabasePassword());
    EXPECT_EQ(1, config.SetDatabasePassword(""));
    EXPECT_EQ("", config.GetDatabasePassword());
}

TEST_F(ServerConfiguration, AnIntervalKeepsItsDefaultUnlessSetAboveZero) {
    EXPECT_EQ(fwd::kSettleInquiryMs, config.GetIntervals().settle_inquiry_ms);
    config.SetInterval("SettleInquiry", 400);
    config.SetInterval("StartStep", 0);
    config.SetInterval("ControllerStep", -5);
    const fwd::ServerIntervals read = config.GetIntervals();
    EXPECT_EQ(400, read.settle_inquiry_ms);
    EXPECT_EQ(fwd::kStartStepMs, read.start_step_ms);
    EXPECT_EQ(fwd::kControllerStepMs, read.controller_step_ms);
    EXPECT_EQ(fwd::kReleaseSettledMs, read.release_settled_ms);
}

TEST_F(ServerConfiguration, TheListenBacklogIsFiveUnlessSetAboveZero) {
    EXPECT_EQ(5, config.GetListenBacklog());
    config.SetListenBacklog(-1);
    EXPECT_EQ(5, config.GetListenBacklog());
    config.SetListenBacklog(128);
    EXPECT_EQ(128, config.GetListenBacklog());
}

}  // namespace
