#include "plugins/plugin_tables.h"

#include <cstring>

#include "agency/agency.h"
#include "base/engine_state.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "host.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"

namespace orlen {

namespace {

struct PluginTablesModule {
    std::vector<CardRange> ranges;
    bool merged = false;
    std::int32_t issuerId = -1;
    std::vector<Byte> issuer;
};

PluginTablesModule& M() { return E().Module<PluginTablesModule>(); }

void Prefix(const Byte* from, Byte* to) {
    const int n = from[0] < 6 ? from[0] : 6;
    to[0] = Byte(n);
    std::memcpy(to + 1, from + 1, std::size_t(n));
}

// Appends a 'Rang' list: as many entries as its count and its resource hold, up to the first
// whose low prefix is empty or "000000".
void AppendRanges(std::int16_t listId) {
    int size = 0;
    const Byte* list = GetPluginResource("Rang", listId, &size);
    if (list == nullptr || size < 2) return;
    const int count = Word(list, 0);
    for (int i = 0; i < count; ++i) {
        const std::size_t at = 2 + kCardRangeEntrySize * std::size_t(i);
        if (at + kCardRangeEntrySize > std::size_t(size)) break;
        const Byte* entry = list + at;
        const Byte* low = entry + 4;
        if (low[0] == 0 || (low[0] == 6 && std::memcmp(low + 1, "000000", 6) == 0)) break;
        CardRange range;
        range.agency = Word(entry, 0);
        range.issuer = Word(entry, 2);
        Prefix(low, range.low);
        Prefix(entry + 11, range.high);
        M().ranges.push_back(range);
    }
}

// The account's first n characters against a prefix, bytes unsigned; a shorter account
// compares as its characters followed by nothing.
int ComparePrefix(const Byte* account, const Byte* prefix) {
    const int n = prefix[0];
    const int have = account[0] < n ? account[0] : n;
    const int order = std::memcmp(account + 1, prefix + 1, std::size_t(have));
    if (order != 0) return order;
    return have - n;
}

void Alert710(int entry) {
    SetParamTextFromList(710, entry, entry == 2 ? 3 : 0, 0, 0);
    ShowAcknowledgeAlert(0);
}

CWorkStation* FirstStation() {
    if (CWorkStation* local = LocalWorkStation()) return local;
    if (CWorkStation* first = FirstWorkStation()) return first;
    auto* station = new CWorkStation;
    station->SetIds(kFirstMerchantId, kFirstServicesId, kFirstCardId, kFirstPrinterId);
    AddWorkStation(station);
    SetLocalWorkStation(station);
    return station;
}

}  // namespace

bool CheckPrimaryAgency() {
    EngineState& e = E();
    if (GetPluginResource("AgcY", e.primaryAgencyNumber) != nullptr) return true;
    if (GetPluginResource("AgcY", 1) != nullptr) {
        e.primaryAgencyNumber = 1;
        SetWord(GlobalOptions(), 14, 1);
        SetupFile().PutResource(GlobalOptions(), "Opts", kGlobalOptionsId, kGlobalOptionsSize,
                                "Global");
        Alert710(2);
        return true;
    }
    SetParamTextFromList(710, 4, 0, 0, 0);
    ShowAcknowledgeAlert(0);
    EndProgram(13);
    return false;
}

void BuildCardRangeTable() {
    FreeCardRangeTable();
    PluginTablesModule& m = M();
    const std::int16_t primary = E().primaryAgencyNumber;
    if (!IsStandaloneAgency(primary)) {
        int size = 0, id = 0;
        for (int n = 1; const Byte* entry = GetNthPluginResource("AgcY", n, &size, &id); ++n) {
            if (id == primary || IsStandaloneAgency(id) || size < 24 ||
                (Word(entry, kAgencyOptions) & 0x100) == 0) {
                continue;
            }
            AppendRanges(Word(entry, kAgencyRangeList));
            m.merged = true;
        }
    }
    int size = 0;
    const Byte* own = GetPluginResource("AgcY", primary, &size);
    if (own == nullptr || size < 4) {
        Alert710(2);
        return;
    }
    AppendRanges(Word(own, kAgencyRangeList));
}

const CardRange* FindCardRange(const Byte* account) {
    for (const CardRange& range : M().ranges) {
        if (ComparePrefix(account, range.low) < 0) continue;
        if (ComparePrefix(account, range.high) <= 0) return &range;
    }
    return nullptr;
}

void FreeCardRangeTable() {
    M().ranges.clear();
    M().merged = false;
}

const std::vector<CardRange>& CardRangeTable() { return M().ranges; }
bool OtherAgencyRangesMerged() { return M().merged; }

const Byte* LoadIssuer(std::int32_t issuerId, int* size) {
    PluginTablesModule& m = M();
    if (m.issuerId != issuerId || m.issuer.empty()) {
        int found = 0;
        const Byte* record = GetPluginResource("Issu", issuerId, &found);
        if (record == nullptr) record = GetPluginResource("Issu", 5, &found);
        if (record == nullptr) {
            if (size != nullptr) *size = 0;
            return nullptr;
        }
        m.issuer.assign(std::size_t(found < 24 ? 24 : found), 0);
        std::memcpy(m.issuer.data(), record, std::size_t(found));
        SetWord(m.issuer.data(), 14, issuerId);
        m.issuerId = issuerId;
    }
    if (size != nullptr) *size = int(m.issuer.size());
    return m.issuer.data();
}

bool LoadNetworkPlugin() {
    if (!CheckPrimaryAgency()) return false;
    if (CWorkStation* first = FirstWorkStation()) SetCurrentWorkStation(first);
    BuildCardRangeTable();
    ReloadAgencies();
    M().issuerId = -1;
    LoadIssuer(5);
    return true;
}

bool LoadSetup() {
    EngineState& e = E();
    CSetupFile& file = SetupFile();
    if (!file.IsOpen()) {
        const int opened = OpenSetupFileKeepingDamaged(file, SetupFilePath());
        if (opened != 0) {
            FmCheckError(opened);
            return false;
        }
    }
    if (!LoadGlobalOptions()) return false;
    e.primaryAgencyNumber = Word(GlobalOptions(), 14);
    CWorkStation* station = FirstStation();
    if (CurrentWorkStation() == nullptr) SetCurrentWorkStation(station);
    if (!LoadNetworkPlugin()) return false;
    if (e.engineMode == 1) LoadServerSettings();
    station->context[1] = GetMerchantRecord(kFirstMerchantId);
    station->context[3] = GetServicesSettings(kFirstServicesId);
    if (e.engineMode == 1) PStrCopyMax(station->context[3] + 161, ServerSettings() + 125, 31);
    station->printerRecord = GetPrinterSettings(kFirstPrinterId);
    station->cardRecord = GetCardSettings(kFirstCardId);
    station->context[4] = PrimaryAgency() != nullptr ? PrimaryAgency()->commSettings
                                                     : GetCommSettings(e.primaryAgencyNumber);
    if (e.engineMode != 1) LoadAddenda();
    return true;
}

void SaveSetupRecords() {
    CSetupFile& file = SetupFile();
    file.PutResource(GlobalOptions(), "Opts", kGlobalOptionsId, kGlobalOptionsSize, "Global");
    CWorkStation* station = LocalWorkStation() != nullptr ? LocalWorkStation() : FirstWorkStation();
    if (station == nullptr) return;
    if (Byte* merchant = station->MerchantRecord()) {
        if (Byte* kept = file.PutResource(merchant, "MerC", kFirstMerchantId, kMerchantRecordSize,
                                          "Merchant Info")) {
            station->context[1] = kept;
        }
    }
    if (Byte* services = station->ServicesRecord()) {
        if (Byte* kept = file.PutResource(services, "SerV", kFirstServicesId, kServicesSettingsSize,
                                          "Services")) {
            station->context[3] = kept;
        }
    }
    if (station->printerRecord != nullptr) {
        if (Byte* kept = file.PutResource(station->printerRecord, "PrtS", kFirstPrinterId,
                                          kPrinterSettingsSize, "Printing")) {
            station->printerRecord = kept;
        }
    }
}

}  // namespace orlen
