#include "shop_info.h"

#include <gtest/gtest.h>

#include <set>

#include "com/registration.h"
#include "common/store_logon_settings.h"
#include "forward_client_folder.h"
#include "registry/registry.h"

extern "C" com::HRESULT DllRegisterServer();
extern "C" com::HRESULT DllUnregisterServer();

namespace {

using com::DispatchKind;
using com::Variant;

struct ShopInfo : ::testing::Test {
    testing_support::ClientFolder folder;

    static void SaveStore(const char* name) {
        fwd::CStoreInformation s;
        s.SetStoreName(name);
        s.SetMerchantNumber(std::string("M-") + name);
        s.SetStoreNumber("0011");
        s.SetServerAddress("127.0.0.1");
        s.SetServerPort(1600);
        ASSERT_EQ(1, s.Save());
    }
    static Variant Call(com::Object* o, const char* name, std::vector<Variant> args = {}) {
        Variant v;
        EXPECT_EQ(com::S_OK,
                  com::Query<com::IDispatch>(o)->Invoke(name, DispatchKind::kMethod, args, &v))
            << name;
        return v;
    }
    static void Put(com::Object* o, const char* name, Variant v) {
        std::vector<Variant> args{std::move(v)};
        ASSERT_EQ(com::S_OK,
                  com::Query<com::IDispatch>(o)->Invoke(name, DispatchKind::kPut, args, nullptr));
    }
};

bool Bool(const Variant& v) { return std::get<bool>(v.value); }

TEST_F(ShopInfo, TheListLoadsWalksAndCountsTheStores) {
    for (const char* name : {"A", "B", "C"}) SaveStore(name);
    auto list = com::MakeObject<shopinfo::CStoreInfoList>();
    EXPECT_EQ(0, std::get<std::int32_t>(Call(list.get(), "GetNumberOfStores").value));
    EXPECT_EQ("", *Call(list.get(), "GetNextStoreName", {std::int32_t{1}}).text());
    EXPECT_TRUE(Bool(Call(list.get(), "Load")));
    EXPECT_EQ(3, std::get<std::int32_t>(Call(list.get(), "GetNumberOfStores").value));
    std::multiset<std::string> names;
    names.insert(*Call(list.get(), "GetNextStoreName", {std::int32_t{0}}).text());
    for (int i = 0; i < 3; ++i)
        names.insert(*Call(list.get(), "GetNextStoreName", {std::int32_t{1}}).text());
    EXPECT_EQ((std::multiset<std::string>{"", "A", "B", "C"}), names);

    // Adding entries rearranges the map; a walk under way goes on safely.
    Call(list.get(), "GetNextStoreName", {std::int32_t{0}});
    auto info = com::MakeObject<shopinfo::CStoreInfo>();
    for (int i = 0; i < 40; ++i) {
        info->store_name = "S" + std::to_string(i);
        ASSERT_TRUE(Bool(Call(list.get(), "AddStore", {Variant(com::Ptr<com::Object>(info))})));
    }
    int walked = 1;
    while (!Call(list.get(), "GetNextStoreName", {std::int32_t{1}}).text()->empty()) ++walked;
    EXPECT_EQ(43, walked);
}

TEST_F(ShopInfo, StoreInfoCarriesOneStoresValues) {
    SaveStore("A");
    auto list = com::MakeObject<shopinfo::CStoreInfoList>();
    Call(list.get(), "Load");
    auto info = com::MakeObject<shopinfo::CStoreInfo>();
    const Variant carrier{com::Ptr<com::Object>(info)};
    EXPECT_FALSE(Bool(Call(list.get(), "GetStoreInfo", {"Nope", carrier})));
    EXPECT_EQ("", info->store_name);
    ASSERT_TRUE(Bool(Call(list.get(), "GetStoreInfo", {"A", carrier})));
    EXPECT_EQ("M-A", info->merchant_number);
    EXPECT_EQ(1600, info->server_port);
    // Another object, even one that answers dispatch, is no carrier.
    auto logon = com::MakeObject<shopinfo::CStoreLogonInfo>();
    const Variant other{com::Ptr<com::Object>(logon)};
    EXPECT_FALSE(Bool(Call(list.get(), "GetStoreInfo", {"A", other})));
    EXPECT_FALSE(Bool(Call(list.get(), "AddStore", {other})));

    auto fresh = com::MakeObject<shopinfo::CStoreInfo>();
    const Variant empty{com::Ptr<com::Object>(fresh)};
    EXPECT_FALSE(Bool(Call(list.get(), "AddStore", {empty})));
    Put(fresh.get(), "StoreName", "New");
    Put(fresh.get(), "ServerPort", "1700");
    ASSERT_TRUE(Bool(Call(list.get(), "AddStore", {empty})));
    EXPECT_FALSE(registry::key_exists(registry::Hive::LocalMachine,
                                      "SOFTWARE\\Tessaro\\Store Information\\New"));
    Call(list.get(), "Save");
    EXPECT_EQ(1700, registry::read_integer(registry::Hive::LocalMachine,
                                           "SOFTWARE\\Tessaro\\Store Information\\New",
                                           "Server Port"));
}

TEST_F(ShopInfo, DeleteThenSaveWritesTheStoreBack) {
    SaveStore("A");
    auto list = com::MakeObject<shopinfo::CStoreInfoList>();
    Call(list.get(), "Load");
    const std::string key = "SOFTWARE\\Tessaro\\Store Information\\A";
    EXPECT_TRUE(Bool(Call(list.get(), "DeleteStore", {"A"})));
    EXPECT_FALSE(registry::key_exists(registry::Hive::LocalMachine, key));
    Call(list.get(), "Save");
    EXPECT_EQ("M-A", registry::read_string(registry::Hive::LocalMachine, key, "Merchant Number")
                         .value_or(""));
}

TEST_F(ShopInfo, LogonInfoLoadsOnlyAStoredUser) {
    SaveStore("A");
    auto logon = com::MakeObject<shopinfo::CStoreLogonInfo>();
    EXPECT_FALSE(Bool(Call(logon.get(), "Load", {"A"})));
    std::vector<Variant> none;
    Variant v;
    com::Query<com::IDispatch>(logon)->Invoke("SessionId", DispatchKind::kGet, none, &v);
    EXPECT_EQ(-1, std::get<std::int32_t>(v.value));
    EXPECT_EQ("", logon->store_name);

    Put(logon.get(), "StoreName", "A");
    Put(logon.get(), "Username", "web");
    Put(logon.get(), "Password", "pw");
    Put(logon.get(), "AutomaticLogon", true);
    Put(logon.get(), "SessionId", 9);
    EXPECT_TRUE(Bool(Call(logon.get(), "Save")));
    auto back = com::MakeObject<shopinfo::CStoreLogonInfo>();
    ASSERT_TRUE(Bool(Call(back.get(), "Load", {"A"})));
    EXPECT_EQ("pw", back->password);
    EXPECT_TRUE(back->automatic_logon);
    EXPECT_EQ(9, back->session_id);
    std::int32_t id = 0;
    EXPECT_EQ(com::S_OK, back->GetIdOfName("save", id));
    EXPECT_EQ(7, id);
}

TEST_F(ShopInfo, RegisteringAgainLeavesExactlyTheThreeProgIds) {
    ASSERT_EQ(com::S_OK, DllRegisterServer());
    ASSERT_EQ(com::S_OK, DllUnregisterServer());
    const auto progIds = [] {
        std::set<std::string> found;
        for (const std::string& k : registry::subkeys(registry::Hive::LocalMachine, "Software\\Classes"))
            if (k.rfind("Tessaro.", 0) == 0) found.insert(k);
        return found;
    };
    EXPECT_TRUE(progIds().empty());
    ASSERT_EQ(com::S_OK, DllRegisterServer());
    EXPECT_EQ((std::set<std::string>{"Tessaro.StoreInfo", "Tessaro.StoreInfoList",
                                     "Tessaro.StoreLogonInfo"}),
              progIds());
    com::Guid clsid;
    ASSERT_EQ(com::S_OK, com::CLSIDFromProgID("Tessaro.StoreLogonInfo", clsid));
    EXPECT_EQ(shopinfo::CLSID_StoreLogonInfo, clsid);
}

}  // namespace
