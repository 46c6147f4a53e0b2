#include "com/custom_interface.h"
#include "com/registration.h"
#include "fixture.h"
#include "storekeep/setup_objects.h"

namespace {

using registry::Hive;
using storekeep::CConfig;

class GetterTest : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        ASSERT_EQ(storekeep::CreateStoreRegistry(
                      Write("a.ini", "[@store@\\API\\DB]\n[@store@\\API\\MCT]\n"
                                     "[@store@\\API\\ADT\\Zeta]\nMerchBIN=1\nMerchID=2\n"
                                     "[@store@\\API\\ADT\\Alpha]\nMerchBIN=\n"
                                     "[@store@\\PayPage]\nSOBClsid=\n"),
                      "s1", "mtil_demo", "mtil", "secret", ""),
                  kStatusSuccess);
    }
    CConfig config_;
};

TEST_F(GetterTest, StoreInfoAcquirersAndMerchantValues) {
    EXPECT_EQ(config_.GetStoreInfo("s1", nullptr), kStatusSuccess);
    EXPECT_EQ(config_.GetStoreInfo("s2", nullptr), 0x41021);
    storekeep::StoreInfo info;
    info.admin_users = "untouched";
    ASSERT_EQ(config_.GetStoreInfo("s1", &info), kStatusSuccess);
    EXPECT_EQ(info.admin_users, "untouched");
    EXPECT_EQ(info.dsn, "mtil_demo");
    EXPECT_EQ(info.pwd, "secret");  // turned back from its protected form
    EXPECT_EQ(info.store_type, 0);
    EXPECT_TRUE(boxes_.empty());
    // Cut to the record's field of 64 units, its terminator included.
    registry::write_string(Hive::LocalMachine, StoreKey("s1") + "\\API\\DB", "DSN", std::string(70, 'd'));
    ASSERT_EQ(config_.GetStoreInfo("s1", &info), kStatusSuccess);
    EXPECT_EQ(info.dsn, std::string(63, 'd'));

    std::vector<std::string> acquirers;
    ASSERT_EQ(config_.GetAcquirers("s1", acquirers), kStatusSuccess);
    EXPECT_EQ(acquirers, (std::vector<std::string>{"Alpha", "Zeta"}));
    std::string bin, mid;
    EXPECT_EQ(config_.GetMBIN("s1", "Zeta", bin), kStatusSuccess);
    EXPECT_EQ(config_.GetMID("s1", "Zeta", mid), kStatusSuccess);
    EXPECT_EQ(bin + "/" + mid, "1/2");
    // An acquirer key without the value, and one that is no key of its own.
    EXPECT_EQ(config_.GetMID("s1", "Alpha", mid), 0x41022);
    EXPECT_EQ(config_.GetMBIN("s1", "Zeta\\..", bin), 0x41021);
    EXPECT_EQ(boxes_.size(), 2u);

    registry::set_refused_keys(Hive::LocalMachine, {StoreKey("s1") + "\\API\\ADT"});
    EXPECT_EQ(config_.GetAcquirers("s1", acquirers), 0x41021);
    EXPECT_TRUE(acquirers.empty());
    EXPECT_NE(Log().find("C266273: Unable to enumerate the acquirer key"), std::string::npos);
    EXPECT_EQ(boxes_.size(), 2u);  // no box for the enumeration
    registry::set_refused_keys(Hive::LocalMachine, {storekeep::kStoresKey});
    EXPECT_TRUE(config_.GetStores().empty());
    registry::set_refused_keys(Hive::LocalMachine, {});
    EXPECT_EQ(config_.GetStores(), std::vector<std::string>{"s1"});
}

TEST_F(GetterTest, OrderBuilderComponentsComePairedAndThePayPageKeepsTheChoice) {
    std::vector<std::string> names{"stale"}, clsids;
    ASSERT_EQ(config_.GetSobComponents(names, clsids), kStatusSuccess);
    EXPECT_TRUE(names.empty() && clsids.empty());
    const com::Guid first = com::MakeGuid("{00000002-0000-0000-0000-000000000001}"),
                    second = com::MakeGuid("{00000001-0000-0000-0000-000000000002}"),
                    other = com::MakeGuid("{00000003-0000-0000-0000-000000000003}");
    com::RegisterServer(first, "Basket Builder", "/x.so", "Both");
    com::WriteClassValue("CLSID\\" + com::ToString(first) + "\\AuxUserType\\3", "", "Basket");
    com::RegisterServer(second, "Order Form", "/y.so", "Both");
    com::RegisterServer(other, "Not a builder", "/z.so", "Both");
    for (const com::Guid& g : {first, second}) {
        com::RegisterImplementedCategory(g, storekeep::kCatidSobComponent);
    }
    ASSERT_EQ(config_.GetSobComponents(names, clsids), kStatusSuccess);
    EXPECT_EQ(names, (std::vector<std::string>{"Order Form", "Basket"}));
    EXPECT_EQ(clsids, (std::vector<std::string>{com::ToString(second), com::ToString(first)}));

    EXPECT_EQ(config_.SetSOBComponent("s1", clsids[0]), kStatusSuccess);
    EXPECT_EQ(registry::read_string(Hive::LocalMachine, StoreKey("s1") + "\\PayPage", "SOBClsid"),
              clsids[0]);
    registry::set_refused_keys(Hive::LocalMachine, {StoreKey("s1") + "\\PayPage"});
    EXPECT_EQ(config_.SetSOBComponent("s1", clsids[0]), 0x41021);
    EXPECT_NE(Log().find("C266273: Unable to open the registry: stores\\<store>\\PayPage"),
              std::string::npos);
}

TEST_F(GetterTest, TemplateReadersFindAcquirersLabelsAndTheProductionFile) {
    const std::string file = Write("t.ini",
                                   "[@store@\\API\\ADT\\]\n[@STORE@\\api\\adt\\B\\PDT\\0]\n"
                                   "[@store@\\API\\ADT\\C]\n"
                                   "[@store@\\API\\CDT\\V]\nCardLabel=\"VISA\"\n"
                                   "[@store@\\API\\CDT\\W]\nCardLabel=\"visa\"  \n"
                                   "[@store@\\API\\CDT\\M]\nCardLabel=\"Master Card\" x\n"
                                   "CardLabel=none\n");
    EXPECT_EQ(storekeep::GetTemplateAcquirer(file), "B\\PDT\\0");
    std::vector<std::string> labels{"old"};
    EXPECT_EQ(storekeep::ReadCardLabels(labels, file), 2);
    EXPECT_EQ(labels, (std::vector<std::string>{"VISA", "Master Card  x"}));
    EXPECT_EQ(storekeep::ReadCardLabels(labels, folder_ + "/missing.ini"), 0);

    std::string path;
    ASSERT_TRUE(storekeep::FindActivationIni(main_dir_ + "\\", path));
    EXPECT_TRUE(path.ends_with("firstbank.ini")) << path;
    EXPECT_FALSE(storekeep::FindActivationIni(folder_ + "\\nowhere\\", path));
}

}  // namespace
