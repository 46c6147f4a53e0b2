// The batch record: its fields, totals sums, state, naming and numbering.
#include <cstring>

#include "agency/agency.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "batch/open_batches.h"
#include "host.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/workstation.h"

namespace orlen {

namespace {
constexpr BatchItem kItems[kBatchItemCount] = {
    {32, 2, 2},   {36, 4, 0},    {60, 4, 3},   {64, 8, 4},   {72, 4, 3},   {76, 8, 4},
    {26, 2, 2},   {96, 4, 3},    {100, 8, 4},  {396, 5, 0},  {401, 4, 0},  {405, 30, 0},
    {120, 4, 3},  {124, 8, 4},   {84, 4, 3},   {88, 8, 4},   {368, 4, 3},  {372, 8, 4},
    {380, 4, 3},  {384, 8, 4},   {28, 2, 2},   {168, 4, 3},  {908, 8, 4},  {108, 9, 9},
    {216, 10, 9}, {468, 10, 11}, {548, 10, 9}, {668, 10, 9}, {788, 10, 9}, {336, 32, 0},
    {52, 4, 3},   {392, 2, 2},
};

constexpr std::size_t kGlobalLastBatch = 12;

std::size_t StatusPair(int status) { return kBatchByStatus + kBatchPairSize * std::size_t(status); }

bool SameDay(std::uint32_t a, std::uint32_t b) {
    std::tm x{}, y{};
    LocalTimeCopy(a, &x);
    LocalTimeCopy(b, &y);
    return x.tm_mday == y.tm_mday && x.tm_mon == y.tm_mon && x.tm_year == y.tm_year;
}

// The station name of an identity (a 4-byte address, then a zero-terminated name).
void IdentityName(const CWorkStation* station, Byte* out) {
    const char* name = reinterpret_cast<const char*>(station->identity + 4);
    out[0] = Byte(strnlen(name, 31));
    std::memcpy(out + 1, name, out[0]);
}
}  // namespace

const BatchItem* BatchItemDescriptor(int index) {
    return index >= 1 && index <= kBatchItemCount ? &kItems[index - 1] : nullptr;
}

std::int32_t PairCount(const Byte* record, std::size_t offset) { return Long(record, offset); }

double PairAmount(const Byte* record, std::size_t offset) {
    double amount;
    std::memcpy(&amount, record + offset + 4, sizeof amount);
    return amount;
}

void AddToPair(Byte* record, std::size_t offset, std::int32_t n, double amount) {
    SetLong(record, offset, Long(record, offset) + n);
    const double sum = PairAmount(record, offset) + amount;
    std::memcpy(record + offset + 4, &sum, sizeof sum);
}

CBatch::CBatch() { InitRecord(); }

CBatch::CBatch(CBatchList* owner) : owner(owner) { InitRecord(); }

CBatch::CBatch(CWorkStation* workstation, CBatchList* owner)
    : workstation(workstation), owner(owner) {
    InitRecord();
    if (workstation != nullptr) SetLong(record, kBatchStation, workstation->stationNumber);
}

void CBatch::InitRecord() {
    std::memset(record, 0, sizeof record);
    recordNumber = -1;
    SetWord(record, kBatchSize, kBatchRecordSize);
    SetWord(record, kBatchVersion, 0);
    SetWord(record, kBatchNextItem, 1);
    SetWord(record, kBatchState, kBatchStateNone);
    SetWord(record, kBatchInitialised, 1);
    if (workstation != nullptr) {
        if (const Byte* services = workstation->ServicesRecord()) {
            std::memcpy(record + kBatchInitials, services + 125, 4);
        }
        if (const Byte* merchant = workstation->MerchantRecord()) {
            std::memcpy(record + kBatchMerchantId, merchant + 186, 12);
        }
    }
    ClearTotals();
    SetLong(record, kBatchOpenTime, std::int32_t(TimeNow()));
}

void CBatch::ClearTotals() {
    for (const std::size_t pair : {kBatchAllItems, kBatchHostTotals, kBatchSettleValue,
                                   kBatchVolume, kBatchSubmittedSales, kBatchSubmittedReturns}) {
        std::memset(record + pair, 0, kBatchPairSize);
    }
    std::memset(record + kBatchByStatus, 0, kBatchName - kBatchByStatus);
    std::memset(record + kBatchDiscounts, 0, kBatchVoided + 8 - kBatchDiscounts);
}

std::int32_t CBatch::SubmittedCount() const {
    std::int32_t n = 0;
    for (const int s : {1, 2, 3, 7, 8}) n += PairCount(record, StatusPair(s));
    return n;
}

double CBatch::SubmittedAmount() const {
    double sum = 0;
    for (const int s : {1, 2, 3, 7, 8}) sum += PairAmount(record, StatusPair(s));
    return sum;
}

std::int32_t CBatch::PendingCount() const {
    return PairCount(record, StatusPair(0)) + PairCount(record, StatusPair(4));
}

double CBatch::PendingAmount() const {
    return PairAmount(record, StatusPair(0)) + PairAmount(record, StatusPair(4));
}

std::int32_t CBatch::DebitCount() const { return PairCount(record, kBatchByCardType); }
double CBatch::DebitAmount() const { return PairAmount(record, kBatchByCardType); }

bool CBatch::IsModifiable(const CBatch* batch) {
    if (batch == nullptr) return true;
    const std::int16_t state = batch->State();
    return state != kBatchStateSettled && state != kBatchStateDelete && batch->closedMark == 0;
}

bool CBatch::CanAddTransaction(const CBatch* batch) {
    if (batch == nullptr) return false;
    const CAgency* primary = PrimaryAgency();
    const std::int32_t limit = primary != nullptr ? primary->Word(kAgencyBatchItems) : 0;
    if (batch->ItemCount() < limit) return true;
    GetHost().ShowIndexedAlert(600, 23);
    return false;
}

bool CBatch::HasHostTotals(const CAgency* agency) const {
    if (agency != nullptr && (agency->Options() & 0x02) != 0) return true;
    return PairCount(record, kBatchHostTotals) != 0 || PairAmount(record, kBatchHostTotals) != 0;
}

bool CBatch::NeedsSettlement() const {
    return State() != kBatchStateSettled && CombinedSettlementWord() != 0;
}

bool CBatch::CanSettle() const { return NeedsSettlement() && !HasPendingItems(); }

bool CBatch::RefreshState() {
    if (workstation != nullptr) SetLong(record, kBatchStation, workstation->stationNumber);
    const std::int16_t before = State();
    if (before == kBatchStateSettled) return false;
    SetState(HasPendingItems() ? kBatchStatePending : kBatchStateComplete);
    return State() != before;
}

void CBatch::StateChanged() {
    RefreshState();
    NotifyOwner();
}

void CBatch::StampDate() {
    std::tm now{};
    LocalTimeCopy(TimeNow(), &now);
    Byte* date = record + kBatchDate;
    date[0] = 4;
    const int values[2] = {now.tm_mon + 1, now.tm_mday};
    for (int i = 0; i < 2; ++i) {
        date[1 + 2 * i] = Byte('0' + values[i] / 10);
        date[2 + 2 * i] = Byte('0' + values[i] % 10);
    }
}

bool CBatch::IsToday() const {
    return SameDay(std::uint32_t(Long(record, kBatchOpenTime)), TimeNow());
}

bool CBatch::IsSameBatch(const CBatch* other) const {
    if (other == nullptr) return false;
    if (other == this) return true;
    if (recordNumber >= 0 && recordNumber == other->recordNumber) return true;
    return PStrCompareNoCase(Name(), other->Name()) == 0;
}

bool CBatch::SameContents(const CBatch* other) const {
    return other != nullptr && std::memcmp(record, other->record, sizeof record) == 0;
}

bool CBatch::MatchesSelectCriteria(const BatchFindCriteria& c) const {
    const std::uint32_t opened = std::uint32_t(Long(record, kBatchOpenTime));
    const double total = PairAmount(record, kBatchAllItems);
    const double settle = PairAmount(record, kBatchSettleValue);
    if (opened < c.earliest || opened > c.latest) return false;
    if (total < c.lowAmount || total > c.highAmount) return false;
    if (settle < c.lowSettle || settle > c.highSettle) return false;
    if (Number() < c.lowNumber || Number() > c.highNumber) return false;
    Byte who[8] = {};
    PStrCopyMax(who, record + kBatchInitials, 3);
    return PStrContainsNoCase(who, c.who);
}

void CBatch::RefreshFileDates() {
    LockHold hold(lock);
    FileParamBlock block;
    if (GetHost().GetFileDates(Name(), folder, block)) {
        SetLong(record, kBatchOpenTime, std::int32_t(block.created));
        SetLong(record, kBatchModifiedTime, std::int32_t(block.modified));
    }
}

bool CBatch::WarnIfNotToday() {
    bool& warned = BatchState().warnedPriorDay;
    if (warned || !NeedsSettlement() || IsToday()) return false;
    warned = true;
    Byte question[256];
    LoadIndexedString(question, 914, 1);
    SetParamText(question, nullptr, nullptr, nullptr);
    return true;
}

std::int16_t CBatch::NextBatchNumber() {
    const CAgency* primary = PrimaryAgency();
    if (primary == nullptr || primary->Kind() == 4) return 0;
    const std::int16_t first = primary->Word(kAgencyFirstBatch);
    const std::int16_t end = primary->Word(kAgencyLastBatch);
    std::int16_t last = Word(GlobalOptions(), kGlobalLastBatch);
    if (last == 0 || last >= end) last = first;
    last = std::int16_t(last + 1);
    if (last < first) last = first;
    SetWord(GlobalOptions(), kGlobalLastBatch, last);
    return last;
}

void CBatch::BaseName(Byte* out) const {
    out[0] = 0;
    if (workstation == nullptr) {
        LoadIndexedString(out, 600, 1);
    } else {
        const CWorkStation* named = workstation;
        if (workstation->selectedMerchant != nullptr &&
            workstation->selectedMerchant != workstation)
            named = workstation->selectedMerchant;
        else if (workstation->merchantStation != nullptr)
            named = workstation->merchantStation;
        IdentityName(named, out);
        const Byte tilde[] = {1, '~'};
        PStrAppend(out, tilde);
    }
    Byte number[16];
    if (Number() == 0) {
        CStrToPStr("###", number);
    } else {
        NumToPStr(number, Number());
    }
    PStrAppend(out, number);
}

void CBatch::NewFileName() {
    Byte base[256], extension[256], name[256];
    BaseName(base);
    LoadIndexedString(extension, 600, 2);
    PStrCopy(base, name);
    PStrAppend(name, extension);
    for (int letters = 0; letters < 26 * 26 && FmExists(name, folder); ++letters) {
        PStrCopy(base, name);
        const Byte pair[] = {2, Byte('A' + letters / 26), Byte('A' + letters % 26)};
        PStrAppend(name, pair);
        PStrAppend(name, extension);
    }
    std::memset(record + kBatchName, 0, kBatchNameSlot);
    PStrCopyMax(record + kBatchName, name, int(kBatchNameSlot) - 1);
}

void CBatch::CreateName() {
    InitRecord();
    SetWord(record, kBatchNumber, NextBatchNumber());
    NewFileName();
}

std::int16_t CBatch::Number() const { return Word(record, kBatchNumber); }
std::int16_t CBatch::State() const { return Word(record, kBatchState); }
void CBatch::SetState(std::int16_t state) { SetWord(record, kBatchState, state); }
std::int16_t CBatch::NextItemNumber() const { return Word(record, kBatchNextItem); }
void CBatch::SetNextItemNumber(std::int16_t n) { SetWord(record, kBatchNextItem, n); }
std::int32_t CBatch::ItemCount() const { return Long(record, kBatchAllItems); }

}  // namespace orlen
