#include <gtest/gtest.h>

#include "com/registration.h"
#include "common/store_information.h"
#include "forward_client_folder.h"
#include "reply_fields.h"
#include "scripted_peer.h"
#include "yvr_payment.h"

extern "C" com::HRESULT DllRegisterServer();
extern "C" com::HRESULT DllUnregisterServer();
extern "C" com::HRESULT DllCanUnloadNow();

namespace {

using com::DispatchKind;
using com::Variant;

struct Payment : ::testing::Test {
    testing_support::ClientFolder folder;
    std::unique_ptr<fwdsim::ScriptedPeer> peer;
    com::Ptr<yvr::CYVRPayment> object = com::MakeObject<yvr::CYVRPayment>();

    void Serve(std::string_view script) {
        fwdsim::Script s;
        ASSERT_TRUE(s.Parse(script));
        peer = std::make_unique<fwdsim::ScriptedPeer>(std::move(s));
        fwd::CStoreInformation store;
        store.SetStoreName("Web");
        store.SetMerchantNumber("999999999911");
        store.SetStoreNumber("0011");
        store.SetServerAddress("127.0.0.1");
        store.SetServerPort(peer->port());
        ASSERT_EQ(1, store.Save());
    }
    com::HRESULT Put(std::string_view name, Variant v) {
        std::vector<Variant> args{std::move(v)};
        return object->Invoke(name, DispatchKind::kPut, args, nullptr);
    }
    Variant Get(std::string_view name) {
        std::vector<Variant> none;
        Variant v;
        EXPECT_EQ(com::S_OK, object->Invoke(name, DispatchKind::kGet, none, &v)) << name;
        return v;
    }
    std::string Text(std::string_view name) {
        std::string t;
        com::ToText(Get(name), t);
        return t;
    }
    std::int32_t Call(std::string_view method) {
        std::vector<Variant> none;
        Variant v;
        EXPECT_EQ(com::S_OK, object->Invoke(method, DispatchKind::kMethod, none, &v));
        std::int32_t status = 99;
        com::ToInt32(v, status);
        return status;
    }
    fwd::CTransactionMessage LastRequest() {
        const auto requests = peer->Requests();
        return requests.empty() ? fwd::CTransactionMessage() : requests.back();
    }
};

TEST_F(Payment, APurchaseSendsTheStoreAndEveryAmount) {
    Serve("*|0\n");
    ASSERT_EQ(com::S_OK, Put("StoreName", "Web"));
    ASSERT_EQ(com::S_OK, Put("PurchaseAmount", 19.99));
    ASSERT_EQ(com::S_OK, Put("AccountNumber", "4111111111111111"));
    ASSERT_EQ(com::S_OK, Put("CardHolderName", "Ren\xC3\xA9\xE4\xB8\xAD"));
    EXPECT_EQ(0, Call("ExecuteActivePurchase"));
    const auto r = LastRequest();
    EXPECT_EQ(250, r.GetMessageType());
    EXPECT_EQ(20, r.GetTransactionCode());
    EXPECT_EQ(-1, r.GetSessionId());
    EXPECT_EQ("999999999911", std::string(r.GetMerchantNumber()));
    EXPECT_EQ("0011", std::string(r.GetStoreNumber()));
    EXPECT_EQ("1999", std::string(r.GetPurchaseAmount()));
    EXPECT_EQ("0", std::string(r.GetTotalPurchaseAmount()));
    EXPECT_EQ("0", std::string(r.GetOptionalAmount()));
    EXPECT_EQ("4111111111111111", std::string(r.GetAccountNumber()));
    EXPECT_EQ("Ren\xE9?", std::string(r.GetCardHolderName()));
    EXPECT_EQ("", std::string(r.GetTransactionDate()));
    EXPECT_EQ("", std::string(r.GetExpirationDate()));
}

TEST_F(Payment, ExpirationDatesTimesAndCentsAsSent) {
    Serve("*|0\n");
    struct Case {
        std::int32_t month, year;
        const char* amount;
        const char* field31;
        const char* cents;
    };
    const Case cases[] = {
        {3, 2002, "12.345", "0302", "1234"},
        {12, -1, "-12.345", "", "-1234"},
        {-1, 2002, "0.009", "", "0"},
        {7, 2001, "-0.01", "0701", "-1"},
    };
    for (const Case& c : cases) {
        object->ResetValues();
        Put("StoreName", "Web");
        Put("ExpirationMonth", c.month);
        Put("ExpirationYear", c.year);
        ASSERT_EQ(com::S_OK, Put("OptionalAmount", c.amount));
        ASSERT_EQ(0, Call("ExecutePassiveAuthorization"));
        const auto r = LastRequest();
        EXPECT_EQ(10, r.GetTransactionCode());
        EXPECT_EQ(c.field31, std::string(r.GetExpirationDate())) << c.month << "/" << c.year;
        EXPECT_EQ(c.cents, std::string(r.GetOptionalAmount())) << c.amount;
    }
    // A date of 0.0 is refused and leaves the date null; any other gives its own fields.
    object->ResetValues();
    Put("StoreName", "Web");
    EXPECT_EQ(com::E_POINTER, Put("TransactionDate", com::Date{0.0}));
    EXPECT_TRUE(Get("TransactionDate").empty());
    ASSERT_EQ(com::S_OK, Put("TransactionTime", com::Date{36530.75}));
    EXPECT_EQ(com::E_POINTER, Put("CardType", Variant()));
    ASSERT_EQ(com::S_OK, Put("SessionId", 0));
    ASSERT_EQ(0, Call("ExecuteLookUp"));
    const auto r = LastRequest();
    EXPECT_EQ(10001, r.GetTransactionCode());
    EXPECT_EQ("", std::string(r.GetTransactionDate()));
    EXPECT_EQ("180000", std::string(r.GetTransactionTime()));
    EXPECT_EQ(0, r.GetSessionId());
}

TEST_F(Payment, AnUnknownStoreSendsNothing) {
    Serve("*|0\n");
    Put("StoreName", "Nope");
    EXPECT_EQ(-53, Call("ExecuteActivePurchase"));
    EXPECT_EQ(0, peer->Connections());
    std::vector<Variant> none;
    EXPECT_EQ(com::E_POINTER,
              object->Invoke("ExecuteActivePurchase", DispatchKind::kMethod, none, nullptr));
    EXPECT_EQ(com::E_POINTER, object->Invoke("StoreName", DispatchKind::kGet, none, nullptr));
}

TEST_F(Payment, AReplyFillsThePropertiesAFailedOneNone) {
    Serve("20|0|session=12|0=00|1=PHONEY|3=000105|4=235958|31=1228|40=2500|1003=001000000042\n"
          "20|1003|1=OTHER|3=991231\n"
          "10|0|3=991231|45=-7\n");
    Put("StoreName", "Web");
    Put("CardHolderName", "Jo Doe");
    Put("PurchaseAmount", "19.99");
    ASSERT_EQ(0, Call("ExecuteActivePurchase"));
    EXPECT_EQ(36530.0, std::get<com::Date>(Get("TransactionDate").value).days);
    com::DateParts t;
    ASSERT_TRUE(com::DateToParts(std::get<com::Date>(Get("TransactionTime").value), t));
    EXPECT_EQ(std::make_tuple(1899, 12, 30, 23, 59, 58),
              std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second));
    EXPECT_EQ("", Text("CardHolderName"));  // not carried back: empty, not what was sent
    EXPECT_EQ("PHONEY", Text("ApprovalCode"));
    EXPECT_EQ("001000000042", Text("YVSequenceNumber"));
    EXPECT_EQ(12, std::get<std::int32_t>(Get("SessionId").value));
    EXPECT_EQ(12, std::get<std::int32_t>(Get("ExpirationMonth").value));
    EXPECT_EQ(28, std::get<std::int32_t>(Get("ExpirationYear").value));
    EXPECT_EQ(250000, std::get<com::Currency>(Get("PurchaseAmount").value).value);
    EXPECT_EQ("Web", Text("StoreName"));

