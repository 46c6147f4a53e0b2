#pragma once
// One card transaction of a workstation: its 748-byte record (the batch file's record and the
// scripts' item context 8) and the links around it to its workstation, batch, agency and
// issuer. The links are not owned; the workstation, batch and agency outlive the transaction.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/queue.h"
#include "base/types.h"
#include "transaction/transaction_record.h"

namespace orlen {

class CAgency;
class CBatch;
class CWorkStation;

// Status, type and card category values of the record.
enum : std::int16_t {
    kStatusPending = 0,
    kStatusApproved = 1,
    kStatusDeclined = 2,
    kStatusCall = 3,
    kStatusError = 4,
    kStatusVoided = 5,
    kStatusDeleted = 6,
    kStatusHold = 7,
    kStatusSettled = 8,
};
enum : std::int16_t {
    kTypeSale = 1,
    kTypeAuthOnly = 2,
    kTypeReturn = 3,
    kTypeVoid = 4,
    kTypePost = 5,
};
enum : std::int16_t {
    kCategoryCredit = 1,
    kCategoryDebit = 3,
    kCategoryMicr = 4,
    kCategoryLicense = 5,
};
inline constexpr int kCardTypeOther = 8, kCardTypeAmex = 3;

class CTransaction : public CStoredItem {
  public:
    // An empty transaction, reset.
    CTransaction();
    CTransaction(CWorkStation* workStation, CBatch* batch);
    // The links, the record and the trailing words; with exact also the record number, change
    // callback, user data, issuer, agency, owner and key flag. No owned block, no display copy.
    CTransaction(const CTransaction& source, bool exact);
    ~CTransaction() override;
    CTransaction& operator=(const CTransaction&) = delete;

    // A new transaction on the same workstation and batch with the same record.
    CTransaction* Clone() const;

    // Stored changes through the batch (its AddTransaction, DeleteTransaction, ...), each then
    // telling the change callback; null, and no call, without a batch or when the batch refused.
    // The result is the batch's display copy.
    virtual CTransaction* Add(bool noFlush = false);
    virtual CTransaction* Delete();
    virtual CTransaction* Update();
    virtual CTransaction* Void();
    // Stores the record through the batch, then tells the change callback; false when the batch
    // did not store it (no batch, or its file refused the write).
    virtual bool Save();
    // After a Save that failed: the transaction is answered as an error that says it was not
    // stored (its item number taken back), and the hub log tells why.
    void FailNotStored();
    // Fills an 8-byte buffer with the host's transaction key; nonzero when there is one.
    virtual int GetTransactionKey(Byte* out);

    void Attach(CWorkStation* workStation, CBatch* batch);
    void Reset();
    void TakeBatchNumbers();
    std::int16_t AssignItemNumber();
    void MakeCurrent();
    bool ResolveIssuer();
    int GetCardTypeIndex() const;

    void RoundAmounts();
    bool RecalcTotal();
    bool CompleteEntry();
    void DefaultType();
    std::int16_t DefaultTypeFromServices();
    bool IsCardNotPresentDefault() const;
    bool RequiresCustomerCode() const;
    bool IsAmexCorporate() const;
    void StampDateTime(int mode);

    // 0, or the number of the check that failed: its message is entry n of string list 402.
    int Validate();
    // The account's number checks against the issuer (length-prefixed account).
    int CheckAccount(const Byte* account) const;
    // The expiration date against the issuer's expiry flag; a YYMM date becomes MMYY in place.
    int CheckExpiry(Byte* date) const;
    // Validate; on an error the response text is "!" and the message, the status Error.
    int ValidateAndMark();

    // Track data: parses the stored track with a 16-byte track format into entry mode, account
    // and expiry, then checks them; true on a problem.
    bool ParseTrackData(const Byte* format);
    // The track format that fits the stored track data (a plug-in's or a built-in one).
    const Byte* StoredTrackFormat() const;
    void ResetEntryMode();
    // Resolves and defaults a transaction read back or handed in: the count of problems (low 16
    // bits) and a track problem (bit 16).
    std::int32_t Normalize();

