#include "record/transaction_types.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "config/server_configuration.h"
#include "registry/registry.h"

namespace {

namespace fs = std::filesystem;
using fwd::TextField;

struct Link : fwd::CarrierDevice {
    int draft = 41;
    int GetPosportId() const override { return 0; }
    bool GetStoreIndex(long store, std::string& index) const override {
        if (store != 0) return false;
        index = "000";
        return true;
    }
    int NextDraftId() override { return ++draft; }
};

struct TransactionTypes : ::testing::Test {
    fs::path dir;
    fwd::CServerConfiguration config;
    fwd::RecordContext context{nullptr, &config};
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tessaro-record-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        registry::set_root((dir / "hives").string());
    }
    void TearDown() override {
        registry::set_root({});
        fs::remove_all(dir);
    }
    std::unique_ptr<fwd::CTransactionRecord> Answered(int code, const char* account,
                                                      const char* expiry = "1228",
                                                      const char* address = "") {
        auto record = fwd::MakeClientTransaction(code, context);
        record->SetAccountNumber(account);
        record->SetExpirationDate(expiry);
        record->SetAddressVerificationField(address);
        record->MakeDemonstrationResponse();
        record->CompleteStep();
        return record;
    }
};

TEST_F(TransactionTypes, AuthorizationsAreAnsweredByTheAccountEnding) {
    struct Case {
        const char* account;
        const char* expiry;
        const char* address;
        int status;
        const char* response;
        const char* approval;
        const char* message;
        const char* address_result;
    };
    const Case cases[] = {
        {"4111111111111134", "1228", "", 0, "05", "      ", "DECLINE", "0"},
        {"4111111111111102", "1228", "", 7, "", "", "", ""},
        {"4111111111111103", "1290", "", 8, "", "", "", ""},
        {"4111111111111107", "1228", "", 110, "", "", "", ""},
        {"4111111111111134", "1290", "", 0, "54", "      ", "EXPIRED CARD", "0"},
        {"4111111111111111", "1228", "12 MAIN 12345", 0, "00", "PHONEY", "ADDRESS MATCH", "A"},
        {"4111111111111111", "1228", "", 0, "00", "PHONEY", "APPROVAL PHONEY", "0"},
        {"4111111111111116", "1228", "1 A ST", 0, "00", "      ", "RETRY", "R"},
        {"4111111111111119", "1228", "", 0, "85", "PHONEY", "CARD OK", "0"},
        {"4111111111111148", "1228", "", 0, "96", "      ", "SYSTEM ERROR", "0"},
        {"4", "1228", "", 0, "00", "PHONEY", "APPROVAL PHONEY", "0"},
    };
    for (int code : {fwd::kCodeActivePurchase, fwd::kCodePassiveAuthorization}) {
        for (const Case& c : cases) {
            auto r = Answered(code, c.account, c.expiry, c.address);
            SCOPED_TRACE(std::string(c.account) + " " + c.expiry + " " + std::to_string(code));
            EXPECT_EQ(c.status, r->GetReturnStatus());
            EXPECT_EQ(c.response, r->GetResponseCode());
            EXPECT_EQ(c.approval, r->GetApprovalCode());
            EXPECT_EQ(c.message, r->GetAuthorizationResponseMessage());
            EXPECT_EQ(c.address_result, r->GetAddressVerificationResultCode());
            // Every answer but the failures is dated.
            EXPECT_EQ(6u, r->GetTransactionDate().size());
        }
    }
    auto approved = Answered(fwd::kCodeActivePurchase, "4111111111111111");
    EXPECT_EQ("VISA", approved->GetCardType());
    EXPECT_EQ("000000000000000", approved->GetTransactionID());
    EXPECT_EQ("AA00", approved->GetValidationCode());
}

TEST_F(TransactionTypes, OtherClassesAnswerByTheirOwnRule) {
    auto reversed = Answered(fwd::kCodePassiveReversal, "4111111111111129");
    EXPECT_EQ("79", reversed->GetResponseCode());
    EXPECT_EQ("ALREADY REVERSED", reversed->GetAuthorizationResponseMessage());
    EXPECT_EQ("VISA", reversed->GetCardType());
    EXPECT_EQ("PHONEY", Answered(fwd::kCodePassiveReversal, "4111")->GetApprovalCode());

    auto offline = Answered(fwd::kCodeOfflinePurchase, "4111");
    EXPECT_EQ(0, offline->GetReturnStatus());
    EXPECT_EQ("00", offline->GetResponseCode());
    // Reversals and draft adjustments get no demonstration answer.
    EXPECT_EQ(1, Answered(fwd::kCodeActiveReversal, "4111")->GetReturnStatus());
    auto adjust = Answered(fwd::kCodeAdjustDraft, "4111");
    EXPECT_EQ(1, adjust->GetReturnStatus());
    EXPECT_FALSE(adjust->GetTransactionDate().empty());
    EXPECT_EQ(0, Answered(fwd::kCodePredial, "")->GetReturnStatus());

    // Sent as code 80, and their own code again once complete; no stored row is found yet.
    for (int code : {fwd::kCodeManualAuthorization, fwd::kCodeLookup}) {
        auto r = fwd::MakeClientTransaction(code, context);
        r->PrepareForSending();
        EXPECT_EQ(fwd::kCodeSentManually, r->GetTransactionCode());
        r->MakeDemonstrationResponse();
        r->CompleteStep();
        EXPECT_EQ(code, r->GetTransactionCode());
        EXPECT_EQ(code == fwd::kCodeLookup ? 230 : 0, r->GetReturnStatus());
    }
    EXPECT_EQ(nullptr, fwd::MakeClientTransaction(42, context));
}

TEST_F(TransactionTypes, PreparingFillsWhatTheProcessorIsSent) {
    config.EnsureDefaults();
    Link link;
    auto purchase = fwd::MakeClientTransaction(fwd::kCodeActivePurchase, context);
    purchase->SetDevice(&link);
    purchase->SetMerchantNumber("999999999911");
    purchase->SetStoreNumber("0011");
    purchase->SetAccountNumber("371234567890123");
    purchase->SetAddressVerificationField("1 A ST");
    purchase->PrepareForSending();
    EXPECT_EQ("000", purchase->GetMerchantIDSelector());
    EXPECT_EQ(42, purchase->GetDraftID());
    EXPECT_EQ(0, purchase->GetGroupID());
    EXPECT_EQ(purchase->GetSequenceNumber(), purchase->GetRequestSequenceNumber());
    EXPECT_EQ("MP", purchase->GetTransactionType());
    EXPECT_EQ("1", purchase->GetNoShowSpecialProgram());
    EXPECT_EQ("Y", purchase->GetRequestedACI());
    EXPECT_EQ("", purchase->GetOptionalAmountID());

    auto authorization = fwd::MakeClientTransaction(fwd::kCodePassiveAuthorization, context);
    authorization->SetDevice(&link);
    authorization->SetMerchantNumber("999999999912");
    authorization->SetStoreNumber("0011");
    authorization->SetPurchaseAmount("0");
    authorization->SetAddressVerificationField("1 A ST");
    authorization->SetOptionalAmount("100");
    authorization->PrepareForSending();
    // An unknown store leaves the link's index out; a zero amount is a verification.
    EXPECT_EQ("", authorization->GetMerchantIDSelector());
    EXPECT_EQ("VC", authorization->GetTransactionType());
    EXPECT_EQ("1", authorization->GetOptionalAmountID());
}

}  // namespace
