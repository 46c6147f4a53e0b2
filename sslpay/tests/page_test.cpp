#include "page.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "registry/registry.h"
#include "win32/message_box.h"

namespace sslpay {
namespace {

class Page : public ::testing::Test {
  protected:
    void SetUp() override {
        // Defaults and the site address come from a registry of the test's own.
        char pattern[] = "/tmp/sslpay-page-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir_ = pattern;
        registry::set_root(dir_);
        component_ = com::MakeObject<SSLCreditPayment>();
        component_->InitNew();
        objects_ = {com::Ptr<com::Object>(component_)};
        ASSERT_EQ(com::S_OK, page_.Activate(objects_));
    }
    std::string Text(const char* name) {
        std::vector<com::Variant> none;
        com::Variant v;
        component_->Invoke(name, com::DispatchKind::kGet, none, &v);
        std::string t;
        com::ToText(v, t);
        return t;
    }
    void TearDown() override {
        registry::set_root("");
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
    com::Ptr<SSLCreditPayment> component_;
    std::vector<com::Ptr<com::Object>> objects_;
    SSLCreditPaymentPage page_;
};

TEST_F(Page, ActivatesFromTheComponentAndAppliesBack) {
    EXPECT_EQ("test-jxq", page_.zrid);
    EXPECT_EQ(2, page_.applyWhen);
    EXPECT_EQ("1.0.0.1", page_.productVersion);
    std::vector<int> statuses;
    page_.onStatus = [&](int s) { statuses.push_back(s); };
    page_.secret = "";
    page_.ControlChanged();
    page_.zrid = "M7";
    page_.ControlChanged();
    EXPECT_EQ(std::vector<int>{3}, statuses);  // only the first change tells the site
    std::vector<com::Variant> old{com::Variant("old")};
    component_->Invoke("Secret", com::DispatchKind::kPut, old, nullptr);
    ASSERT_EQ(com::S_OK, page_.Apply(objects_));
    EXPECT_FALSE(page_.changed);
    EXPECT_EQ("M7", Text("ZRID"));
    EXPECT_EQ("", Text("Secret"));
    auto other = com::MakeObject<pipeline::Dictionary>();
    EXPECT_EQ(com::E_FAIL, page_.Apply({com::Ptr<com::Object>(other)}));
    SSLCreditPaymentPage fresh;
    EXPECT_EQ(com::E_FAIL, fresh.Activate({com::Ptr<com::Object>(other)}));
}

TEST_F(Page, CurrencyDialogPicksTheListedCurrencyOnlyWhenCodeAndDigitsMatch) {
    page_.currencyCode = "jpy";
    page_.currencyDigits = 2;
    {
        CurrencyDialog dialog(page_);
        EXPECT_EQ(0, dialog.selection());
        EXPECT_EQ("Unlisted Currency", dialog.Names()[0]);
        EXPECT_TRUE(dialog.combosEnabled());
        EXPECT_EQ("jpy", dialog.code);
        EXPECT_EQ(2, dialog.digits);
        dialog.Select(4);  // Italian Lira
        EXPECT_FALSE(dialog.combosEnabled());
        dialog.Ok();
    }
    EXPECT_EQ("itl", page_.currencyCode);
    EXPECT_EQ(0, page_.currencyDigits);
    EXPECT_TRUE(page_.changed);
    page_.currencyDigits = 12;
    CurrencyDialog clamped(page_);
    EXPECT_EQ(9, clamped.digits);
    page_.currencyCode = "usd", page_.currencyDigits = 2;
    EXPECT_EQ(7, CurrencyDialog(page_).selection());
}

TEST_F(Page, SecurityDialogWantsEachPasswordConfirmed) {
    page_.serverPassword = "stored";
    SecurityDialog dialog(page_);
    EXPECT_EQ("The server password and confirmation do not match.  Please try again.", dialog.Ok());
    EXPECT_EQ(217, dialog.focusControl);
    dialog.serverConfirm = "stored";
    dialog.proxyPassword = "p";
    EXPECT_EQ("The proxy password and confirmation do not match.  Please try again.", dialog.Ok());
    EXPECT_EQ(224, dialog.focusControl);
    dialog.proxyConfirm = "p";
    dialog.verify = false;
    EXPECT_EQ("", dialog.Ok());
    EXPECT_EQ("p", page_.proxyPassword);
    EXPECT_EQ(0, page_.verify);
    EXPECT_TRUE(page_.changed);
}

TEST_F(Page, AboutShowsTheVersionTexts) {
    EXPECT_EQ("About SSLCreditPayment", AboutCaption(kPlainBuild.pageTitle));
    const auto texts = AboutTexts(page_);
    ASSERT_EQ(6u, texts.size());
    EXPECT_EQ("Skyvellum SSLCreditPayment", texts[2]);
    EXPECT_EQ("1.0.0.1", texts[4]);
}

TEST_F(Page, HelpOpensTheSiteOrSaysWhyNot) {
    std::vector<std::string> shown;
    win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        shown.push_back(r.caption + ": " + r.text);
        return win32::kIdOk;
    });
    setenv("ZOV_SHELL_OPEN", "true", 1);
    EXPECT_EQ(com::S_OK, page_.Help(kPlainBuild));
    EXPECT_TRUE(shown.empty());
    setenv("ZOV_SHELL_OPEN", "false", 1);
    EXPECT_EQ(com::S_OK, page_.Help(kPlainBuild));
    unsetenv("ZOV_SHELL_OPEN");
    win32::set_message_box_handler({});
    EXPECT_EQ(std::vector<std::string>{"Error Opening File: Unable to open file "
                                       "\"https://skyvellum.example/\"."},
              shown);
}

}  // namespace
}  // namespace sslpay