    // 1003: the status comes back and nothing changes.
    EXPECT_EQ(1003, Call("ExecuteActivePurchase"));
    EXPECT_EQ("PHONEY", Text("ApprovalCode"));
    EXPECT_EQ(36530.0, std::get<com::Date>(Get("TransactionDate").value).days);
    // The next call resends what the reply filled in, the session included.
    EXPECT_EQ(12, LastRequest().GetSessionId());
    EXPECT_EQ("PHONEY", std::string(LastRequest().GetApprovalCode()));

    ASSERT_EQ(0, Call("ExecutePassiveAuthorization"));
    EXPECT_EQ(36525.0, std::get<com::Date>(Get("TransactionDate").value).days);
    EXPECT_EQ(-700, std::get<com::Currency>(Get("OptionalAmount").value).value);
    EXPECT_EQ(-1, std::get<std::int32_t>(Get("SessionId").value));
}

TEST_F(Payment, SessionsAndStatusTexts) {
    Serve("11000|0|session=77\n11001|0\n");
    Put("StoreName", "Web");
    Put("SessionUsername", "web");
    Put("SessionPassword", "pw");
    EXPECT_EQ(0, Call("BeginSession"));
    EXPECT_EQ(11000, LastRequest().GetTransactionCode());
    EXPECT_EQ("pw", std::string(LastRequest().GetSessionPassword()));
    EXPECT_EQ(77, std::get<std::int32_t>(Get("SessionId").value));
    EXPECT_EQ(0, Call("EndSession"));
    EXPECT_EQ(77, LastRequest().GetSessionId());

    const std::pair<std::int32_t, const char*> texts[] = {
        {0, "Success"},
        {85, "Success"},
        {7, "POS-Port Device Failure on Tessaro server."},
        {1003, "User session with Tessaro has timed out."},
        {-53, "Couldn't find StoreName in the registry."},
        {-100, "Invalid version of API is requested."},
        {42, "Couldn't find error text for error code 42"},
    };
    for (const auto& [status, text] : texts) {
        std::vector<Variant> args{Variant(status)};
        Variant v;
        ASSERT_EQ(com::S_OK,
                  object->Invoke("YVGetReturnStatusMessage", DispatchKind::kMethod, args, &v));
        ASSERT_NE(nullptr, v.text());
        EXPECT_EQ(text, *v.text()) << status;
    }
}