    // What may be done with the transaction.
    bool NeedsAuthorization() const;
    bool IsApproved() const;
    bool IsSettledByAgency() const;
    bool IsEditable() const;
    bool IsEditableOrOpenAuth() const;
    bool IsVoidable() const;
    bool CanAuthorize() const;
    bool TypeNeedsAuthorization() const;
    bool CanDelete() const;
    bool IsTypeOffered() const;
    bool IsCardTypeAccepted() const;
    bool IsDepositCard() const;
    // Whether a transaction of that type may be entered (for this transaction, or a new one
    // without one) by the services record.
    static bool IsTypeAllowed(const CTransaction* transaction, std::int16_t type,
                              const Byte* services);
    // Always true; with no station or its confirm option set the question's text is the next
    // alert's first part first.
    bool ConfirmDelete() const;

    // The last four characters of the account XORed with the transaction key's first four (flag
    // bit 5 tells which form the record holds); nothing without a key or a 4-character account.
    void MaskAccount();
    void UnmaskAccount();
    // The record as a batch file stores it: the account masked, the cleared word zero and, once
    // approved, neither track data nor PIN block (the record itself keeps them for the scripts).
    void RecordForFile(Byte* out);
    // Takes a record read from a file (a short one filled with zeros, a long one cut to 748
    // bytes), repairs its fields and unmasks its account. The caller checks the version.
    void RecordFromFile(const Byte* data, std::size_t length);
    // Empties texts longer than their slot, zeroes amounts that are not numbers or too big and
    // codes out of range; true when something was repaired.
    bool CheckRecordFields();

    // The issuer record's fields that the engine reads (bytes past its resource read as 0).
    int IssuerValue(std::size_t offset, int width) const;

    // Record access.
    std::int16_t Field16(std::size_t offset) const { return Load<std::int16_t>(offset); }
    void SetField16(std::size_t offset, std::int16_t v) { Store(offset, v); }
    std::int32_t Field32(std::size_t offset) const { return Load<std::int32_t>(offset); }
    void SetField32(std::size_t offset, std::int32_t v) { Store(offset, v); }
    std::uint32_t FieldU32(std::size_t offset) const { return Load<std::uint32_t>(offset); }
    void SetFieldU32(std::size_t offset, std::uint32_t v) { Store(offset, v); }
    double Amount(std::size_t offset) const { return Load<double>(offset); }
    void SetAmount(std::size_t offset, double v) { Store(offset, v); }
    // A text slot's characters, read no further than the slot.
    std::size_t TextLength(std::size_t offset, std::size_t slot) const {
        return record[offset] < slot ? record[offset] : slot - 1;
    }
    void SetText(std::size_t offset, std::size_t slot, const char* text, std::size_t length);
    void SetText(std::size_t offset, std::size_t slot, const Byte* pstr) {
        SetText(offset, slot, reinterpret_cast<const char*>(pstr + 1), pstr[0]);
    }

    CWorkStation* workStation = nullptr;
    CWorkStation* owner = nullptr;
    const Byte* issuer = nullptr;
    int issuerSize = 0;
    CAgency* agency = nullptr;
    CBatch* batch = nullptr;
    std::uint32_t copyCleared = 0;
    void* ownedBlock = nullptr;  // freed with the transaction (MemFree)
    CTransaction* displayCopy = nullptr;
    std::uint32_t value = 0;
    Byte record[txn::kRecordSize] = {};
    std::uint32_t scratch[2] = {};
    Byte keyFlag = 0;

  private:
    void KeepAccountAlphanumeric();
    void MaskAccountOf(Byte* image);

    template <class T>
    T Load(std::size_t offset) const {
        T v;
        std::memcpy(&v, record + offset, sizeof v);
        return v;
    }
    template <class T>
    void Store(std::size_t offset, T v) {
        std::memcpy(record + offset, &v, sizeof v);
    }
};

// The plug-ins' track format with that start sentinel ('GblB' 1000), null when none has it.
const Byte* FindTrackFormat(Byte code);

// The number that the next reset gives (1..9999, process-wide).
std::int16_t PeekNextSequenceNumber();

// The issuer's text item (IssuerValue kIssTextItem) rendered into text (length-prefixed), as
// StampDateTime stores it: the packets sit above the transactions and put the routine in place
// when the engine's code is loaded.
using IssuerTextFunction = void (*)(CTransaction& transaction, std::uint16_t item, Byte* text);
IssuerTextFunction& IssuerTextRoutine();

}  // namespace orlen
