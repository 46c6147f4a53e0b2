#include "teller_fixture.h"

#include "win32/clock.h"

namespace teller_test {
namespace {

void Authorization(Teller& t, const char* amount) {
    t.Open(TxType::PassiveAuthorization);
    t.view.Value(In::AccountNumber) = "4111111111111111";
    t.view.Value(In::ExpirationDate) = "12/30";
    t.view.Value(In::Amount) = amount;
}

// An authorization approved with its reply fields.
std::int32_t Approve(const std::string& name, Block& b, const char* code) {
    if (name == "YVPassiveAuthorization") {
        b.Set("ResponseCode", code);
        b.Set("ApprovalCode", "AB1234");
        b.Set("TransactionDate", "260101");
        b.Set("AuthorizationSourceCode", "5");
        b.Set("SequenceNumber", "001000000042");
        b.Set("RetrievalReferenceNumber", "600112345678");
        b.Set("AuthorizationResponseMessage", "APPROVAL");
    }
    return 0;
}

TEST_F(Teller, ASecondOkUnchangedAsksBeforeDuplicatingAndAChangeDoesNot) {
    Authorization(*this, "$0.00");
    view.OnSend();
    EXPECT_TRUE(view.Submitted());
    answers = {win32::kIdNo};
    view.OnSend();
    EXPECT_EQ(boxes, std::vector<std::string>{
                         "WARNING: You are about to duplicate the previous transaction. \nDo you want to continue?"});
    EXPECT_EQ(library.Names(), std::vector<std::string>{"YVPassiveAuthorization"});
    Type(In::Amount, "5");
    view.OnSend();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(library.Names().size(), 2u);
}

TEST_F(Teller, AnApprovedAuthorizationMadeAPurchaseSendsItsCodesAsAnOfflinePurchase) {
    library.reply = [](const std::string& n, Block& b) { return Approve(n, b, "85"); };
    dialogs.authChoice = 1;
    Authorization(*this, "$12.34");
    view.Value(In::User1) = "till 4";
    view.OnSend();
    EXPECT_EQ(dialogs.authDialogs, 1);
    EXPECT_EQ(library.Names(), (std::vector<std::string>{"YVPassiveAuthorization", "YVOfflinePurchase"}));
    const Block& authorization = library.Last("YVPassiveAuthorization");
    EXPECT_EQ(authorization.Version(), 25);
    EXPECT_EQ(authorization.Get("StoreName"), "Demonstration Store");
    EXPECT_EQ(authorization.Get("UserName"), "clerk");
    EXPECT_EQ(authorization.Get("ExpirationDate"), "1230");
    EXPECT_EQ(authorization.Get("PurchaseAmount"), "1234");
    EXPECT_EQ(authorization.Get("UserDefined1"), "till 4");
    EXPECT_EQ(authorization.SessionId(), -1);
    const Block& purchase = library.Last("YVOfflinePurchase");
    EXPECT_EQ(purchase.Get("ApprovalCode"), "AB1234");
    EXPECT_EQ(purchase.Get("TransactionDate"), "260101");
    EXPECT_EQ(purchase.Get("AuthorizationSourceCode"), "5");
    EXPECT_EQ(purchase.Get("ParentSequenceNumber"), "001000000042");
    EXPECT_EQ(purchase.Get("RetrievalReferenceNumber"), "600112345678");
    EXPECT_EQ(purchase.Get("PurchaseAmount"), "1234");
    EXPECT_EQ(view.OpenedType(), TxType::PassiveAuthorization);
}

TEST_F(Teller, DecliningTheAuthorizationReversesItInFull) {
    library.reply = [](const std::string& n, Block& b) { return Approve(n, b, "00"); };
    dialogs.authChoice = 2;
    Authorization(*this, "$12.34");
    view.OnSend();
    const Block& reversal = library.Last("YVPassiveOnlineAuthorizationReversal");
    EXPECT_EQ(reversal.Get("TotalPurchaseAmount"), "1234");
    EXPECT_EQ(reversal.Get("PurchaseAmount"), "0");
    EXPECT_EQ(reversal.Get("ParentSequenceNumber"), "001000000042");
    EXPECT_EQ(reversal.Get("ApprovalCode"), "AB1234");
    EXPECT_TRUE(view.Value(In::PreviousAmount).empty());
    EXPECT_TRUE(view.Value(In::ParentSequenceNumber).empty());
}

TEST_F(Teller, FollowUpsDependOnAmountAndResponse) {
    struct Case {
        const char* amount;
        const char* response;
        std::optional<std::string> callCode;
        int authDialogs;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"$0.00", "00", std::nullopt, 0, {"YVPassiveAuthorization"}},
        {"$1.00", "05", std::nullopt, 0, {"YVPassiveAuthorization"}},
        {"$1.00", "01", std::nullopt, 0, {"YVPassiveAuthorization"}},
        {"$1.00", "02", "VOICE1", 1, {"YVPassiveAuthorization", "YVManualAuthorization"}},
    };
    for (const Case& c : cases) {
        library.sent.clear();
        dialogs.authDialogs = 0;
        dialogs.callCode = c.callCode;
        library.reply = [&](const std::string& n, Block& b) { return Approve(n, b, c.response); };
        Authorization(*this, c.amount);
        view.OnSend();
        EXPECT_EQ(dialogs.authDialogs, c.authDialogs) << c.response;
        EXPECT_EQ(library.Names(), c.sent) << c.response;
    }
    const Block& manual = library.Last("YVManualAuthorization");
    EXPECT_EQ(manual.Get("ApprovalCode"), "VOICE1");
    EXPECT_EQ(manual.Get("ParentSequenceNumber"), "001000000042");
    EXPECT_EQ(view.ResultValue(Out::AuthorizationMessage), "MANUAL AUTH");
}

TEST_F(Teller, AReferredActivePurchaseBecomesAnOfflinePurchase) {
    library.reply = [](const std::string& n, Block& b) {
        if (n == "YVActivePurchase") {
            b.Set("ResponseCode", "02");
            b.Set("SequenceNumber", "001000000007");
            b.Set("TransactionDate", "260102");
        }
        return 0;
    };
    dialogs.callCode = "ZZ9999";
    Open(TxType::ActivePurchase);
    view.Value(In::AccountNumber) = "4111111111111111";
    view.Value(In::ExpirationDate) = "12/30";
    view.Value(In::Amount) = "$5.00";
    view.OnSend();
    const Block& offline = library.Last("YVOfflinePurchase");
    EXPECT_EQ(offline.Get("ApprovalCode"), "ZZ9999");
    EXPECT_EQ(offline.Get("ParentSequenceNumber"), "001000000007");
    EXPECT_EQ(offline.Get("TransactionDate"), "260102");
    EXPECT_EQ(view.OpenedType(), TxType::ActivePurchase);
}

TEST_F(Teller, AReturnCarriesTodayAndAnOfflinePurchaseTheAddressCodeLetter) {
    win32::clock::use_manual({2001, 3, 5, 10, 0, 0, 1});
    Open(TxType::Return);
    view.Value(In::AccountNumber) = "4111111111111111";
    view.Value(In::Amount) = "$3.00";
    view.OnSend();
    EXPECT_EQ(library.Last("YVOfflineReturn").Get("TransactionDate"), "010305");
    EXPECT_EQ(view.Value(In::TransactionDate), "010305");

    Open(TxType::OfflinePurchase);
    view.Value(In::AccountNumber) = "4111111111111111";
    view.Value(In::Amount) = "$3.00";
    view.Value(In::ApprovalCode) = "123456";
    view.Value(In::TransactionDate) = "010305";
    view.Value(In::AddressResultCode) = "Y - Exact Match, 5 digit zip";
    view.OnSend();
    EXPECT_EQ(library.Last("YVOfflinePurchase").Get("AddressVerificationResultCode"), "Y");
    EXPECT_EQ(view.ResultValue(Out::ApprovalCode), "123456");
    win32::clock::use_real();
}

TEST_F(Teller, ALookupInAReversalSumsTheAmountsIntoPreviousAmount) {
    library.reply = [](const std::string& n, Block& b) {
        if (n != "YVLookupTransaction") return 0;
        b.Set("PurchaseAmount", "1000");
        b.Set("OptionalAmount", "80");
        b.Set("TotalPurchaseAmount", "1080");
        b.Set("AccountNumber", "4111111111111111");
        b.Set("AddressVerificationResultCode", "Z");
        return 0;
    };
    dialogs.lookup = "001000000042";
    Open(TxType::PassiveReversal);
    view.OnLookup();
    const Block& lookup = library.Last("YVLookupTransaction");
    EXPECT_EQ(lookup.Get("ParentSequenceNumber"), "001000000042");
    EXPECT_EQ(view.Value(In::PreviousAmount), "$10.80");
    EXPECT_EQ(view.Value(In::Amount), "$0.00");
    EXPECT_EQ(view.Value(In::TaxAmount), "$0.00");
    EXPECT_EQ(view.Value(In::ParentSequenceNumber), "001000000042");
    EXPECT_EQ(view.Value(In::AddressResultCode), "Z - Zip match, 5 digit zip");
    // Elsewhere the amounts come as the server sent them.
    Open(TxType::Return);
    view.OnLookup();
    EXPECT_EQ(view.Value(In::Amount), "1000");
    EXPECT_EQ(view.Value(In::PreviousAmount), "1080");

    library.reply = [](const std::string& n, Block&) { return n == "YVLookupTransaction" ? 7 : 0; };
    view.OnLookup();
    EXPECT_EQ(boxes.back(), "Could not find transaction for 001000000042\nReason - Status 7");
    EXPECT_EQ(view.Value(In::Amount), "1000");
}

TEST_F(Teller, APredialStartsWhenTheTargetRowIsLeft) {
    options.SetSendPredial(true);
    options.SetPredialField(1);
    view.ReadOptions();
    Open(TxType::PassiveAuthorization);  // six rows: the fifth is Address Verification
    ASSERT_EQ(view.Rows().size(), 6u);
    EXPECT_FALSE(view.SendPredialIfDue(In::PurchaseIdentifier));
    view.Value(In::User2) = "lane 2";
    EXPECT_TRUE(view.SendPredialIfDue(In::AddressVerification));
    view.WaitForPredials();
    ASSERT_EQ(library.Names(), std::vector<std::string>{"YVPredial"});
    EXPECT_EQ(library.Last("YVPredial").Get("UserDefined2"), "lane 2");
    EXPECT_EQ(library.Last("YVPredial").Get("StoreName"), "Demonstration Store");
    // A predial field past the rows aims at the first row.
    options.SetPredialField(9);
    view.ReadOptions();
    EXPECT_TRUE(view.SendPredialIfDue(In::MerchantName));
    view.WaitForPredials();
}

}  // namespace
}  // namespace teller_test
