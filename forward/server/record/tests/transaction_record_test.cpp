#include "record/transaction_record.h"

#include <gtest/gtest.h>

#include <vector>

#include "win32/clock.h"

namespace {

using fwd::CTransactionRecord;
using fwd::TextField;

struct Numbers : fwd::SequenceSource {
    int next = 10;
    std::string Next() override { return "001" + std::to_string(1000000000 + next++).substr(1); }
};

struct TransactionRecord : ::testing::Test {
    Numbers numbers;
    fwd::RecordContext context{&numbers, nullptr};
    CTransactionRecord record{context};
};

TEST_F(TransactionRecord, ANewRecordHasItsNumberAndIsNotAnswered) {
    EXPECT_EQ("001000000010", record.GetSequenceNumber());
    EXPECT_EQ(1, record.GetReturnStatus());
    EXPECT_EQ(-1.0, record.SecondsSinceSend());
    CTransactionRecord second(context);
    EXPECT_EQ("001000000011", second.GetSequenceNumber());
}

TEST_F(TransactionRecord, SettersKeepTheOldValueForOneTheyRefuse) {
    struct Case {
        TextField field;
        const char* value;
        bool taken;
    };
    const std::string aci(38, 'a');
    const Case cases[] = {
        {TextField::TransactionTime, "120000", true},
        {TextField::TransactionTime, "235959", true},
        {TextField::TransactionTime, "240000", false},
        {TextField::TransactionTime, "1200", false},
        {TextField::TransactionDate, "000229", true},
        {TextField::TransactionDate, "960229", true},
        {TextField::TransactionDate, "970229", false},
        {TextField::TransactionDate, "971301", false},
        {TextField::TransactionDate, "970431", false},
        {TextField::StoreNumber, "12345", false},
        {TextField::ReturnedACI, aci.c_str(), true},
        {TextField::ItemSelector, "F", true},
        {TextField::ItemSelector, "X", false},
    };
    for (const Case& c : cases) {
        CTransactionRecord r(context);
        r.Put(c.field, "old");
        r.Set(c.field, c.value);
        EXPECT_EQ(c.taken ? std::string(c.value) : "old", r.Get(c.field))
            << fwd::FieldInfo(c.field).name << " " << c.value;
    }
    record.SetTransactionID("12345");
    EXPECT_EQ("12345          ", record.GetTransactionID());
    record.SetTransactionID("1234567890123456");
    EXPECT_EQ("12345          ", record.GetTransactionID());
    record.SetValidationCode("A");
    EXPECT_EQ("A   ", record.GetValidationCode());

    record.SetBatchID(1234);
    record.SetBatchID(999);
    record.SetBatchID(10000);
    EXPECT_EQ(1234, record.GetBatchID());
    record.SetDraftID(5);
    record.SetDraftID(0);
    EXPECT_EQ(0, record.GetDraftID());
    record.SetDraftID(1000000);
    EXPECT_EQ(0, record.GetDraftID());
}

TEST_F(TransactionRecord, TheBodyIsTaggedFields) {
    record.SetAccountNumber("4111111111111111");
    record.BeginRequest();
    EXPECT_EQ(1, record.Append(TextField::AccountNumber));
    EXPECT_EQ(0, record.Append(TextField::ExpirationDate));
    EXPECT_EQ(0, record.AppendBatchID());
    record.SetBatchID(1234);
    EXPECT_EQ(1, record.AppendBatchID());
    EXPECT_EQ(std::string("\x1e\x10") + "4111111111111111" +
                  "2\x04"
                  "1234",
              record.GetRequestBody());
}

TEST_F(TransactionRecord, ReturnStatusComesFromThePresentationCodeOnceCompleted) {
    const std::pair<const char*, int> cases[] = {
        {"00", 0},   {"A0", 30},  {"A3", 200}, {"A4", 33},  {"AC", 41},  {"AD", 42},  {"AE", 42},
        {"AF", 43},  {"AZ", 63},  {"B9", 73},  {"BZ", 99},  {"C3", 103}, {"FE", 108}, {"FF", 200},
        {"FG", 109}, {"FL", 200}, {"FT", 121}, {"FU", 123}, {"FW", 200}, {"FZ", 125}, {"HT", 129},
        {"PV", 134}, {"TO", 136}, {"XA", 230}, {"XB", 231}, {"ZZ", 200}, {"", 200},
    };
    record.SetState(fwd::kStateCompleted);
    for (const auto& [code, status] : cases) {
        record.Put(TextField::PresentationResponseCode, code);
        EXPECT_EQ(status, record.GetReturnStatus()) << code;
    }
    record.SetState(fwd::kStateNak);
    EXPECT_EQ(7, record.GetReturnStatus());
}

TEST_F(TransactionRecord, TaggedResponseFieldsAreFoundAfterTheHeader) {
    std::vector<std::uint8_t> frame = {0,   0,   '7', 6, 1,   'x', 0x1C, 6,   3,   'a',
                                       'b', 'c', 7,   4, '0', '0', '1',  '1', 0x03};
    EXPECT_EQ("0011", fwd::FindTaggedField(7, frame));
    EXPECT_EQ("abc", fwd::FindTaggedField(6, frame));
    EXPECT_EQ("", fwd::FindTaggedField(9, frame));
    frame[13] = 5;  // the value would run over the ETX
    EXPECT_EQ("", fwd::FindTaggedField(7, frame));
    EXPECT_EQ("abc", fwd::FindTaggedField(6, frame));
    frame[6] = 0;
    EXPECT_EQ("", fwd::FindTaggedField(6, frame));
}

TEST_F(TransactionRecord, AmexAccountsAndTimeStamps) {
    record.SetAccountNumber("371234567890123");
    EXPECT_TRUE(record.IsAmexAccount());
    record.SetAccountNumber("3412345678901234");
    EXPECT_FALSE(record.IsAmexAccount());

    win32::clock::use_manual({2026, 3, 7, 9, 5, 4, 6});
    record.StampNow();
    EXPECT_EQ("260307", record.GetTransactionDate());
    EXPECT_EQ("090504", record.GetTransactionTime());
    record.StampSendTime();
    win32::clock::advance_ms(1500);
    EXPECT_EQ(1.5, record.SecondsSinceSend());
    EXPECT_EQ(-1.0, record.ExchangeSeconds());
    record.StampCompletionTime();
    EXPECT_EQ(1.5, record.ExchangeSeconds());
    win32::clock::use_real();
}

}  // namespace
