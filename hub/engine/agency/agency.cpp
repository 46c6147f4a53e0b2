#include "agency/agency.h"

#include <cstring>

#include "base/buffers.h"
#include "base/engine_state.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "host.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"

namespace orlen {

namespace {

struct AgencyModule {
    // The agencies go before the rest of the engine state they post into.
    CQueue list{"CAgency"};
    CAgency* current = nullptr;
    CAgency* primary = nullptr;
    std::int16_t settlementWord = 0;
    std::int16_t debitIssuer = 0;
    std::int32_t waiting = 0;
    CAgency* authorizing[10] = {};
    CAgency* settling[10] = {};
    std::int32_t cachedNumber = -1;
    CAgency* cachedAgency = nullptr;
    bool hasAmex = false;
};

AgencyModule& M() { return E().Module<AgencyModule>(); }

CAgency* At(CListItem* item) { return static_cast<CAgency*>(item); }

bool HasText(const Byte* record, std::size_t offset) {
    return record != nullptr && record[offset] != 0;
}

// The slot-3 agency settles through the fallback unless the network agency 9000 carries the
// card's own settlement.
bool AmexSettlesApart() {
    CAgency* agency = FindAgency(9000);
    CWorkStation* station = CurrentWorkStation();
    return agency != nullptr && HasText(agency->commSettings, 94) && station != nullptr &&
           HasText(station->MerchantRecord(), 274) && HasText(station->MerchantRecord(), 295);
}

}  // namespace

CAgency::~CAgency() {
    FailAll(nullptr);
    if (Word(kAgencyDedicatedLine) != 0) GetHost().OnAgencyReleased(this);
    AgencyModule& m = M();
    if (m.cachedAgency == this) {
        m.cachedAgency = nullptr;
        m.cachedNumber = -1;
    }
    if (m.current == this) m.current = nullptr;
    if (m.primary == this) m.primary = nullptr;
    for (auto* table : {m.authorizing, m.settling}) {
        for (int i = 0; i < 10; ++i) {
            if (table[i] == this) table[i] = nullptr;
        }
    }
    queue.Clear();
}

void CAgency::Init(const Byte* from, int size) {
    queue.SetName("AgyTranQ");
    std::memset(entry, 0, sizeof entry);
    if (from != nullptr && size > 0) {
        std::memcpy(entry, from,
                    std::size_t(size) < sizeof entry ? std::size_t(size) : sizeof entry);
    }
    commSettings = GetCommSettings(number);
    int resourceSize = 0;
    Byte resourceName[32] = {};
    GetPluginResourceInfo("AgcY", number, &resourceSize, resourceName);
    PStrCopyMax(name, resourceName, 31);
}

void CAgency::GetName(Byte* out) const { PStrCopy(name, out); }

namespace {
// A count-and-amount pair of the batch record.
void AddPair(Byte* record, std::size_t to, const Byte* from) {
    SetLong(record, to, Long(record, to) + Long(from, 0));
    double sum, add;
    std::memcpy(&sum, record + to + 4, sizeof sum);
    std::memcpy(&add, from + 4, sizeof add);
    sum += add;
    std::memcpy(record + to + 4, &sum, sizeof sum);
}
}  // namespace

void CAgency::LoadSettlementShare(CBatch* copy) const {
    Byte* r = copy->record;
    for (const std::size_t pair : {60, 96, 84, 368, 380}) std::memset(r + pair, 0, 12);
    for (int type = 0; type < 10; ++type) {
        if (SettlingAgency(type) != this) continue;
        const std::size_t at = 12 * std::size_t(type);
        Byte unsettled[12], sales[12], returns[12];
        std::memcpy(unsettled, r + 548 + at, 12);
        std::memcpy(sales, r + 668 + at, 12);
        std::memcpy(returns, r + 788 + at, 12);
        AddPair(r, 60, unsettled);
        AddPair(r, 84, unsettled);
        AddPair(r, 96, sales);
        AddPair(r, 368, sales);
        AddPair(r, 96, returns);
        AddPair(r, 380, returns);
    }
    copy->recordNumber = -2;
}

CQueue& AgencyList() { return M().list; }

CAgency* FindAgency(std::int32_t number) {
    AgencyModule& m = M();
    if (m.cachedNumber == number) return m.cachedAgency;
    CAgency* found = nullptr;
    {
        LockHold hold(m.list.lock);
        for (CListItem* at = m.list.First(); at != nullptr; at = at->next) {
            if (At(at)->number == number) {
                found = At(at);
                break;
            }
        }
    }
    m.cachedNumber = number;
    m.cachedAgency = found;
    return found;
}

CAgency* GetAgency(std::int32_t number) {
    if (CAgency* listed = FindAgency(number)) return listed;
    int size = 0;
    const Byte* resource = GetPluginResource("AgcY", number, &size);
    if (resource == nullptr) return nullptr;
    auto* agency = new CAgency;
    agency->number = std::int16_t(number);
    agency->Init(resource, size);
    AgencyModule& m = M();
    m.list.Append(agency);
    m.cachedNumber = number;
    m.cachedAgency = agency;
    return agency;
}

void ReloadAgencies() {
    AgencyModule& m = M();
    m.list.Clear();
    m.cachedNumber = -1;
    m.cachedAgency = nullptr;
    m.settlementWord = 0;
    m.debitIssuer = 0;
    const std::int16_t primaryNumber = E().primaryAgencyNumber;
    m.primary = GetAgency(primaryNumber);
    if (m.primary != nullptr) {
        m.settlementWord = m.primary->Word(kAgencySettleScript);
        m.debitIssuer = m.primary->Word(kAgencyDebitIssuer);
    }
    if (!IsStandaloneAgency(primaryNumber)) {
        int size = 0, id = 0;
        for (int n = 1; const Byte* entry = GetNthPluginResource("AgcY", n, &size, &id); ++n) {
            if (id == primaryNumber || size < 24 || (Word(entry, kAgencyOptions) & 0x100) == 0) {
                continue;
            }
            CAgency* agency = GetAgency(id);
            if (agency == nullptr) continue;
            m.settlementWord = std::int16_t(m.settlementWord | agency->Word(kAgencySettleScript));
            if (m.debitIssuer == 0) m.debitIssuer = agency->Word(kAgencyDebitIssuer);
        }
    }
    AssignCardTypeAgencies();
    m.current = m.primary;
}

void AssignCardTypeAgencies() {
    AgencyModule& m = M();
    for (int i = 0; i < 10; ++i) m.authorizing[i] = m.settling[i] = nullptr;
    CAgency* fallback = nullptr;
    for (CListItem* at = m.list.First(); at != nullptr; at = at->next) {
        CAgency* agency = At(at);
        const int type = agency->CardType();
        if (type > 0 && type < 10) {
            if (m.authorizing[type] == nullptr) m.authorizing[type] = agency;
            if (m.settling[type] == nullptr) m.settling[type] = agency;
        } else if (fallback == nullptr && type == 0) {
            fallback = agency;
        }
    }
    if (fallback == nullptr) fallback = At(m.list.First());
    for (int i = 0; i < 10; ++i) {
        if (m.authorizing[i] == nullptr) m.authorizing[i] = fallback;
        if (m.settling[i] == nullptr) m.settling[i] = fallback;
    }
    if (!IsStandaloneAgency(E().primaryAgencyNumber) && m.authorizing[3] != nullptr &&
        m.authorizing[3]->CardType() == 3 && !AmexSettlesApart()) {
        m.settling[3] = fallback;
    }
    m.hasAmex = (m.authorizing[3] != nullptr && m.authorizing[3]->CardType() == 3) ||
                (m.settling[3] != nullptr && m.settling[3]->CardType() == 3);
}

CAgency* AuthorizingAgency(int cardType) {
    return cardType >= 0 && cardType < 10 ? M().authorizing[cardType] : nullptr;
}

CAgency* SettlingAgency(int cardType) {
    return cardType >= 0 && cardType < 10 ? M().settling[cardType] : nullptr;
}

void GetCurrentAgencyName(Byte* out) {
    out[0] = 0;
    if (CAgency* agency = M().current) agency->GetName(out);
}

CAgency* GetCurrentAgency() { return M().current; }
void SetCurrentAgency(CAgency* agency) { M().current = agency; }
CAgency* PrimaryAgency() { return M().primary; }
CAgency* FirstAgency() { return At(M().list.First()); }

CAgency* NextAgencyWithWork(CAgency* previous, int kind) {
    AgencyModule& m = M();
    if (m.list.First() == nullptr) return nullptr;
    CListItem* at;
    if (previous == nullptr) {
        for (CListItem* a = m.list.First(); a != nullptr; a = a->next) At(a)->visitTime = 0;
        at = m.list.First();
    } else {
        at = previous->next;
    }
    for (; at != nullptr; at = at->next) {
        CAgency* agency = At(at);
        const bool work = kind == 1 ? agency->visitTime == 0 && !agency->IsLinkedTcpIp() &&
                                          (agency->pending[0] != 0 || agency->pending[4] != 0 ||
                                           agency->queue.Count() != 0)
                                    : kind == 2 && agency->settleCount != 0;
        if (work) {
            // A visit time of 0 means not visited: the first tick of a run still counts.
            agency->visitTime = GetTicks() | 1u;
            m.current = agency;
            return agency;
        }
    }
    return nullptr;
}

bool HasDialOutWork() {
    for (CListItem* at = M().list.First(); at != nullptr; at = at->next) {
        const CAgency* agency = At(at);
        if (!agency->IsLinkedTcpIp() && agency->queue.Count() != 0) return true;
    }
    return false;
}

void ClearSettleCounts() {
    for (CListItem* at = M().list.First(); at != nullptr; at = at->next) At(at)->settleCount = 0;
}

bool IsNetworkAgency(const CAgency* agency) {
    return agency != nullptr && (agency->number == 9000 || agency->number == 9050);
}

bool UsesNetworkAgency() {
    const std::int16_t primary = E().primaryAgencyNumber;
    const CAgency* current = M().current;
    return primary == 9000 || primary == 9050 || IsNetworkAgency(current);
}

bool HasAmexAgency() { return M().hasAmex; }

bool AgencyAllowsAnyBatchDay() {
    AgencyModule& m = M();
    if (m.primary != nullptr && ((m.primary->Options() & 1) != 0 || m.primary->Kind() == 3)) {
        return true;
    }
    return m.authorizing[3] != nullptr && m.authorizing[3]->CardType() == 3 && AmexSettlesApart();
}

std::int16_t CombinedSettlementWord() { return M().settlementWord; }
std::int16_t DebitIssuerNumber() { return M().debitIssuer; }
std::int32_t WaitingTransactionCount() { return M().waiting; }

void ChangeWaitingCount(int delta) { M().waiting += delta; }

CAgency* CheckAgency() { return M().authorizing[9]; }

bool GetIssuerName(std::int32_t issuerNumber, Byte* out) {
    int size = 0;
    Byte name[32] = {};
    GetPluginResourceInfo("Issu", issuerNumber, &size, name);
    PStrCopy(name, out);
    return size != 0;
}

Byte ComputeBlockCheck(const Byte* text, std::size_t length) {
    const CAgency* agency = M().current;
    const Byte start = agency != nullptr ? agency->entry[kAgencyStartOfText] : 0x02;
    const Byte end = agency != nullptr ? agency->entry[kAgencyEndOfText] : 0x03;
    Byte check = 0;
    std::size_t i = length > 0 && text[0] == start ? 1 : 0;
    for (; i < length; ++i) {
        check ^= text[i];
        if (text[i] == end) break;
    }
    return check;
}

}  // namespace orlen
