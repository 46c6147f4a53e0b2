#pragma once
// The transaction-type classes of the client's transactions: each sets its code and decides
// what is filled in before sending, what the demonstration device answers and what is done when
// the transaction is finished.
#include <memory>

#include "record/transaction_record.h"

namespace fwd {

// Transaction codes.
inline constexpr std::int32_t kCodePassiveAuthorization = 10;
inline constexpr std::int32_t kCodePassiveReversal = 13;
inline constexpr std::int32_t kCodeActivePurchase = 20;
inline constexpr std::int32_t kCodeActiveReversal = 23;
inline constexpr std::int32_t kCodeOfflinePurchase = 25;
inline constexpr std::int32_t kCodeOfflineReturn = 26;
inline constexpr std::int32_t kCodeAdjustDraft = 45;
inline constexpr std::int32_t kCodeSentManually = 80;
inline constexpr std::int32_t kCodePredial = 86;
inline constexpr std::int32_t kCodeManualAuthorization = 10000;
inline constexpr std::int32_t kCodeLookup = 10001;
// The batch side's messages.
inline constexpr std::int32_t kCodeRejectedItemAck = 42;
inline constexpr std::int32_t kCodeRejectedItemFinish = 43;
inline constexpr std::int32_t kCodeGroupOpen = 50;
inline constexpr std::int32_t kCodeBatchOpen = 60;
inline constexpr std::int32_t kCodeBatchClose = 61;
inline constexpr std::int32_t kCodeBatchCloseConfirm = 63;
inline constexpr std::int32_t kCodeBatchRelease = 65;
inline constexpr std::int32_t kCodeBatchDetails = 70;
inline constexpr std::int32_t kCodeSettleInquiry = 72;
inline constexpr std::int32_t kCodeSettleRequest = 75;

// The demonstration answer of a passive authorization or an active purchase, by the account
// number's last two characters.
void MakeAuthorizationDemonstration(CTransactionRecord& record);

// The code a record carries on the link: 80 for the codes of 100 and more.
int LinkCode(std::int32_t code);
// The processor body of the record's code, its response match and what it takes back.
std::string BuildFormatRequest(CTransactionRecord& record);
bool MatchFormatResponse(const CTransactionRecord& record, std::span<const std::uint8_t> frame);
void TakeFormatResponse(CTransactionRecord& record, std::span<const std::uint8_t> frame);

// The processor formats a client transaction uses, by its code.
class CFormattedRecord : public CTransactionRecord {
  public:
    using CTransactionRecord::CTransactionRecord;
    std::string BuildRequest() override { return BuildFormatRequest(*this); }
    bool MatchResponse(std::span<const std::uint8_t> frame) override {
        return MatchFormatResponse(*this, frame);
    }
    void TakeResponse(std::span<const std::uint8_t> frame) override {
        TakeFormatResponse(*this, frame);
    }
};

// Stamps the date and time when either is empty.
void CompleteStampIfEmpty(CTransactionRecord& record);

class CPassiveAuthorization : public CFormattedRecord {
  public:
    explicit CPassiveAuthorization(RecordContext& c) : CFormattedRecord(c) {
        SetTransactionCode(kCodePassiveAuthorization);
    }
    void MakeDemonstrationResponse() override { MakeAuthorizationDemonstration(*this); }
    void PrepareForSending() override;
    void CompleteStep() override { CompleteStampIfEmpty(*this); }
};

class CPassiveOnlineAuthorizationReversal : public CFormattedRecord {
  public:
    explicit CPassiveOnlineAuthorizationReversal(RecordContext& c) : CFormattedRecord(c) {
        SetTransactionCode(kCodePassiveReversal);
    }
    void MakeDemonstrationResponse() override;
    // Fills what the client left out from the parent transaction.
    void PrepareForSending() override;
    void CompleteStep() override { CompleteStampIfEmpty(*this); }
};

class CActivePurchase : public CFormattedRecord {
  public:
    explicit CActivePurchase(RecordContext& c) : CFormattedRecord(c) {
        SetTransactionCode(kCodeActivePurchase);
    }
    // A processor names the batch the purchase went into; the demonstration names the store's
    // current one on this posport.
    void MakeDemonstrationResponse() override;
    void PrepareForSending() override;
    void CompleteStep() override;
};

class CActiveCreditCardReversal : public CFormattedRecord {
  public:
    explicit CActiveCreditCardReversal(RecordContext& c) : CFormattedRecord(c) {
        SetTransactionCode(kCodeActiveReversal);
    }
    // No demonstration answer: the record stays new (state 1).
    void PrepareForSending() override { SetRequestSequenceNumber(GetSequenceNumber()); }
    void CompleteStep() override { CompleteStampIfEmpty(*this); }
};

class COfflinePurchase : public CFormattedRecord {
  public:
    explicit COfflinePurchase(RecordContext& c) : CFormattedRecord(c) {
        SetTransactionCode(kCodeOfflinePurchase);
    }
    void MakeDemonstrationResponse() override;
    void PrepareForSending() override;
    void CompleteStep() override;
    // The parent sequence number of the fixed-layout form, at most 15 characters.
    void SetParentSequenceText(std::string_view text) {
        if (FitsWidth(text, 15)) ParentSequenceText = text;
    }
    std::string ParentSequenceText;
};

class COfflineReturn : public CFormattedRecord {
  public:
    explicit COfflineReturn(RecordContext& c) : CFormattedRecord(c) {
        SetTransactionCode(kCodeOfflineReturn);
    }
    void MakeDemonstrationResponse() override;
    void PrepareForSending() override;
    void CompleteStep() override;
};

class CAdjustDraft : public CFormattedRecord {
  public:
    explicit CAdjustDraft(RecordContext& c) : CFormattedRecord(c) {
        SetTransactionCode(kCodeAdjustDraft);
    }
    void CompleteStep() override { StampNow(); }
};

class CPredial : public CFormattedRecord {
  public:
    explicit CPredial(RecordContext& c) : CFormattedRecord(c) {
        SetTransactionCode(kCodePredial);
    }
    void MakeDemonstrationResponse() override;
};

// Sent with code 80; takes its own code back when it completes.
class CManualAuthorization : public CFormattedRecord {
  public:
    explicit CManualAuthorization(RecordContext& c) : CFormattedRecord(c) {
        SetTransactionCode(kCodeManualAuthorization);
    }
    void MakeDemonstrationResponse() override;
    void PrepareForSending() override { SetTransactionCode(kCodeSentManually); }
    void CompleteStep() override { SetTransactionCode(kCodeManualAuthorization); }
};

// Sent with code 80; when it completes it reads the logged row its parent number names.
class CLookupTransaction : public CFormattedRecord {
  public:
    explicit CLookupTransaction(RecordContext& c) : CFormattedRecord(c) {
        SetTransactionCode(kCodeLookup);
    }
    void MakeDemonstrationResponse() override { SetState(kStateCompleted); }
    void PrepareForSending() override { SetTransactionCode(kCodeSentManually); }
    void CompleteStep() override;
};

// The batch side's messages: their bodies, matches and takes come from their code; each answer
// goes back to the batch that sent it.
class CBatchMessage : public CFormattedRecord {
  public:
    CBatchMessage(RecordContext& c, std::int32_t code) : CFormattedRecord(c) {
        SetTransactionCode(code);
    }
    void MakeDemonstrationResponse() override;
};

#define TESSARO_BATCH_MESSAGE(name, code) \
    struct name : CBatchMessage {         \
        explicit name(RecordContext& c) : CBatchMessage(c, code) {} \
    };
TESSARO_BATCH_MESSAGE(CRejectedItemAck, kCodeRejectedItemAck)
TESSARO_BATCH_MESSAGE(CRejectedItemFinish, kCodeRejectedItemFinish)
TESSARO_BATCH_MESSAGE(CGroupOpenRequest, kCodeGroupOpen)
TESSARO_BATCH_MESSAGE(CBatchOpen, kCodeBatchOpen)
TESSARO_BATCH_MESSAGE(CBatchCloseRequest, kCodeBatchClose)
TESSARO_BATCH_MESSAGE(CBatchCloseConfirm, kCodeBatchCloseConfirm)
TESSARO_BATCH_MESSAGE(CBatchRelease, kCodeBatchRelease)
TESSARO_BATCH_MESSAGE(CBatchDetails, kCodeBatchDetails)
TESSARO_BATCH_MESSAGE(CSettleInquiry, kCodeSettleInquiry)
TESSARO_BATCH_MESSAGE(CSettleRequest, kCodeSettleRequest)
#undef TESSARO_BATCH_MESSAGE

// The class of a client's transaction code; none for a code the server does not take.
std::unique_ptr<CTransactionRecord> MakeClientTransaction(std::int32_t code, RecordContext& c);

}  // namespace fwd
