#include "intake/record_conversion.h"

#include <gtest/gtest.h>

#include "record/transaction_types.h"

namespace {

struct Numbers : fwd::SequenceSource {
    int next = 1;
    std::string Next() override { return "001" + std::to_string(1000000000 + next++).substr(1); }
};

struct Conversion : ::testing::Test {
    Numbers numbers;
    fwd::RecordContext context{&numbers, nullptr};
};

TEST_F(Conversion, APurchaseCarriesItsFieldsIntoTheRecordAndTheRecordsIntoTheReply) {
    fwd::CTransactionMessage request;
    request.SetTransactionCode(fwd::kCodeActivePurchase);
    request.SetMerchantNumber("999999999911");
    request.SetStoreNumber("0011");
    request.SetAccountNumber("4111111111111111");
    request.SetExpirationDate("1228");
    request.SetPurchaseAmount("1234");
    request.SetGroupID("1001");
    request.SetDraftID("17");
    request.SetUserDefined1("AB");
    request.SetResponseCode("xx");
    request.SetSequenceNumber("client's own");  // the server draws its own
    request.SetCardHolderName("not taken");
    request.SetStoreNumber("00111");  // longer than the field: the setter drops it
    auto record = fwd::CreateTransactionRecord(request, context);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetTransactionCode(), 20);
    EXPECT_EQ(record->reply_form, fwd::kReplyWire);
    EXPECT_EQ(record->GetMerchantNumber(), "999999999911");
    EXPECT_EQ(record->GetStoreNumber(), "");
    EXPECT_EQ(record->GetAccountNumber(), "4111111111111111");
    EXPECT_EQ(record->GetPurchaseAmount(), "1234");
    EXPECT_EQ(record->GetGroupID(), 1001);
    EXPECT_EQ(record->GetDraftID(), 17);
    EXPECT_EQ(record->GetResponseCode(), "xx");
    EXPECT_EQ(record->GetCardHolderName(), "");
    EXPECT_EQ(record->GetSequenceNumber(), "001000000001");

    fwd::CTransactionMessage reply;
    fwd::FillReplyMessage(*record, reply);
    EXPECT_EQ(reply.GetTransactionCode(), 20);
    EXPECT_EQ(reply.GetReturnStatus(), record->GetReturnStatus());
    EXPECT_STREQ(reply.GetSequenceNumber(), "001000000001");
    EXPECT_STREQ(reply.GetMerchantNumber(), "999999999911");
    EXPECT_STREQ(reply.GetUserDefined1(), "AB");
    EXPECT_STREQ(reply.GetGroupID(), "1001");
    EXPECT_STREQ(reply.GetDraftID(), "17");
    EXPECT_STREQ(reply.GetResponseCode(), "xx");
}

TEST_F(Conversion, EmptyNumbersReadAsZeroAndAnUnknownCodeGivesNoRecord) {
    fwd::CTransactionMessage request;
    request.SetTransactionCode(fwd::kCodePredial);
    auto record = fwd::CreateTransactionRecord(request, context);
    ASSERT_TRUE(record);
    fwd::CTransactionMessage reply;
    fwd::FillReplyMessage(*record, reply);
    EXPECT_STREQ(reply.GetGroupID(), "0");
    EXPECT_STREQ(reply.GetDraftID(), "0");
    EXPECT_STRNE(reply.GetSequenceNumber(), "");

    for (int code : {0, 30, 80, 11000, 11001}) {
        request.SetTransactionCode(code);
        EXPECT_FALSE(fwd::CreateTransactionRecord(request, context)) << code;
    }
}

TEST_F(Conversion, AnOfflinePurchaseTakesItsParentThroughItsOwnClass) {
    fwd::CTransactionMessage request;
    request.SetTransactionCode(fwd::kCodeOfflinePurchase);
    request.SetParentSequenceNumber("001000000042");
    auto record = fwd::CreateTransactionRecord(request, context);
    auto* offline = dynamic_cast<fwd::COfflinePurchase*>(record.get());
    ASSERT_TRUE(offline);
    EXPECT_EQ(offline->ParentSequenceText, "001000000042");
    EXPECT_EQ(offline->GetParentSequenceNumber(), "001000000042");
}

}  // namespace
