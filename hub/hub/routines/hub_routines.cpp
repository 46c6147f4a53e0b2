#include "routines/hub_routines.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "agency/agency.h"
#include "base/buffers.h"
#include "base/engine_state.h"
#include "base/hub_log.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "startup/startup.h"
#include "transaction/transaction.h"

namespace orlen {

namespace {

constexpr int kHubTexts = 1001, kHubErrors = 1121, kSettlementTexts = 900;

std::string Indexed(int list, int n) {
    Byte text[256];
    LoadIndexedString(text, list, n);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

Byte* Statistics() { return ServerSettings(); }

}  // namespace

HubGlobals& Hub() { return E().Module<HubGlobals>(); }

std::string HubText(int n) { return Indexed(kHubTexts, n); }
std::string HubErrorText(int n) { return Indexed(kHubErrors, n); }
std::string SettlementText(int n) { return Indexed(kSettlementTexts, n); }

void HubLogLine(std::string_view text) {
    std::string line(text.substr(0, 255 - 15));
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    CHubLog::Write(line);
}

void HubLogError(int n) {
    if (n > 0) HubLogLine(HubErrorText(n));
}

void SetHubErrorResponse(CTransaction* transaction, int n) {
    const std::string text = "!" + HubErrorText(n).substr(0, 28);
    transaction->SetText(txn::kResponse, txn::kResponseSlot, text.data(), text.size());
    transaction->SetField16(txn::kStatus, kStatusError);
}

int ComparePStr(const Byte* a, const Byte* b) {
    const int n = a[0] < b[0] ? a[0] : b[0];
    for (int i = 1; i <= n; ++i) {
        const auto x = static_cast<signed char>(a[i]), y = static_cast<signed char>(b[i]);
        if (x != y) return x - y;
    }
    return int(a[0]) - int(b[0]);
}

std::int16_t FindFreeId(const CSetupFile& file, std::uint32_t type) {
    if (!file.IsOpen()) return 0;
    std::set<int> used;
    file.ForEach([&](const SetupFileEntry& e) {
        if (e.type == type) used.insert(e.id);
    });
    int id = 128;
    while (used.count(id) != 0) ++id;
    return std::int16_t(id);
}

std::int32_t HubStatistic(HubStatisticField field) { return Long(Statistics(), field); }

void AddHubStatistic(HubStatisticField field, std::int32_t delta) {
    SetLong(Statistics(), field, Long(Statistics(), field) + delta);
}

std::int32_t AverageCallSeconds() {
    const std::int32_t calls = HubStatistic(kStatCalls);
    return calls == 0 ? 0 : HubStatistic(kStatCallTicks) / calls / 60;
}

std::int32_t AverageTransactionsPerCall() {
    const std::int32_t calls = HubStatistic(kStatCalls);
    return calls == 0 ? 0 : HubStatistic(kStatTransactions) / calls;
}

void ResetHubStatistics() {
    for (HubStatisticField f : {kStatCleared, kStatCallTicks, kStatTransactions, kStatFailedCalls,
                                kStatCalls, kStatMaxPerCall}) {
        SetLong(Statistics(), f, 0);
    }
}

void SaveHubStatistics() {
    SetupFile().PutResource(Statistics(), "Opts", kServerSettingsId, kServerSettingsSize,
                            "Hub Info");
}

std::string StatisticLine(std::int32_t value, int n) {
    char number[16];
    std::snprintf(number, sizeof number, "%8d", int(value));
    return std::string(number) + " " + HubText(n);
}

void WriteStatisticLine(std::int32_t value, int n) { HubLogLine(StatisticLine(value, n)); }

void WriteStatistics() {
    HubLogString(kTextStatistics);
    WriteStatisticLine(HubStatistic(kStatTransactions), 44);
    WriteStatisticLine(HubStatistic(kStatCalls), 45);
    WriteStatisticLine(HubStatistic(kStatFailedCalls), 46);
    WriteStatisticLine(AverageCallSeconds(), 47);
    WriteStatisticLine(AverageTransactionsPerCall(), 48);
    WriteStatisticLine(HubStatistic(kStatMaxPerCall), 49);
}

bool ScheduleIsDue(const std::tm& now, const std::tm& scheduled) {
    const auto key = [](const std::tm& t) {
        return ((((std::int64_t(t.tm_year) * 16 + t.tm_mon) * 32 + t.tm_mday) * 32 + t.tm_hour) *
                    64 +
                t.tm_min);
    };
    return key(now) >= key(scheduled);
}

bool CheckAutomaticBatchSchedule(const Byte* record) {
    const std::int16_t mode = Word(record, kHubAdminAutoMode);
    if (mode < kAutoModeClose) return false;
    std::tm scheduled{};
    if (!NextAutomaticBatchClose(&scheduled)) return false;
    std::tm now{};
    LocalTimeCopy(TimeNow(), &now);
    if (!ScheduleIsDue(now, scheduled)) return false;
    PostHubQueueItem(mode == kAutoModeClose ? kQueueCloseAll : kQueueSettleAll, nullptr, -1, -1,
                     0);
    ScheduleAutomaticBatchClose(record);
    return true;
}

void DiscardAllAgencyQueues(int n) {
    for (CListItem* item = AgencyList().First(); item != nullptr; item = item->next) {
        auto* agency = static_cast<CAgency*>(item);
        while (CTransaction* t = agency->PopTransaction()) {
            SetHubErrorResponse(t, n);
            PostTransactionResponse(t);
        }
        if (item == AgencyList().Last()) break;
    }
}

CWorkStation* FindWorkStationByAddress(const Byte* identity) {
    std::uint32_t address = 0;
    std::memcpy(&address, identity, 4);
    const char* name = reinterpret_cast<const char*>(identity + 4);
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
        std::uint32_t own = 0;
        std::memcpy(&own, s->identity, 4);
        if (address != 0 && own == address) return s;
        if (name[0] != 0 &&
            std::strncmp(name, reinterpret_cast<const char*>(s->identity + 4), 31) == 0) {
            return s;
        }
    }
    return nullptr;
}

CWorkStation* FindWorkStationById(std::int32_t stationNumber) {
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
        if (s->stationNumber == stationNumber) return s;
    }
    return nullptr;
}

