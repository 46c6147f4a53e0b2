#include "teller_fixture.h"

namespace teller_test {
namespace {

TEST(TellerLayouts, OptionalGroupsFollowTheVisibilityRule) {
    using I = In;
    struct Case {
        TxType type;
        ShowOptions show;
        std::vector<In> rows;
    };
    ShowOptions card;
    card.purchasingCard = true;
    ShowOptions user2;
    user2.user[1] = true;
    const Case cases[] = {
        {TxType::PassiveAuthorization, {},
         {I::MerchantName, I::AccountNumber, I::ExpirationDate, I::Amount, I::AddressVerification,
          I::PurchaseIdentifier}},
        {TxType::PassiveAuthorization, card,
         {I::MerchantName, I::AccountNumber, I::PurchaseOrderNumber, I::ExpirationDate, I::Amount,
          I::TaxAmount, I::AddressVerification, I::PurchaseIdentifier}},
        {TxType::PassiveReversal, {},
         {I::MerchantName, I::AccountNumber, I::ExpirationDate, I::PreviousAmount, I::NewAmount,
          I::ApprovalCode, I::TransactionDate, I::AddressVerification, I::RetrievalReference}},
        {TxType::OfflinePurchase, {},
         {I::MerchantName, I::AccountNumber, I::Amount, I::ApprovalCode, I::TransactionDate,
          I::PurchaseIdentifier}},
        {TxType::Return, user2, {I::MerchantName, I::AccountNumber, I::Amount, I::User2}},
    };
    for (const Case& c : cases) EXPECT_EQ(InputRows(c.type, c.show), c.rows) << Type(c.type).name;
    ShowOptions details;
    details.details = true;
    EXPECT_EQ(ResultRows(TxType::Return, {}), (std::vector<Out>{Out::CardType, Out::SequenceNumber, Out::ReturnMessage}));
    EXPECT_EQ(ResultRows(TxType::Return, details).size(), 4u);
}

TEST(TellerLayouts, RowsStackFromTheFirstRowAndTheBoxesFollow) {
    const FormGeometry g = Geometry(30, 20, 10, 6, 3);
    EXPECT_EQ(g.inputTops, (std::vector<int>{30, 50, 70, 90, 110, 130}));
    EXPECT_EQ(g.typeBoxBottom, 10 + 20 * 7 + 10);
    EXPECT_EQ(g.responseTop, g.typeBoxBottom + 5);
    EXPECT_EQ(g.resultTops.front(), g.responseTop + 20);
    EXPECT_EQ(g.responseBottom, g.responseTop + 20 * 4 + 30);
    EXPECT_EQ(g.outerBottom, g.responseBottom + 10);
}

TEST(TellerKeys, FiltersFollowTheCaret) {
    struct Case {
        KeyFilter filter;
        const char* keys;
        const char* result;
    };
    const Case cases[] = {
        {KeyFilter::ExpirationDate, "2", ""},
        {KeyFilter::ExpirationDate, "13", "1"},
        {KeyFilter::ExpirationDate, "05/99", "05/99"},
        {KeyFilter::ExpirationDate, "0599", "0599"},
        {KeyFilter::ExpirationDate, "05999", "0599"},  // a fifth character only after "/"
        {KeyFilter::TransactionDate, "010331", "010331"},
        {KeyFilter::TransactionDate, "012", "01"},
        {KeyFilter::TransactionDate, "0103329", "01033"},
        {KeyFilter::TransactionDate, "0100", "010"},
        {KeyFilter::Digits, "4a1-1", "411"},
        {KeyFilter::Alnum, "ab-12 ", "ab12"},
        {KeyFilter::Amount, "1234567890", "123456789"},
    };
    for (const Case& c : cases) {
        std::string text;
        for (const char* k = c.keys; *k; ++k)
            if (AcceptKey(c.filter, text, text.size(), *k)) text += *k;
        EXPECT_EQ(text, c.result) << c.keys;
    }
    // The amount filter counts the digits of the shown text; backspace always passes.
    EXPECT_FALSE(AcceptKey(KeyFilter::Amount, "$9,999,999.99", 13, '1'));
    EXPECT_TRUE(AcceptKey(KeyFilter::Amount, "$9,999,999.99", 13, '\b'));
}

TEST(TellerFormats, MasksCentsAndExpiryDates) {
    EXPECT_EQ(ApplyMask("a1 b-2", "aaaa"), "a1b2");
    EXPECT_EQ(ApplyMask("ab cd", "!^x*"), "Ab c");
    EXPECT_EQ(ApplyMask("123456", "##/##"), "12/45");  // "/" takes the place of the "3"
    const std::pair<std::uint64_t, const char*> cents[] = {
        {0, "$0.00"}, {7, "$0.07"}, {10, "$0.10"}, {99, "$0.99"}, {100, "$1.00"},
        {123456, "$1,234.56"}, {999999999, "$9,999,999.99"}, {100000000000, "$1,000,000,000.00"}};
    for (const auto& [n, text] : cents) EXPECT_EQ(FormatCents(n), text);
}

TEST_F(Teller, LeavingFieldsReformatsThem) {
    struct Case {
        In field;
        const char* text;
        const char* result;
        bool warned;
    };
    const Case cases[] = {
        {In::ExpirationDate, "1399", "12/99", true},
        {In::ExpirationDate, "0099", "01/99", true},
        {In::ExpirationDate, "599", "05/99", false},
        {In::ExpirationDate, "/", "", false},
        {In::Amount, "123456", "$1,234.56", false},
        {In::Amount, "7", "$0.07", false},
        {In::Amount, "$1,234.56", "$1,234.56", false},
        {In::Amount, "$", "", false},
        {In::PreviousAmount, "$", "$", false},
        {In::PurchaseIdentifier, " A B\tC ", "ABC", false},
    };
    Open(TxType::PassiveReversal);
    for (const Case& c : cases) {
        boxes.clear();
        view.Value(c.field) = c.text;
        view.OnLeaveField(c.field);
        EXPECT_EQ(view.Value(c.field), c.result) << c.text;
        EXPECT_EQ(boxes.size(), c.warned ? 1u : 0u) << c.text;
        if (c.warned) {
            EXPECT_EQ(boxes[0], "Expiration Date: Warning, Date Truncated.");
        }
    }
}

TEST_F(Teller, RequiredFieldsStopTheSendAtTheFirstFailureWithItsTextSelected) {
    struct Case {
        TxType type;
        std::map<In, std::string> values;
        const char* message;
        In focus;
    };
    const std::map<In, std::string> offline{{In::AccountNumber, "4111111111111111"},
                                            {In::Amount, "$1.00"},
                                            {In::ApprovalCode, "12345"},
                                            {In::TransactionDate, "010305"}};
    auto date = offline;
    date[In::ApprovalCode] = "123456";
    date[In::TransactionDate] = "0103";
    const Case cases[] = {
        {TxType::OfflinePurchase, offline, "Approval code must be 6 digits.", In::ApprovalCode},
        {TxType::OfflinePurchase, date, "Transaction Date must be in the form YYMMDD.", In::TransactionDate},
        {TxType::Return, {{In::AccountNumber, "4111"}}, "This field must contain data.", In::Amount},
        {TxType::PassiveAuthorization, {{In::Amount, "$1.00"}}, "This field must contain data.", In::AccountNumber},
    };
    for (const Case& c : cases) {
        boxes.clear();
        library.sent.clear();
        Open(c.type);
        for (const auto& [field, text] : c.values) view.Value(field) = text;
        view.OnSend();
        EXPECT_EQ(boxes, std::vector<std::string>{c.message});
        EXPECT_EQ(dialogs.focus, c.focus);
        EXPECT_TRUE(dialogs.selected);
        EXPECT_TRUE(library.sent.empty());
        EXPECT_FALSE(view.Submitted());
    }
}

}  // namespace
}  // namespace teller_test
