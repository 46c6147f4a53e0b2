#include "transaction/transaction.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "agency/agency.h"
#include "base/engine_state.h"
#include "base/hub_log.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "host.h"
#include "packet/amounts.h"
#include "packet/items.h"
#include "plugins/plugin_tables.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
#include "win32/clock.h"

namespace orlen {

namespace {

// The process-wide sequence counter: the number the last reset gave.
struct SequenceState {
    std::int16_t last = 0;
};

std::int16_t NextSequenceNumber() {
    auto& s = E().Module<SequenceState>();
    s.last = static_cast<std::int16_t>(s.last >= 9999 ? 1 : s.last + 1);
    return s.last;
}

// Offsets of the records this class reads.
constexpr std::size_t kSerCategory = 8, kSerType = 10, kSerPresence = 26, kSerOffers = 29,
                      kSerNotPresent = 105, kSerInitials = 125, kSerInitialsSlot = 4,
                      kSerDepartment = 431, kSerTaxRate = 460;
constexpr std::size_t kMerState = 127, kMerZip = 130, kMerZipSlot = 10;
constexpr std::size_t kPrtLabels = 158, kPrtLabelSlot = 32;
// Agency options.
constexpr std::uint16_t kRefuseUnknownCards = 0x0004, kNotPresentNeedsData = 0x0080,
                        kRemoveLetters = 0x0200;
// Validation errors (entries of string list 402).
enum : int {
    kErrAccountMissing = 2,
    kErrAccountShort = 3,
    kErrAccountLong = 4,
    kErrCheckDigit = 5,
    kErrExpiry = 6,
    kErrAmountMissing = 7,
    kErrAmountTooLarge = 8,
    kErrAuthCodeMissing = 10,
    kErrUnsupportedCard = 13,
    kErrState = 14,
    kErrCardNotHonored = 15,
    kErrTypeNotAllowed = 16,
    kErrNotSwiped = 17,
    kErrInvoiceMissing = 19,
    kErrDescriptionMissing = 20,
    kErrZipLength = 21,
    kErrAmexZip = 22,
    kErrAvsMissing = 23,
    kErrCustomerCode = 24,
};
// Issuer record fields.
constexpr std::size_t kIssCardType = 2, kIssCheckRule = 4, kIssMinLength = 6, kIssMaxLength = 8,
                      kIssExpiryFlags = 13, kIssTextItem = 10, kIssCustomerCode = 18, kIssPost = 19,
                      kIssVoid = 20, kIssReturn = 21, kIssDeposit = 22;
// Card-type settings: one 36-byte entry per card type from 8, accept and deposit bytes first.
constexpr std::size_t kCardEntries = 8, kCardEntrySize = 36;
constexpr std::size_t kIssDefaultCategory = 16, kIssOptionBits = 23;
constexpr int kDefaultIssuer = 5;
constexpr std::size_t kSerReader = 28, kSerConfirm = 37;
constexpr std::size_t kAgcSettleScript = 10;

// Track formats: 16 bytes each; the plug-ins' list is 'GblB' 1000.
enum : std::size_t {
    kFmtStart = 0,
    kFmtEnd = 1,
    kFmtSeparator = 2,
    kFmtTrack = 5,
    kFmtStartAs = 8,
    kFmtEndAs = 9,
    kFmtSeparatorAs = 10,
    kTrackFormatSize = 16,
};
constexpr Byte kBuiltInTrack2[kTrackFormatSize] = {0x0B, 0x0F, '=', 0, '1', 2, 0, ' ', 0, 0, '='};
constexpr Byte kBuiltInTrack1[kTrackFormatSize] = {'%', '?', '^', 0, 'I', 1, 0, ' ', 0, 0, '^'};

template <class Pick>
const Byte* FindFormat(Pick pick) {
    int size = 0;
    const Byte* list = GetPluginResource("GblB", 1000, &size);
    if (!list) return nullptr;
    for (int at = 0; at + static_cast<int>(kTrackFormatSize) <= size;
         at += static_cast<int>(kTrackFormatSize))
        if (pick(list + at)) return list + at;
    return nullptr;
}

bool IsDigit(Byte c) { return c >= '0' && c <= '9'; }

std::int16_t AgencyWord(const CAgency* agency, std::size_t offset) {
    return agency ? agency->Word(offset) : 0;
}
std::int32_t AgencyNumber(const CAgency* agency) { return agency ? agency->number : 0; }
bool IsNetworkAgencyNumber(std::int32_t n) { return n == 9000 || n == 9050; }

// The type flags of the services record: Sale, Auth Only, Post, Return, Void.
bool ServicesOffer(const Byte* services, std::int16_t type) {
    static const int kOfferByte[] = {-1, 0, 1, 3, 4, 2};
    if (!services || type < 1 || type > 5) return false;
    return services[kSerOffers + kOfferByte[type]] != 0;
}

void CopySlot(Byte* to, std::size_t toSlot, const Byte* from, std::size_t fromSlot) {
    std::size_t n = std::min<std::size_t>({from[0], fromSlot - 1, toSlot - 1});
    std::memmove(to + 1, from + 1, n);
    to[0] = static_cast<Byte>(n);
}

bool BatchModifiable(const CBatch* batch) {
    if (!batch) return true;
    std::int16_t state = Word(batch->record, kBatchState);
    return state != 3 && state != 4 && batch->closedMark == 0;
}

}  // namespace

const Byte* FindTrackFormat(Byte code) {
    return FindFormat([code](const Byte* f) { return f[kFmtStart] == code; });
}

std::int16_t PeekNextSequenceNumber() {
    std::int16_t last = E().Module<SequenceState>().last;
    return static_cast<std::int16_t>(last >= 9999 ? 1 : last + 1);
}

CTransaction::CTransaction() { Reset(); }

// Attach resets the record: one reset, so a new transaction takes one sequence number.
CTransaction::CTransaction(CWorkStation* workStation, CBatch* batch) { Attach(workStation, batch); }

CTransaction::CTransaction(const CTransaction& source, bool exact)
    : CStoredItem(), workStation(source.workStation), batch(source.batch), value(source.value) {
    Reset();
    std::memcpy(record, source.record, sizeof record);
    std::memcpy(scratch, source.scratch, sizeof scratch);
    keyFlag = exact ? source.keyFlag : 0;
    if (exact) {
        recordNumber = source.recordNumber;
        changeCallback = source.changeCallback;
        userData = source.userData;
        issuer = source.issuer;
        issuerSize = source.issuerSize;
        agency = source.agency;
        owner = source.owner;
    }
}

CTransaction::~CTransaction() {
    MemFree(ownedBlock);
    if (workStation && workStation->CurrentTransaction() == this)
        workStation->SetCurrentTransaction(nullptr, nullptr);
}

CTransaction* CTransaction::Clone() const {
    auto* copy = new CTransaction(workStation, batch);
    std::memcpy(copy->record, record, sizeof record);
    return copy;
}

namespace {

CTransaction* Told(CTransaction* t, CTransaction* result) {
    if (result && t->changeCallback) t->changeCallback(t, t->userData);
    return result;
}

}  // namespace

CTransaction* CTransaction::Add(bool noFlush) {
    return Told(this, batch ? batch->AddTransaction(this, noFlush) : nullptr);
}

CTransaction* CTransaction::Delete() {
    return Told(this, batch ? batch->DeleteTransaction(this) : nullptr);
}

CTransaction* CTransaction::Update() {
    return Told(this, batch ? batch->UpdateTransaction(this) : nullptr);
}

CTransaction* CTransaction::Void() {
    return Told(this, batch ? batch->VoidTransaction(this) : nullptr);
}

bool CTransaction::Save() {
    const bool stored = batch != nullptr && batch->SaveTransaction(this) != nullptr;
    if (changeCallback) changeCallback(this, userData);
    return stored;
}

void CTransaction::FailNotStored() {
    const int error = batch != nullptr ? batch->lastWriteError : 0;
    const bool full = error == ENOSPC || error == EDQUOT;
    const std::string response = full ? "!Disk full - not stored" : "!Disk error - not stored";
    // The host's approval code goes to the log only, for whoever reverses the sale at the host:
    // a sale that is not in the batch carries none to the station.
    const Byte* code = record + txn::kApprovalCode;
    const std::string approval(reinterpret_cast<const char*>(code + 1), code[0]);
    SetText(txn::kApprovalCode, txn::kApprovalCodeSlot, "", 0);
    SetText(txn::kResponse, txn::kResponseSlot, response.data(), response.size());
    SetField16(txn::kStatus, kStatusError);
    SetField16(txn::kItemNumber, 0);
    char line[240];
    const std::string reason =
        error > 0 ? std::strerror(error) : "File error " + std::to_string(error);
    const std::string name =
        batch != nullptr
            ? std::string(reinterpret_cast<const char*>(batch->Name() + 1), batch->Name()[0])
            : std::string("no batch");
    std::snprintf(line, sizeof line,
                  "Transaction not stored (%s) - batch %s, sequence %d, %.2f, approval %s",
                  reason.c_str(), name.c_str(), int(Field16(txn::kSequence)), Amount(txn::kTotal),
                  approval.empty() ? "none" : approval.c_str());
    Byte text[256];
    CStrToPStr(line, text);
    CHubLog::Write(text);
}

void CTransaction::Attach(CWorkStation* station, CBatch* toBatch) {
    batch = toBatch;
    workStation = station;
    if (!owner) owner = station;
    if (station) {
        SetField32(txn::kStationNumber, station->stationNumber);
        if (const Byte* services = station->ServicesRecord()) {
            SetField16(txn::kCategory, Word(services, kSerCategory));
            SetField16(txn::kType, DefaultTypeFromServices());
            record[txn::kPresence] = services[kSerPresence];
        }
        if (IsCardNotPresentDefault()) record[txn::kPresence] = 2;
    }
    Reset();
    Byte key[8];
    if (GetTransactionKey(key)) keyFlag = 1;
}

void CTransaction::Reset() {
    std::int16_t category = Field16(txn::kCategory), type = Field16(txn::kType);
    Byte presence = record[txn::kPresence];
    std::memset(record, 0, sizeof record);
    SetField16(txn::kCategory, category);
    SetField16(txn::kType, type);
    record[txn::kPresence] = presence;
    SetField16(txn::kSize, static_cast<std::int16_t>(txn::kRecordSize));
    SetField16(txn::kVersion, 0);
    recordNumber = -1;
    SetFieldU32(txn::kEntryClock, static_cast<std::uint32_t>(win32::clock::elapsed_ms()));
    if (agency && AgencyWord(agency, kAgencyKind) == 0) SetField16(txn::kType, kTypeAuthOnly);
    TakeBatchNumbers();
    SetField16(txn::kSequence, NextSequenceNumber());
    if (workStation) {
        SetField32(txn::kStationNumber, workStation->stationNumber);
        if (const Byte* merchant = workStation->MerchantRecord())
            CopySlot(record + txn::kState, txn::kStateSlot, merchant + kMerState, txn::kStateSlot);
        if (const Byte* services = workStation->ServicesRecord()) {
            CopySlot(record + txn::kDepartment, txn::kDepartmentSlot, services + kSerDepartment,
                     txn::kDepartmentSlot);
            CopySlot(record + txn::kClerk, txn::kClerkSlot, services + kSerInitials,
                     kSerInitialsSlot);
        }
        if (const Byte* printer = workStation->printerRecord)
            for (std::size_t n = 0; n < 4; ++n)
                CopySlot(record + txn::kLineDescription + n * txn::kLineStride,
                         txn::kLineDescriptionSlot, printer + kPrtLabels + n * kPrtLabelSlot,
                         kPrtLabelSlot);
    }
    SetFieldU32(txn::kCreationTime, TimeNow());
}

void CTransaction::TakeBatchNumbers() {
    if (!batch || Field16(txn::kType) == kTypeVoid) return;
    SetField16(txn::kBatchNumber, batch->Number());
    SetField16(txn::kItemNumber,
               AgencyWord(agency, kAgencyKind) == 4 ? std::int16_t{0} : batch->NextItemNumber());
}

std::int16_t CTransaction::AssignItemNumber() {
    if (AgencyWord(agency, kAgencyKind) == 4 || (record[txn::kFlags] & txn::kFlagItemNumbered))
        return Field16(txn::kItemNumber);
    if (Field16(txn::kCategory) == kCategoryDebit || Field16(txn::kType) == kTypeAuthOnly) return 0;
    std::int16_t item = 0;
    if (batch) {
        item = batch->NextItemNumber();
        batch->SetNextItemNumber(static_cast<std::int16_t>(item + 1));
    }
    SetField16(txn::kItemNumber, item);
    record[txn::kFlags] |= txn::kFlagItemNumbered;
    return item;
}

void CTransaction::MakeCurrent() {
    if (!workStation) return;
    workStation->SetCurrentTransaction(this, record);
    if (batch && batch == workStation->CurrentBatch()) batch->currentItem = this;
    workStation->context[kContextIssuer] = const_cast<Byte*>(issuer);
    if (agency) workStation->context[kContextComm] = agency->commSettings;
    SetCurrentWorkStation(workStation);
    if (auto* calls = reinterpret_cast<CallValues*>(workStation->context[kContextCall])) {
        std::uint32_t when = FieldU32(txn::kStampValue);
        if (when == 0) when = FieldU32(txn::kCreationTime);
        CallDateValues call{calls->callDate, calls->callTime, calls->dateText, calls->timeText,
                            nullptr};
        FormatDateTimeFields(when, nullptr, nullptr, &call);
    }
}

bool CTransaction::ResolveIssuer() {
    std::int16_t category = Field16(txn::kCategory);
    CAgency* primary = PrimaryAgency();
    int issuerId = kDefaultIssuer;
    if (category == kCategoryDebit) {
        agency = primary;
        issuerId = AgencyWord(primary, kAgencyDebitIssuer);
    } else if (category == kCategoryMicr || category == kCategoryLicense) {
        agency = CheckAgency();
        issuerId = AgencyWord(agency,
                              category == kCategoryMicr ? kAgencyMicrIssuer : kAgencyLicenseIssuer);
    } else {
        Byte account[256];
        std::size_t n = TextLength(txn::kAccount, txn::kAccountSlot);
        account[0] = static_cast<Byte>(n);
        std::memcpy(account + 1, record + txn::kAccount + 1, n);
        if (const CardRange* range = FindCardRange(account)) {
            agency = GetAgency(range->agency);
            issuerId = range->issuer;
        } else {
            agency = primary;
        }
    }
    issuer = LoadIssuer(issuerId, &issuerSize);
    if (!issuer) {
        issuerSize = 0;
        return false;
    }
    return agency != nullptr;
}

int CTransaction::GetCardTypeIndex() const {
    // The station's card settings and the agencies' tables hold card types 0 to 9.
    int type = IssuerValue(kIssCardType, 2);
    return type <= 0 || type > 9 ? kCardTypeOther : type;
}

void CTransaction::RoundAmounts() {
    if (!IsEditable()) return;
    for (std::size_t offset : {txn::kTotal, txn::kTip, txn::kTax})
        SetAmount(offset, RoundToCents(Amount(offset)));
    double lines = 0;
    for (std::size_t n = 0; n < 4; ++n) {
        std::size_t offset = txn::kLineAmount + n * txn::kLineStride;
        SetAmount(offset, RoundToCents(Amount(offset)));
        lines += Amount(offset);
    }
    if (lines == 0 && Amount(txn::kTotal) != 0)
        SetAmount(txn::kLineAmount, Amount(txn::kTotal) - Amount(txn::kTax) - Amount(txn::kTip));
}

bool CTransaction::RecalcTotal() {
    if (!IsEditable()) return false;
    double subtotal = 0;
    for (std::size_t n = 0; n < 4; ++n) subtotal += Amount(txn::kLineAmount + n * txn::kLineStride);
    SetAmount(txn::kSubtotal, subtotal);
    if ((record[txn::kFlags] & txn::kFlagApplyTax) && workStation) {
        double rate = 0;
        if (const Byte* services = workStation->ServicesRecord())
            std::memcpy(&rate, services + kSerTaxRate, sizeof rate);
        SetAmount(txn::kTax, RoundToCents(subtotal * rate));
    }
    double total = subtotal + Amount(txn::kTip) + Amount(txn::kTax);
    bool changed = total != Amount(txn::kTotal);
    SetAmount(txn::kTotal, total);
    return changed;
}

void CTransaction::DefaultType() {
    if (Field16(txn::kType) == 0) SetField16(txn::kType, kTypeSale);
}

std::int16_t CTransaction::DefaultTypeFromServices() {
    Byte* services = workStation ? workStation->ServicesRecord() : nullptr;
    if (!services) return kTypeSale;
    for (;;) {
        std::int16_t type = Word(services, kSerType);
        if (type == -1) {
            SetWord(services, kSerType, kTypeSale);
            return kTypeSale;
        }
        if (type != kTypeSale && type != kTypeAuthOnly && type != kTypeReturn && type != kTypePost)
            return kTypeSale;
        if (ServicesOffer(services, type)) return type;
        std::int16_t next = -1;
        if (type == kTypeSale) next = kTypeAuthOnly;
        if (type == kTypeAuthOnly) next = kTypeReturn;
        if (type == kTypeReturn) next = kTypePost;
        SetWord(services, kSerType, next);
    }
}

bool CTransaction::IsAmexCorporate() const {
    return GetCardTypeIndex() == kCardTypeAmex &&
           TextLength(txn::kAccount, txn::kAccountSlot) > 5 && record[txn::kAccount + 4] == '7' &&
           record[txn::kAccount + 5] == '3';
}

bool CTransaction::RequiresCustomerCode() const {
    return IssuerValue(kIssCustomerCode, 1) == 1 || IsAmexCorporate();
}

bool CTransaction::IsCardNotPresentDefault() const {
    std::int16_t category = Field16(txn::kCategory), type = Field16(txn::kType);
    if (category == kCategoryDebit || category == kCategoryMicr || category == kCategoryLicense)
        return false;
    const Byte* services = workStation ? workStation->ServicesRecord() : nullptr;
    bool mailOrder =
        (services && services[kSerNotPresent]) || IsNetworkAgencyNumber(AgencyNumber(agency));
    return ((type == kTypeSale || type == kTypeAuthOnly) && mailOrder) || RequiresCustomerCode();
}

int CTransaction::CheckAccount(const Byte* account) const {
    int length = account[0];
    if (GetCardTypeIndex() == kCardTypeOther &&
        (AgencyWord(agency, kAgencyOptions) & kRefuseUnknownCards))
        return kErrUnsupportedCard;
    if (length == 0) return kErrAccountMissing;
    int min = IssuerValue(kIssMinLength, 2), max = IssuerValue(kIssMaxLength, 2);
    if (length < min) return kErrAccountShort;
    if (length > max) return kErrAccountLong;
    if (GetCardTypeIndex() == 1 && length != min && length != max) return kErrAccountShort;
    if (IssuerValue(kIssCheckRule, 2) == 1 &&
        !LuhnCheck(reinterpret_cast<const char*>(account + 1), length))
        return kErrCheckDigit;
    return 0;
}

int CTransaction::CheckExpiry(Byte* date) const {
    if (!(IssuerValue(kIssExpiryFlags, 1) & 0x01)) return 0;
    if (date[0] == 0) return kErrExpiry;
    char* d = reinterpret_cast<char*>(date + 1);
    auto between = [](const char* two, const char* low, const char* high) {
        return std::memcmp(two, low, 2) >= 0 && std::memcmp(two, high, 2) <= 0;
    };
    if (date[0] == 4) {
        if (std::memcmp(d, "1111", 4) == 0) return 0;
        if (std::memcmp(d, "90", 2) >= 0) {
            char yymm[4];
            std::memcpy(yymm, d, 4);
            std::memcpy(d, yymm + 2, 2);
            std::memcpy(d + 2, yymm, 2);
        }
        for (int i = 0; i < 4; ++i)
            if (d[i] < '0' || d[i] > '9') return kErrExpiry;
        if (!between(d, "01", "12")) return kErrExpiry;
        // Years from three before this one to twenty-three after it, across the century.
        std::tm now{};
        LocalTimeCopy(TimeNow(), &now);
        int year = (d[2] - '0') * 10 + (d[3] - '0');
        if ((year - (now.tm_year % 100) + 3 + 100) % 100 > 26) return kErrExpiry;
        return 0;
    }
    if (date[0] < 4 || !between(d, "01", "12") || !between(d + 2, "01", "31")) return kErrExpiry;
    return 0;
}

namespace {
// The largest amount a stored record keeps; not-a-number fails too.
bool AmountFitsRecord(double v) { return v < 9999999999.99; }
}  // namespace

int CTransaction::Validate() {
    ResolveIssuer();
    std::int16_t type = Field16(txn::kType), category = Field16(txn::kCategory);
    bool issuerAllows = (type != kTypeReturn || IssuerValue(kIssReturn, 1) != 0) &&
                        (type != kTypeVoid || IssuerValue(kIssVoid, 1) != 0) &&
                        (type != kTypePost || IssuerValue(kIssPost, 1) != 0);
    if (!IsTypeOffered() || !issuerAllows) return kErrTypeNotAllowed;
    Byte account[txn::kAccountSlot];
    account[0] = static_cast<Byte>(TextLength(txn::kAccount, txn::kAccountSlot));
    std::memcpy(account + 1, record + txn::kAccount + 1, account[0]);
    if (int error = CheckAccount(account)) return error;
    if (type == kTypePost && record[txn::kApprovalCode] == 0) return kErrAuthCodeMissing;
    if ((type == kTypeSale || type == kTypeAuthOnly) && category != kCategoryMicr) {
        if (int error = CheckExpiry(record + txn::kExpiry)) return error;
        if (category == kCategoryLicense && record[txn::kExpiry] != 6) return kErrExpiry;
    }
    if (type != kTypeAuthOnly && Amount(txn::kTotal) == 0) return kErrAmountMissing;
    // An amount the record check would zero when the batch is read back is never sent.
    const ItemTable table = ItemTableOf(kContextTransaction);
    for (int i = 0; i < table.count; ++i)
        if (table.items[i].type == kItemAmount && !AmountFitsRecord(Amount(table.items[i].offset)))
            return kErrAmountTooLarge;
    std::size_t zip = TextLength(txn::kZip, txn::kZipSlot);
    if (zip != 0 && zip != 5 && zip != 6 && zip != 9) return kErrZipLength;
    if (category == kCategoryLicense && record[txn::kState] != 2) return kErrState;
    if (!IsCardTypeAccepted()) return kErrCardNotHonored;
    std::int16_t options = AgencyWord(agency, kAgencyOptions);
    if (record[txn::kPresence] == 2 && (options & kNotPresentNeedsData) &&
        (type == kTypeSale || type == kTypeAuthOnly || type == kTypePost)) {
        if (record[txn::kInvoice] == 0) return kErrInvoiceMissing;
        if (options & kRemoveLetters) PStrRemoveLetters(record + txn::kStreet);
        if (type == kTypeSale && record[txn::kZip] == 0 && record[txn::kStreet] == 0)
            return kErrAvsMissing;
    }
    if (IsNetworkAgencyNumber(AgencyNumber(agency)) && GetCardTypeIndex() == kCardTypeAmex) {
        if (record[txn::kInvoice] == 0) return kErrInvoiceMissing;
        if (record[txn::kZip] == 0 && record[txn::kPresence] == 2) return kErrAmexZip;
        if (IsAmexCorporate())
            for (std::size_t n = 0; n < 4; ++n)
                if (Amount(txn::kLineAmount + n * txn::kLineStride) != 0 &&
                    record[txn::kLineDescription + n * txn::kLineStride] == 0)
                    return kErrDescriptionMissing;
    }
    if (RequiresCustomerCode() && (type == kTypeSale || type == kTypePost) &&
        record[txn::kCustomerCode] == 0)
        return kErrCustomerCode;
    if (category == kCategoryDebit) {
        if (Field16(txn::kEntryMode) != 1) return kErrNotSwiped;
        if (type != kTypeSale && type != kTypeReturn && type != kTypeVoid)
            return kErrTypeNotAllowed;
    }
    return 0;
}

int CTransaction::ValidateAndMark() {
    int error = Validate();
    if (error == 0) return 0;
    Byte message[256], response[256];
    LoadIndexedString(message, 402, error);
    response[0] = static_cast<Byte>(1 + std::min<int>(message[0], 28));
    response[1] = '!';
    std::memcpy(response + 2, message + 1, response[0] - 1u);
    SetText(txn::kResponse, txn::kResponseSlot, response);
    SetField16(txn::kStatus, kStatusError);
    return error;
}

void CTransaction::KeepAccountAlphanumeric() {
    Byte* account = record + txn::kAccount;
    std::size_t n = TextLength(txn::kAccount, txn::kAccountSlot), kept = 0;
    for (std::size_t i = 1; i <= n; ++i)
        if (std::isalnum(account[i])) account[1 + kept++] = account[i];
    account[0] = static_cast<Byte>(kept);
}

const Byte* CTransaction::StoredTrackFormat() const {
    std::size_t n = TextLength(txn::kTrack, txn::kTrackSlot);
    const Byte* data = record + txn::kTrack + 1;
    const Byte* format = nullptr;
    if (n > 0 && Field16(txn::kEntryMode) == 2) {
        format = n > 1 && data[1] == 'B'
                     ? FindTrackFormat(data[0])
                     : FindFormat([](const Byte* f) { return f[kFmtTrack] == 1; });
    } else if (n > 0 && Field16(txn::kEntryMode) == 1) {
        format = IsDigit(data[0]) ? FindFormat([](const Byte* f) { return f[kFmtTrack] == 2; })
                                  : FindTrackFormat(data[0]);
    }
    if (format) return format;
    return n >= 40 || (n > 0 && data[0] == 'B') ? kBuiltInTrack1 : kBuiltInTrack2;
}

bool CTransaction::ParseTrackData(const Byte* format) {
    const std::size_t n = TextLength(txn::kTrack, txn::kTrackSlot);
    const Byte* data = record + txn::kTrack + 1;
    const bool track1 = format[kFmtTrack] == 1, digitsOnly = format[kFmtTrack] == 2;
    const Byte separator = format[kFmtSeparatorAs];
    Byte clean[txn::kTrackSlot];
    std::size_t c = 0;
    for (std::size_t i = 0; i < n; ++i) {
        Byte ch = data[i];
        if (ch == format[kFmtEnd]) {
            if (format[kFmtEndAs]) clean[c++] = format[kFmtEndAs];
            break;
        }
        if (ch == format[kFmtStart]) {
            if (format[kFmtStartAs]) clean[c++] = format[kFmtStartAs];
        } else if (ch == format[kFmtSeparator] || ch == '\r' || (digitsOnly && !IsDigit(ch))) {
            clean[c++] = separator;
        } else {
            clean[c++] = ch;
        }
    }
    std::size_t p = 0;
    if (c > 0 && clean[0] == 'B') {
        SetField16(txn::kEntryMode, 2);
        p = 1;
    } else {
        SetField16(txn::kEntryMode, track1 ? 2 : 1);
    }
    Byte account[txn::kAccountSlot] = {};
    for (; p < c && clean[p] != separator; ++p)
        if (clean[p] != ' ' && account[0] < txn::kAccountSlot - 1) account[++account[0]] = clean[p];
    if (p < c) ++p;
    if (track1) {
        while (p < c && clean[p] != separator) ++p;
        if (p < c) ++p;
    }
    SetText(txn::kAccount, txn::kAccountSlot, account);
    ResolveIssuer();
    Byte expiry[txn::kExpirySlot] = {};
    if (p + 4 <= c) {
        const Byte* yymm = clean + p;
        if (GetCardTypeIndex() == kCardTypeAmex && p + 8 <= c &&
            std::memcmp(yymm, yymm + 4, 4) < 0 && std::memcmp(yymm, "50", 2) > 0)
            yymm += 4;
        expiry[0] = 4;
        std::memcpy(expiry + 1, yymm + 2, 2);
        std::memcpy(expiry + 3, yymm, 2);
    }
    SetText(txn::kExpiry, txn::kExpirySlot, expiry);
    if (Byte* services = workStation ? workStation->ServicesRecord() : nullptr;
        services && services[kSerReader] != format[kFmtTrack]) {
        services[kSerReader] = format[kFmtTrack];
        workStation->SaveRecords();
    }
    if ((IssuerValue(kIssOptionBits, 1) & 0x02) && track1) {
        Byte* stored = record + txn::kTrack;
        std::size_t kept = 0, i = 0;
        for (; i < n && stored[1 + i] != format[kFmtSeparator]; ++i)
            if (stored[1 + i] != ' ') stored[1 + kept++] = stored[1 + i];
        for (; i < n; ++i) stored[1 + kept++] = stored[1 + i];
        stored[0] = static_cast<Byte>(kept);
    }
    return CheckAccount(account) != 0 || CheckExpiry(record + txn::kExpiry) != 0;
}

void CTransaction::ResetEntryMode() {
    record[txn::kTrack] = 0;
    const Byte* services = workStation ? workStation->ServicesRecord() : nullptr;
    Byte reader = services ? services[kSerReader] : 0;
    SetField16(txn::kEntryMode, reader == 1 ? 4 : reader != 0 ? 3 : 0);
}

std::int32_t CTransaction::Normalize() {
    bool trackProblem = record[txn::kTrack] != 0 && ParseTrackData(StoredTrackFormat());
    int problems = 0;
    bool found = ResolveIssuer();
    if (found) {
        if (Field16(txn::kCategory) == 0) {
            std::int16_t category = static_cast<std::int16_t>(IssuerValue(kIssDefaultCategory, 2));
            SetField16(txn::kCategory, category ? category : std::int16_t{kCategoryCredit});
        }
        if (Field16(txn::kType) == 0)
            SetField16(txn::kType, AgencyWord(agency, kAgcSettleScript) == 0
                                       ? std::int16_t{kTypeAuthOnly}
                                       : std::int16_t{kTypeSale});
    } else {
        if (Field16(txn::kCategory) == 0) SetField16(txn::kCategory, kCategoryCredit);
        if (Field16(txn::kType) == 0) SetField16(txn::kType, kTypeSale);
        if (!agency) ++problems;
    }
    if (Amount(txn::kTotal) < 0) {
        SetField16(txn::kType, kTypeReturn);
        for (std::size_t offset : {txn::kTotal, txn::kTip, txn::kTax})
            SetAmount(offset, std::fabs(Amount(offset)));
        for (std::size_t n = 0; n < 4; ++n) {
            std::size_t offset = txn::kLineAmount + n * txn::kLineStride;
            SetAmount(offset, std::fabs(Amount(offset)));
        }
    }
    if (Field16(txn::kCategory) != kCategoryLicense) KeepAccountAlphanumeric();
    if (ValidateAndMark() != 0) ++problems;
    if (record[txn::kAccount] == 0) ++problems;
    return (problems & 0xFFFF) | (trackProblem ? 0x10000 : 0);
}

bool CTransaction::NeedsAuthorization() const {
    std::int16_t status = Field16(txn::kStatus);
    return status == kStatusPending || status == kStatusError || status == kStatusDeleted;
}

bool CTransaction::IsSettledByAgency() const { return Field16(txn::kStatus) == kStatusSettled; }

namespace {

bool BatchSettled(const CBatch* batch) { return batch && Word(batch->record, kBatchState) == 3; }

}  // namespace

bool CTransaction::IsEditableOrOpenAuth() const {
    return BatchModifiable(batch) && Field16(txn::kStatus) != kStatusSettled &&
           record[txn::kVoidMark] == 0 && (Field16(txn::kType) == kTypeAuthOnly || IsEditable());
}

bool CTransaction::IsVoidable() const {
    return IssuerValue(kIssVoid, 1) != 0 && !BatchSettled(batch) && record[txn::kVoidMark] == 0 &&
           Field16(txn::kStatus) == kStatusApproved && Field16(txn::kType) != kTypeAuthOnly;
}

bool CTransaction::TypeNeedsAuthorization() const {
    std::int16_t type = Field16(txn::kType);
    return !(type == kTypeReturn && IssuerValue(kIssReturn, 1) != 1) &&
           !(type == kTypePost && IssuerValue(kIssPost, 1) != 1);
}

bool CTransaction::CanAuthorize() const {
    return TypeNeedsAuthorization() && IsEditable() && !BatchSettled(batch);
}

bool CTransaction::CanDelete() const {
    if (Field16(txn::kStatus) == kStatusDeleted || BatchSettled(batch) ||
        Field16(txn::kCategory) == kCategoryDebit)
        return false;
    std::int16_t type = Field16(txn::kType);
    bool takenWithout = (type == kTypeReturn && IssuerValue(kIssReturn, 1) == 2) ||
                        (type == kTypePost && IssuerValue(kIssPost, 1) == 2);
    return takenWithout || (record[txn::kVoidMark] == 0 && !IsApproved());
}

bool CTransaction::IsTypeOffered() const {
    return ServicesOffer(workStation ? workStation->ServicesRecord() : nullptr,
                         Field16(txn::kType));
}

bool CTransaction::IsCardTypeAccepted() const {
    const Byte* cards = workStation ? workStation->cardRecord : nullptr;
    return cards && cards[kCardEntries + kCardEntrySize * GetCardTypeIndex()] != 0;
}

bool CTransaction::IsDepositCard() const {
    std::int16_t category = Field16(txn::kCategory);
    const Byte* cards = workStation ? workStation->cardRecord : nullptr;
    return category != kCategoryMicr && category != kCategoryLicense &&
           IssuerValue(kIssDeposit, 1) != 0 && cards &&
           cards[kCardEntries + kCardEntrySize * GetCardTypeIndex() + 1] != 0;
}

bool CTransaction::IsTypeAllowed(const CTransaction* t, std::int16_t type, const Byte* services) {
    bool voided = t && (t->Field16(txn::kType) == kTypeVoid || t->record[txn::kVoidMark] != 0);
    bool openAuth = t && t->Field16(txn::kType) == kTypeAuthOnly &&
                    t->Field16(txn::kStatus) == kStatusApproved && !voided;
    const CAgency* agency = t && t->agency ? t->agency : PrimaryAgency();
    switch (type) {
        case kTypeSale:
            return ServicesOffer(services, type) && !openAuth && !voided &&
                   AgencyWord(agency, kAgencyKind) != 0;
        case kTypeAuthOnly:
        case kTypePost:
            return ServicesOffer(services, type) && !voided;
        case kTypeReturn:
            return ServicesOffer(services, type) && !openAuth && !voided;
        case kTypeVoid:
            return !t || voided;
        default:
            return false;
    }
}

bool CTransaction::ConfirmDelete() const {
    const Byte* services = workStation ? workStation->ServicesRecord() : nullptr;
    if (!services || services[kSerConfirm]) {
        Byte text[256];
        LoadIndexedString(text, 604, 1);
        SetParamText(text, nullptr, nullptr, nullptr);
    }
    return true;
}

void CTransaction::MaskAccount() { MaskAccountOf(record); }

void CTransaction::MaskAccountOf(Byte* image) {
    Byte key[8];
    std::size_t n = std::min<std::size_t>(image[txn::kAccount], txn::kAccountSlot - 1);
    if ((image[txn::kFlags] & txn::kFlagMasked) || n < 4 || !GetTransactionKey(key)) return;
    XorBytes(image + txn::kAccount + 1 + n - 4, key + 1, 4);
    image[txn::kFlags] |= txn::kFlagMasked;
}

void CTransaction::RecordForFile(Byte* out) {
    std::memcpy(out, record, txn::kRecordSize);
    std::memset(out + txn::kClearedWord, 0, 4);
    MaskAccountOf(out);
    if (IsApproved()) {
        std::memset(out + txn::kTrack, 0, txn::kTrackSlot);
        std::memset(out + txn::kPinBlock, 0, txn::kPinBlockSize);
    }
}

void CTransaction::RecordFromFile(const Byte* data, std::size_t length) {
    std::size_t n = std::min(length, txn::kRecordSize);
    std::memcpy(record, data, n);
    std::memset(record + n, 0, txn::kRecordSize - n);
    std::memset(record + txn::kClearedWord, 0, 4);
    CheckRecordFields();
    UnmaskAccount();
}

void CTransaction::UnmaskAccount() {
    Byte key[8];
    if (!(record[txn::kFlags] & txn::kFlagMasked) || !GetTransactionKey(key)) return;
    if (TextLength(txn::kAccount, txn::kAccountSlot) >= 4)
        XorBytes(record + txn::kAccount + 1 + TextLength(txn::kAccount, txn::kAccountSlot) - 4,
                 key + 1, 4);
    record[txn::kFlags] &= static_cast<Byte>(~txn::kFlagMasked);
}

bool CTransaction::IsEditable() const {
    if (!BatchModifiable(batch)) return false;
    if (!IsApproved()) return true;
    std::int16_t type = Field16(txn::kType);
    if (Field16(txn::kCategory) == kCategoryDebit) return false;
    return (type == kTypeReturn && IssuerValue(kIssReturn, 1) == 2) ||
           (type == kTypePost && IssuerValue(kIssPost, 1) == 2);
}

bool CTransaction::CompleteEntry() {
    if (!IsEditable()) return false;
    if (!agency) ResolveIssuer();
    if (!agency) return false;
    SetField16(txn::kAvsMode, 1);
    DefaultType();
    if (AgencyWord(agency, kAgencyOptions) & kRemoveLetters)
        PStrRemoveLetters(record + txn::kStreet);
    if (record[txn::kStreet] || record[txn::kZip]) SetField16(txn::kAvsMode, 3);
    if (record[txn::kTrack]) record[txn::kPresence] = 1;
    RoundAmounts();
    RecalcTotal();
    if (record[txn::kExpiry] == 3) {
        std::memmove(record + txn::kExpiry + 2, record + txn::kExpiry + 1, 3);
        record[txn::kExpiry + 1] = '0';
        record[txn::kExpiry] = 4;
    }
    bool pin = false;
    for (std::size_t i = 0; i < txn::kPinBlockSize; ++i) pin = pin || record[txn::kPinBlock + i];
    if (pin && AgencyWord(PrimaryAgency(), kAgencyDebitIssuer) != 0)
        SetField16(txn::kCategory, kCategoryDebit);
    ResolveIssuer();
    std::int16_t category = Field16(txn::kCategory);
    if (category == kCategoryMicr || category == kCategoryLicense)
        SetField16(txn::kType, kTypeAuthOnly);
    if (category != kCategoryLicense) KeepAccountAlphanumeric();
    if (workStation) SetField32(txn::kStationNumber, workStation->stationNumber);
    if (IsNetworkAgencyNumber(AgencyNumber(agency)) && record[txn::kPresence] == 1 &&
        record[txn::kZip] == 0 && workStation && workStation->MerchantRecord())
        CopySlot(record + txn::kZip, 6, workStation->MerchantRecord() + kMerZip, kMerZipSlot);
    std::int16_t type = Field16(txn::kType);
    if (Field16(txn::kStatus) == kStatusPending &&
        ((type == kTypeReturn && IssuerValue(kIssReturn, 1) == 2) ||
         (type == kTypePost && IssuerValue(kIssPost, 1) == 2)))
        SetField16(txn::kStatus, kStatusApproved);
    StampDateTime(0);
    return true;
}

void CTransaction::StampDateTime(int mode) {
    std::uint32_t now = TimeNow();
    Byte date[16], time[16];
    FormatDateTimeFields(now, date, time, nullptr);
    if (mode == 0 || mode == 1) {
        if (IsApproved() && record[txn::kApprovalDate] == 0)
            SetText(txn::kApprovalDate, txn::kApprovalDateSlot, date);
        SetText(txn::kStampDate, txn::kStampDateSlot, reinterpret_cast<const char*>(date + 1), 4);
        SetText(txn::kStampTime, txn::kStampTimeSlot, time);
        SetFieldU32(txn::kStampValue, now);
    } else if (mode == 2) {
        SetText(txn::kSecondDate, txn::kSecondDateSlot, reinterpret_cast<const char*>(date + 1), 4);
    }
    if (auto item = static_cast<std::uint16_t>(IssuerValue(kIssTextItem, 2))) {
        Byte text[256] = {};
        if (IssuerTextFunction render = IssuerTextRoutine()) render(*this, item, text);
        SetText(txn::kIssuerText, txn::kIssuerTextSlot, text);
    }
}

IssuerTextFunction& IssuerTextRoutine() {
    static IssuerTextFunction render = nullptr;
    return render;
}

int CTransaction::GetTransactionKey(Byte* out) {
    std::memset(out, 0, 8);
    Byte key[256] = {};
    if (!GetHost().GetTransactionPassword(key) || key[0] == 0 || key[0] > 8) return 0;
    std::memcpy(out, key, std::min<std::size_t>(8, key[0] + 1u));
    return 1;
}

void CTransaction::SetText(std::size_t offset, std::size_t slot, const char* text,
                           std::size_t length) {
    length = std::min(length, slot - 1);
    std::memmove(record + offset + 1, text, length);
    record[offset] = static_cast<Byte>(length);
}

int CTransaction::IssuerValue(std::size_t offset, int width) const {
    if (!issuer || offset + static_cast<std::size_t>(width) > static_cast<std::size_t>(issuerSize))
        return 0;
    if (width == 1) return issuer[offset];
    std::int16_t v;
    std::memcpy(&v, issuer + offset, 2);
    return v;
}

bool CTransaction::IsApproved() const {
    std::int16_t status = Field16(txn::kStatus);
    return status == kStatusApproved || status == kStatusSettled;
}

bool CTransaction::CheckRecordFields() {
    bool repaired = false;
    ItemTable table = ItemTableOf(kContextTransaction);
    for (int i = 0; i < table.count; ++i) {
        const ItemDescriptor& d = table.items[i];
        if (d.type == kItemPStr && record[d.offset] > d.width - 1) {
            record[d.offset] = 0;
            repaired = true;
        } else if (d.type == kItemAmount) {
            if (!AmountFitsRecord(Amount(d.offset))) {
                SetAmount(d.offset, 0);
                repaired = true;
            }
        }
    }
    struct Limit {
        std::size_t offset;
        std::int16_t max;
    };
    for (Limit l : {Limit{txn::kStatus, 9}, Limit{txn::kType, 6}, Limit{txn::kCategory, 6},
                    Limit{txn::kEntryMode, 4}, Limit{txn::kAvsMode, 3}}) {
        std::int16_t v = Field16(l.offset);
        if (v > l.max) {
            SetField16(l.offset, 0);
            repaired = true;
        }
    }
    return repaired;
}

}  // namespace orlen