bool SeesBatchesOf(CWorkStation* station, CWorkStation* owner) {
    if (owner == nullptr || owner == station) return true;
    const Byte* merchant = station != nullptr ? station->MerchantRecord() : nullptr;
    return merchant != nullptr && owner->MerchantRecord() != nullptr &&
           MerchantIdsEqual(owner->MerchantRecord(), merchant);
}

std::string DottedAddress(const Byte* identity) {
    char text[INET_ADDRSTRLEN] = {};
    in_addr a{};
    std::memcpy(&a.s_addr, identity, 4);
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

std::string AddressText(const CWorkStation* station) {
    const char* name = reinterpret_cast<const char*>(station->identity + 4);
    return std::string(name, strnlen(name, 31)) + "  " + DottedAddress(station->identity);
}

// ---- transactions against the batch ----

namespace {

constexpr int kCheckCardType = 15, kCheckType = 16;

bool SameAccount(const CTransaction* a, const CTransaction* b) {
    const Byte* x = a->record + txn::kAccount;
    const Byte* y = b->record + txn::kAccount;
    return PStrEqual(x, y, false);
}

}  // namespace

int CheckCardAndService(CTransaction* transaction) {
    CWorkStation* station = transaction->workStation;
    int error = 0;
    if (!transaction->IsCardTypeAccepted()) error = kCheckCardType;
    if (station != nullptr && !station->IsMerchantAccount() &&
        !CTransaction::IsTypeAllowed(transaction, transaction->Field16(txn::kType),
                                     station->ServicesRecord()))
        error = kCheckType;
    if (error == 0) return 0;
    Byte message[256];
    LoadIndexedString(message, 402, error);
    std::string response = "!" + std::string(reinterpret_cast<const char*>(message + 1),
                                              std::min<std::size_t>(message[0], 28));
    transaction->SetText(txn::kResponse, txn::kResponseSlot, response.data(), response.size());
    transaction->SetField16(txn::kStatus, kStatusError);
    return error;
}

CTransaction* FindVoidTarget(CBatch* batch, CTransaction* voidTransaction, bool copy) {
    if (batch == nullptr || voidTransaction->batch == nullptr) return nullptr;
    voidTransaction->MakeCurrent();
    CBatch* own = voidTransaction->batch;
    own->Load();
    const std::int16_t item = voidTransaction->Field16(txn::kItemNumber);
    for (CTransaction* t = own->FirstTransaction(); t != nullptr; t = own->NextTransaction(t)) {
        if (t == voidTransaction) continue;
        if (t->Amount(txn::kTotal) != voidTransaction->Amount(txn::kTotal)) continue;
        if (!SameAccount(t, voidTransaction)) continue;
        if (t->record[txn::kVoidMark] != 0 && t->IsApproved()) continue;
        if (item != 0 && t->Field16(txn::kItemNumber) != item) continue;
        if (copy) {
            std::memcpy(voidTransaction->record, t->record, txn::kRecordSize);
            voidTransaction->recordNumber = t->recordNumber;
            voidTransaction->word = t->word;
        }
        return t;
    }
    return nullptr;
}

CTransaction* FindPriorAuthorization(CBatch* batch, CTransaction* post) {
    if (batch == nullptr || post->batch == nullptr) return nullptr;
    batch->Load();
    for (CTransaction* t = batch->FirstTransaction(); t != nullptr; t = batch->NextTransaction(t)) {
        if (t->Field16(txn::kType) != kTypeAuthOnly || t->record[txn::kVoidMark] != 0 ||
            !t->IsApproved() || t->record[326] == 0)
            continue;
        if (t->Amount(txn::kTotal) != post->Amount(txn::kTotal) || !SameAccount(t, post) ||
            !PStrEqual(t->record + txn::kApprovalCode, post->record + txn::kApprovalCode, false))
            continue;
        // The authorization's call: its times, its codes from the host and its reference.
        static constexpr std::pair<std::size_t, std::size_t> kCopied[] = {
            {36, 8}, {50, 4}, {223, 12}, {294, 14}, {313, 1}, {316, 8}, {324, 30}};
        for (const auto& [offset, n] : kCopied) std::memcpy(post->record + offset, t->record + offset, n);
        return t;
    }
    return nullptr;
}

CBatch* TakeStoreBatch(CWorkStation* station) {
    CBatch* batch = station->TakeBatch();
    if (batch != nullptr) batch->StampDate();
    return batch;
}

}  // namespace orlen
