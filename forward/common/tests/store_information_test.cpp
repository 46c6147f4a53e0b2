#include "common/store_information.h"

#include <gtest/gtest.h>

#include <memory>

#include "forward_client_folder.h"
#include "registry/registry.h"

namespace {

using fwd::CStoreInformation;
using fwd::CStoreInformationMap;
using registry::Hive;

constexpr char kKey[] = "SOFTWARE\\Tessaro\\Store Information\\";

std::string Value(std::string_view store, std::string_view name) {
    return registry::read_string(Hive::LocalMachine, std::string(kKey) + std::string(store), name)
        .value_or("(missing)");
}

std::size_t StoreKeys() { return registry::subkeys(Hive::LocalMachine, kKey).size(); }

struct StoreList : ::testing::Test {
    testing_support::ClientFolder folder;
};

TEST_F(StoreList, AStoreOfTheProfileFileWithoutServerSectionIsImportedWithDefaults) {
    folder.WriteIni("[MerchantNumber]\nShop=123456789012\n[StoreNumber]\nShop=0001\n");
    CStoreInformationMap map;
    EXPECT_EQ(1, map.LoadAll());
    ASSERT_EQ(1u, map.GetCount());
    const CStoreInformation* shop = map.FindStore("Shop");
    ASSERT_NE(nullptr, shop);
    EXPECT_EQ("123456789012", shop->GetMerchantNumber());
    EXPECT_EQ("0001", shop->GetStoreNumber());
    EXPECT_EQ("NONE", shop->GetServerAddress());
    EXPECT_EQ(1530, shop->GetServerPort());
    EXPECT_EQ("123456789012", Value("Shop", "Merchant Number"));
    EXPECT_EQ("0001", Value("Shop", "Store Number"));
    EXPECT_EQ("NONE", Value("Shop", "Server Address"));
    EXPECT_EQ(1530, registry::read_integer(Hive::LocalMachine, std::string(kKey) + "Shop",
                                           "Server Port"));

    // Once a store is in the registry the file is not read again: the next load finds the key.
    folder.RemoveIni();
    CStoreInformationMap again;
    again.LoadAll();
    ASSERT_NE(nullptr, again.FindStore("Shop"));
    EXPECT_EQ("NONE", again.FindStore("Shop")->GetServerAddress());
}

TEST_F(StoreList, StoresLackingAValueOrAFileAreNotImported) {
    const char* files[] = {
        nullptr,                                  // no file
        "[MerchantNumber]\n",                     // no store
        "[MerchantNumber]\nShop=123456789012\n",  // no store number
        "[StoreNumber]\nShop=0001\n",             // no merchant section
    };
    for (const char* file : files) {
        if (file)
            folder.WriteIni(file);
        else
            folder.RemoveIni();
        CStoreInformationMap map;
        map.LoadAll();
        EXPECT_EQ(0u, map.GetCount()) << (file ? file : "no file");
        EXPECT_EQ(0u, StoreKeys()) << (file ? file : "no file");
    }
}

TEST_F(StoreList, NamesDifferingInCaseAreTwoEntriesButOneKey) {
    CStoreInformationMap map;
    for (const char* name : {"Shop", "shop"}) {
        auto entry = std::make_unique<CStoreInformation>();
        entry->SetStoreName(name);
        entry->SetMerchantNumber(name);
        map.AddStore(std::move(entry));
    }
    EXPECT_EQ(2u, map.GetCount());
    map.SaveAll();
    EXPECT_EQ(1u, StoreKeys());
    std::size_t walked = 0;
    for (auto position = map.GetFirstStorePosition(); position;) {
        map.GetNextStore(position);
        ++walked;
    }
    EXPECT_EQ(2u, walked);
}

TEST_F(StoreList, AKeyWithOnlyAMerchantNumberLoadsWithPortMinusOne) {
    ASSERT_TRUE(registry::write_string(Hive::LocalMachine, std::string(kKey) + "Bare",
                                       "Merchant Number", "999"));
    CStoreInformationMap map;
    map.LoadAll();
    const CStoreInformation* bare = map.FindStore("Bare");
    ASSERT_NE(nullptr, bare);
    EXPECT_EQ("999", bare->GetMerchantNumber());
    EXPECT_EQ("", bare->GetStoreNumber());
    EXPECT_EQ("", bare->GetServerAddress());
    EXPECT_EQ(-1, bare->GetServerPort());
}

TEST_F(StoreList, DeletingEveryStoreKeyImportsTheFileAgain) {
    folder.WriteIni(
        "[MerchantNumber]\nShop=1\n[StoreNumber]\nShop=0001\n[1]\nRemoteIP1=10.0.0.1\n");
    {
        CStoreInformationMap map;
        map.LoadAll();
        map.DeleteStoreKey("Shop");
        EXPECT_EQ(1u, map.GetCount());  // the map itself keeps it
    }
    EXPECT_EQ(0u, StoreKeys());
    folder.WriteIni(
        "[MerchantNumber]\nShop=2\n[StoreNumber]\nShop=0002\n[2]\nRemoteIP1=10.0.0.2\n"
        "RemotePort1=1600\n");
    CStoreInformationMap map;
    map.LoadAll();
    ASSERT_NE(nullptr, map.FindStore("Shop"));
    EXPECT_EQ("10.0.0.2", map.FindStore("Shop")->GetServerAddress());
    EXPECT_EQ(1600, map.FindStore("Shop")->GetServerPort());
}

}  // namespace
