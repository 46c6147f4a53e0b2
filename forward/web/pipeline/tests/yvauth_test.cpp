#include <gtest/gtest.h>

#include "com/registration.h"
#include "common/store_logon_settings.h"
#include "payment_page.h"
#include "registry/registry.h"
#include "yvauth_fixture.h"

extern "C" com::HRESULT DllRegisterServer();
extern "C" com::HRESULT DllUnregisterServer();

namespace {

using yvauth_test::Component;

TEST_F(Component, AnApprovalFillsTheOrder) {
    Serve("10|0|0=85|1=PHONEY|2=APPROVAL PHONEY|3=000105|37=VISA|1003=001000000001\n");
    CardOrder();
    com::HRESULT hr = com::E_FAIL;
    EXPECT_EQ(1, Execute(&hr));
    EXPECT_EQ(com::S_OK, hr);
    ASSERT_EQ(1u, peer->Requests().size());
    const auto r = peer->Requests()[0];
    EXPECT_EQ(10, r.GetTransactionCode());
    EXPECT_EQ(-1, r.GetSessionId());
    EXPECT_EQ("1228", std::string(r.GetExpirationDate()));
    EXPECT_EQ("1999", std::string(r.GetPurchaseAmount()));
    EXPECT_EQ(" 12345", std::string(r.GetAddressVerificationField()));
    EXPECT_EQ("4111111111111111", std::string(r.GetAccountNumber()));
    EXPECT_EQ("999999999911", std::string(r.GetMerchantNumber()));
    EXPECT_EQ("APPROVED", Key("_payment_auth_code"));
    EXPECT_EQ("0", Key("_tessaro_return_status"));
    EXPECT_EQ("85", Key("_tessaro_response_code"));
    EXPECT_EQ("PHONEY", Key("_tessaro_approval_code"));
    EXPECT_EQ("APPROVAL PHONEY", Key("_tessaro_auth_message"));
    EXPECT_EQ("VISA", Key("_tessaro_card_type"));
    EXPECT_EQ("001000000001", Key("_tessaro_sequence_number"));
    EXPECT_EQ("", Key("_tessaro_cardholder_name"));
    EXPECT_EQ("", Key("_Purchase_Errors"));

    // Once authorized, a second run leaves the order alone.
    EXPECT_EQ(1, Execute());
    EXPECT_EQ(1u, peer->Requests().size());
}

TEST_F(Component, ADenialAddsThePurchaseError) {
    Serve("20|0|0=05|2=DECLINE\n");
    CardOrder();
    order->PutValue("bill_to_street", "1 Main St");
    order->PutValue("_tessaro_purchase_id", "P-7");
    std::vector<com::Variant> off{com::Variant(false)};
    component->Invoke("AuthorizeOnly", com::DispatchKind::kPut, off, nullptr);
    EXPECT_EQ(3, Execute());
    const auto r = peer->Requests().at(0);
    EXPECT_EQ(20, r.GetTransactionCode());
    EXPECT_EQ("1 Main St 12345", std::string(r.GetAddressVerificationField()));
    EXPECT_EQ("P-7", std::string(r.GetPurchaseIdentifier()));
    EXPECT_EQ("DENIED", Key("_payment_auth_code"));
    EXPECT_EQ("0", Key("_tessaro_return_status"));
    EXPECT_EQ("05", Key("_tessaro_response_code"));
    EXPECT_EQ("DECLINE", Key("_tessaro_auth_message"));
    EXPECT_EQ("(none)", Key("_tessaro_approval_code"));
    EXPECT_EQ("Unable to authorize payment.", Key("_Purchase_Errors"));
}

TEST_F(Component, OrdersThatAreNotItsOwnPassUntouched) {
    Serve("*|0|0=00\n");
    struct Case {
        const char* key;
        com::Variant value;
    };
    const Case cases[] = {
        {"_payment_method", com::Variant("VISA")},
        {"_payment_method", com::Variant("creditcard")},
        {"_cc_number", com::Variant()},
        {"_cc_expmonth", com::Variant("twelve")},
        {"_payment_auth_code", com::Variant("APPROVED")},
    };
    for (const Case& c : cases) {
        order = pipeline::NewOrderForm();
        CardOrder();
        order->PutValue(c.key, c.value);
        EXPECT_EQ(1, Execute()) << c.key;
        EXPECT_EQ("(none)", Key("_tessaro_return_status")) << c.key;
    }
    EXPECT_EQ(0, peer->Connections());
    std::int32_t level = 0;
    EXPECT_EQ(com::E_INVALIDARG, component->Execute(nullptr, context.get(), 0, &level));
}

TEST_F(Component, ErrorsOfTheStoreAndTheServerGoToThePurchaseErrors) {
    Serve("10|61\n");
    CardOrder();
    EXPECT_EQ(3, Execute());
    EXPECT_EQ("61", Key("_tessaro_return_status"));
    // The site does not know "yvr_err_exp_date_fmt": nothing is added, the level stands.
    EXPECT_EQ("", Key("_Purchase_Errors"));

    order = pipeline::NewOrderForm();
    CardOrder();
    std::vector<com::Variant> name{com::Variant("Nope")};
    component->Invoke("StoreName", com::DispatchKind::kPut, name, nullptr);
    EXPECT_EQ(1, Execute());
    EXPECT_EQ("-53", Key("_tessaro_return_status"));
    EXPECT_EQ("We cannot find the store.", Key("_Purchase_Errors"));
    EXPECT_EQ(1, peer->Connections());

    const std::pair<std::int32_t, yvauth::StatusError> table[] = {
        {7, {"yvr_err_posport", 1}},     {113, {"yvr_err_amt_invalid", 3}},
        {-15, {"yvr_err_socket_read", 1}}, {1009, {"yvr_err_return_amount_limit_reached", 1}},
        {-11, {"pur_badpayment", 3}},    {42, {"pur_badpayment", 3}},
    };
    for (const auto& [status, error] : table) {
        EXPECT_STREQ(error.name, yvauth::ErrorOfStatus(status).name) << status;
        EXPECT_EQ(error.level, yvauth::ErrorOfStatus(status).level) << status;
    }
}

struct Logon : Component {
    void StoreLogon(const char* automatic) {
        const std::string key = "SOFTWARE\\Tessaro\\Store Information\\Web";
        fwd::CStoreLogonSettings s;
        s.Load("Web");
        s.SetUsername("web");
        s.SetPassword("pw");
        s.SetSessionId(-1);
        ASSERT_EQ(1, s.Save());
        registry::write_string(registry::Hive::LocalMachine, key, "AutomaticLogon", automatic);
    }
    std::int32_t SavedSession() {
        fwd::CStoreLogonSettings s;
        s.Load("Web");
        return s.GetSessionId();
    }
};

TEST_F(Logon, AStoreWithoutASessionLogsOnFirstAndKeepsTheId) {
    Serve("11000|0|session=77\n10|0|0=00|session=77\n");
    StoreLogon("TRUE");
    CardOrder();
    order->PutValue("_tessaro_user_name", "clerk");
    EXPECT_EQ(1, Execute());
    const auto r = peer->Requests();
    ASSERT_EQ(2u, r.size());
    EXPECT_EQ(11000, r[0].GetTransactionCode());
    EXPECT_EQ("web", std::string(r[0].GetSessionUsername()));
    EXPECT_EQ("pw", std::string(r[0].GetSessionPassword()));
    EXPECT_EQ("clerk", std::string(r[0].GetUserName()));
    EXPECT_EQ(10, r[1].GetTransactionCode());
    EXPECT_EQ(77, r[1].GetSessionId());
    EXPECT_EQ("", std::string(r[1].GetSessionPassword()));
    EXPECT_EQ(77, SavedSession());
    EXPECT_EQ("APPROVED", Key("_payment_auth_code"));

    // The next order sends the kept id and logs on no more.
    order = pipeline::NewOrderForm();
    CardOrder();
    EXPECT_EQ(1, Execute());
    ASSERT_EQ(3u, peer->Requests().size());
    EXPECT_EQ(77, peer->Requests()[2].GetSessionId());
}

TEST_F(Logon, ATimedOutSessionGetsOneLogonAndOneResend) {
    Serve("10|1003\n10|0|0=00\n11000|0|session=78\n");
    StoreLogon("TRUE");
    fwd::CStoreLogonSettings s;
    s.Load("Web");
    s.SetSessionId(5);
    s.Save();
    CardOrder();
    EXPECT_EQ(1, Execute());
    const auto r = peer->Requests();
    ASSERT_EQ(3u, r.size());
    EXPECT_EQ(5, r[0].GetSessionId());
    EXPECT_EQ(11000, r[1].GetTransactionCode());
    // The resend is the order's transaction again, not the refusal read back.
    EXPECT_EQ(10, r[2].GetTransactionCode());
    EXPECT_EQ(78, r[2].GetSessionId());
    EXPECT_EQ("4111111111111111", std::string(r[2].GetAccountNumber()));
    EXPECT_EQ("1999", std::string(r[2].GetPurchaseAmount()));
    EXPECT_EQ("APPROVED", Key("_payment_auth_code"));
    EXPECT_EQ(78, SavedSession());
}

TEST_F(Logon, ASecondRefusalEndsTheOrder) {
    Serve("10|1003\n11000|0|session=78\n");
    StoreLogon("TRUE");
    CardOrder();
    EXPECT_EQ(1, Execute());
    // Logon, the order, logon, the resend: then it stops.
    ASSERT_EQ(4u, peer->Requests().size());
    EXPECT_EQ("1003", Key("_tessaro_return_status"));
    EXPECT_EQ("Your session has timed out.", Key("_Purchase_Errors"));
    EXPECT_EQ("(none)", Key("_payment_auth_code"));
}

TEST_F(Logon, OnlyExactlyTrueTurnsTheAutomaticLogonOn) {
    Serve("10|0|0=00\n");
    StoreLogon("true");
    CardOrder();
    EXPECT_EQ(1, Execute());
    ASSERT_EQ(1u, peer->Requests().size());
    EXPECT_EQ(10, peer->Requests()[0].GetTransactionCode());
    EXPECT_EQ(-1, peer->Requests()[0].GetSessionId());
}

TEST_F(Logon, AFailedLogonIsTheOrdersError) {
    Serve("11000|1001\n");
    StoreLogon("TRUE");
    CardOrder();
    EXPECT_EQ(1, Execute());
    ASSERT_EQ(1u, peer->Requests().size());
    EXPECT_EQ("1001", Key("_tessaro_return_status"));
    EXPECT_EQ(-1, SavedSession());
}

TEST(Persistence, TheStreamFormAndTheModifiedFlag) {
    auto c = com::MakeObject<yvauth::CPaymentCCAuth>();
    std::vector<com::Variant> name{com::Variant("AB")};
    ASSERT_EQ(com::S_OK, c->Invoke("StoreName", com::DispatchKind::kPut, name, nullptr));
    EXPECT_EQ(com::S_OK, c->IsDirty());
    auto stream = com::MakeObject<com::MemoryStream>();
    ASSERT_EQ(com::S_OK, c->Save(stream.get(), true));
    EXPECT_EQ(com::S_FALSE, c->IsDirty());
    EXPECT_EQ(std::string("\x06\0\0\0A\0B\0\0\0\x01\0\0\0", 14), stream->bytes());
    std::uint64_t size = 0;
    ASSERT_EQ(com::S_OK, c->GetSizeMax(&size));
    EXPECT_EQ(14u, size);
    EXPECT_EQ(com::E_INVALIDARG, c->GetSizeMax(nullptr));

    auto back = com::MakeObject<yvauth::CPaymentCCAuth>();
    stream->Rewind();
    ASSERT_EQ(com::S_OK, back->Load(stream.get()));
    EXPECT_EQ("AB", back->store_name());
    EXPECT_TRUE(back->authorize_only());
    EXPECT_EQ(com::S_FALSE, back->IsDirty());

    // An empty name is saved as length 0; a damaged stream loads nothing.
    back->InitNew();
    std::vector<com::Variant> off{com::Variant(std::int32_t{0})};
    back->Invoke("AuthorizeOnly", com::DispatchKind::kPut, off, nullptr);
    auto empty = com::MakeObject<com::MemoryStream>();
    ASSERT_EQ(com::S_OK, back->Save(empty.get(), false));
    EXPECT_EQ(std::string(8, '\0'), empty->bytes());
    EXPECT_EQ(com::S_OK, back->IsDirty());
    for (const std::string& damaged :
         {std::string("\x06\0\0\0A\0", 6), std::string("\x05\0\0\0A\0B\0\0\0\0\0\0", 13),
          std::string("\xFF\xFF\xFF\x7F", 4), std::string("\x04\0\0", 3)}) {
        auto s = com::MakeObject<com::MemoryStream>(damaged);
        EXPECT_TRUE(com::Failed(c->Load(s.get()))) << damaged.size();
        EXPECT_EQ("AB", c->store_name());
    }
    com::Guid clsid;
    ASSERT_EQ(com::S_OK, c->GetClassID(clsid));
    EXPECT_EQ(yvauth::CLSID_PaymentCCAuth, clsid);
    std::vector<com::Guid> pages;
    ASSERT_EQ(com::S_OK, c->GetPages(pages));
    EXPECT_EQ(std::vector<com::Guid>{yvauth::CLSID_PaymentCCAuthPpg}, pages);
}

TEST(Registration, CategoriesAndTheirRemoval) {
    testing_support::ClientFolder folder;
    ASSERT_EQ(com::S_OK, DllRegisterServer());
    const std::string cls = "CLSID\\{244BE45E-4822-460C-BD17-C18A3BBAC9FA}";
    std::string v;
    for (const char* cat : {"{BFEB6C97-DA5D-4415-A5F7-03C07FFCC0F0}",
                            "{E6814279-46F0-418D-8163-6C55A73170C2}"})
        EXPECT_TRUE(com::ReadClassValue(cls + "\\Implemented Categories\\" + cat, "", v)) << cat;
    ASSERT_TRUE(com::ReadClassValue(cls + "\\AuxUserType\\2", "", v));
    EXPECT_EQ("Tessaro Payment Component", v);
    ASSERT_TRUE(com::ReadClassValue(cls + "\\InprocServer32", "ThreadingModel", v));
    EXPECT_EQ("both", v);
    com::Guid clsid;
    ASSERT_EQ(com::S_OK, com::CLSIDFromProgID("Tessaro.MSCSPayment", clsid));
    EXPECT_EQ(yvauth::CLSID_PaymentCCAuth, clsid);
    ASSERT_EQ(com::S_OK, com::CLSIDFromProgID("Tessaro.MSCSPaymentPpg.1", clsid));
    EXPECT_EQ(yvauth::CLSID_PaymentCCAuthPpg, clsid);
    ASSERT_EQ(com::S_OK, DllUnregisterServer());
    EXPECT_FALSE(registry::key_exists(registry::Hive::LocalMachine, "Software\\Classes\\" + cls));
    EXPECT_EQ(com::REGDB_E_CLASSNOTREG, com::CLSIDFromProgID("Tessaro.MSCSPayment", clsid));
}

}  // namespace
