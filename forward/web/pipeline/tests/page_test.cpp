#include <gtest/gtest.h>

#include "common/store_logon_settings.h"
#include "payment_page.h"
#include "registry/registry.h"
#include "yvauth_fixture.h"

namespace {

struct Page : yvauth_test::Component {
    com::Ptr<yvauth::CPaymentCCAuthPpg> page = com::MakeObject<yvauth::CPaymentCCAuthPpg>();
    void SetUp() override {
        for (const char* name : {"Web", "Shop", "Outlet"}) SaveStore(name, 1530);
        page->SetObjects({com::Ptr<com::Object>(component)});
    }
    void Put(const char* name, com::Variant v) {
        std::vector<com::Variant> args{std::move(v)};
        ASSERT_EQ(com::S_OK, component->Invoke(name, com::DispatchKind::kPut, args, nullptr));
    }
};

TEST_F(Page, TheControlsShowTheComponentAndApplyBack) {
    Put("StoreName", "Web");
    Put("AuthorizeOnly", false);
    ASSERT_EQ(com::S_OK, page->Activate());
    EXPECT_EQ((std::vector<std::string>{"Outlet", "Shop", "Web"}), page->StoreNames());
    EXPECT_EQ("Web", page->SelectedText());
    EXPECT_FALSE(page->authorize_only());
    EXPECT_TRUE(page->SecurityEnabled());
    EXPECT_EQ(com::S_FALSE, page->IsPageDirty());

    std::vector<com::Variant> shop{com::Variant("Shop")};
    ASSERT_EQ(com::S_OK, page->Invoke("StoreName", com::DispatchKind::kPut, shop, nullptr));
    page->SetAuthorizeOnly(true);
    EXPECT_EQ(com::S_OK, page->IsPageDirty());
    ASSERT_EQ(com::S_OK, page->Apply());
    EXPECT_EQ("Shop", component->store_name());
    EXPECT_TRUE(component->authorize_only());
    EXPECT_EQ(com::S_OK, component->IsDirty());

    // A component without a store: nothing selected, security off until a selection.
    auto fresh = com::MakeObject<yvauth::CPaymentCCAuth>();
    page->SetObjects({com::Ptr<com::Object>(fresh)});
    page->Activate();
    EXPECT_EQ(-1, page->selected());
    EXPECT_FALSE(page->SecurityEnabled());
    page->Select(0);
    EXPECT_TRUE(page->SecurityEnabled());
}

TEST_F(Page, ConfigureKeepsTheSelectionByPrefix) {
    Put("StoreName", "Shop");
    page->Activate();
    // The editor renames "Shop" to "Shopfront" and adds "Annex".
    page->runStoreEditor = [this] {
        registry::delete_key(registry::Hive::LocalMachine,
                             "SOFTWARE\\Tessaro\\Store Information\\Shop");
        SaveStore("Shopfront", 1530);
        SaveStore("Annex", 1530);
    };
    page->OnConfigure();
    EXPECT_EQ("Shopfront", page->SelectedText());
    // Nothing matches any more: nothing selected.
    page->runStoreEditor = [] {
        registry::delete_key(registry::Hive::LocalMachine,
                             "SOFTWARE\\Tessaro\\Store Information\\Shopfront");
    };
    page->OnConfigure();
    EXPECT_EQ(-1, page->selected());
    EXPECT_FALSE(page->SecurityEnabled());
    // Nothing remembered: the first entry.
    page->runStoreEditor = nullptr;
    page->OnConfigure();
    EXPECT_EQ("Annex", page->SelectedText());
}

TEST_F(Page, SecuritySavesTheLogonOnOkOnly) {
    Put("StoreName", "Web");
    page->Activate();
    yvauth::CStoreSecurityDlg shown;
    page->runSecurity = [&](yvauth::CStoreSecurityDlg& dlg) {
        shown = dlg;
        dlg.login_name = "web";
        dlg.password = "pw";
        dlg.automatic_logon = true;
        return false;
    };
    page->OnSecurity();
    fwd::CStoreLogonSettings s;
    EXPECT_EQ(0, s.Load("Web"));
    EXPECT_EQ("Web", shown.store_name);
    EXPECT_FALSE(shown.LoginEnabled());

    page->runSecurity = [](yvauth::CStoreSecurityDlg& dlg) {
        dlg.login_name = "web";
        dlg.password = "pw";
        dlg.automatic_logon = true;
        return true;
    };
    page->OnSecurity();
    ASSERT_EQ(1, s.Load("Web"));
    EXPECT_EQ("pw", s.GetPassword());
    EXPECT_TRUE(s.GetAutomaticLogon());
    EXPECT_EQ(-1, s.GetSessionId());
}

}  // namespace