TEST(PaymentFields, RepliesThatMakeNoValueLeaveNone) {
    EXPECT_FALSE(yvr::ParseDate("001305"));
    EXPECT_FALSE(yvr::ParseDate("010229"));
    EXPECT_FALSE(yvr::ParseDate("-10105"));
    EXPECT_FALSE(yvr::ParseTime("246000"));
    EXPECT_FALSE(yvr::ParseCents("99999999999999999999"));
    EXPECT_EQ(1900 + 51, [] {
        com::DateParts p;
        com::DateToParts(*yvr::ParseDate("510101"), p);
        return p.year;
    }());
    EXPECT_EQ(std::make_pair(3, 2), yvr::ParseExpiration("0302"));
    EXPECT_EQ(std::make_pair(0, 0), yvr::ParseExpiration("abc"));
}

TEST(PaymentModule, RegistersItsKeysAndRemovesThem) {
    testing_support::ClientFolder folder;
    ASSERT_EQ(com::S_OK, DllRegisterServer());
    std::string v;
    const std::string cls = "CLSID\\{C24558C7-F3A4-407F-9AC5-EF18A91F11EE}";
    EXPECT_TRUE(com::ReadClassValue("Tessaro.Payment\\CurVer", "", v));
    EXPECT_EQ("Tessaro.Payment.1", v);
    EXPECT_TRUE(com::ReadClassValue(cls + "\\InprocServer32", "ThreadingModel", v));
    EXPECT_EQ("Both", v);
    EXPECT_TRUE(com::ReadClassValue("TypeLib\\{9C17E100-7166-45DE-B422-F043FE83567E}\\1.0", "", v));
    EXPECT_EQ("Payment 2.5 Type Library", v);
    com::Guid clsid;
    ASSERT_EQ(com::S_OK, com::CLSIDFromProgID("Tessaro.Payment", clsid));
    EXPECT_EQ(yvr::CLSID_YVRPayment, clsid);
    ASSERT_EQ(com::S_OK, DllUnregisterServer());
    EXPECT_FALSE(com::ReadClassValue(cls + "\\InprocServer32", "", v));
    EXPECT_FALSE(com::ReadClassValue("Tessaro.Payment\\CurVer", "", v));
    EXPECT_FALSE(registry::key_exists(registry::Hive::LocalMachine, "Software\\Classes\\" + cls));
    EXPECT_EQ(com::REGDB_E_CLASSNOTREG, com::CLSIDFromProgID("Tessaro.Payment.1", clsid));

    EXPECT_EQ(com::S_OK, DllCanUnloadNow());
    {
        auto held = com::MakeObject<yvr::CYVRPayment>();
        EXPECT_EQ(com::S_FALSE, DllCanUnloadNow());
    }
    EXPECT_EQ(com::S_OK, DllCanUnloadNow());
}

}  // namespace
