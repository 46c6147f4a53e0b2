#include "setup/records.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "base/engine_state.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "host.h"
#include "setup/setup_file.h"
#include "shared/plugin_file.h"

namespace orlen {

namespace {

struct RecordsModule {
    Byte global[kGlobalOptionsSize] = {};
    Byte server[kServerSettingsSize] = {};
    Byte addenda[kAddendaSize] = {};
    // Blocks handed out while the setup file cannot keep a record.
    std::vector<std::unique_ptr<Byte[]>> fallback;
};

RecordsModule& M() { return E().Module<RecordsModule>(); }

void SizeAndVersion(Byte* record, std::uint16_t size) {
    SetWord(record, 0, size);
    SetWord(record, 2, 0);
}

void Lines(Byte* record, std::size_t offset, std::initializer_list<int> words) {
    for (const int w : words) {
        SetWord(record, offset, w);
        offset += 2;
    }
}

void TransactFolder(Byte* slot) {
    Byte text[256];
    LoadIndexedString(text, 606, 1);
    PStrCopyMax(slot, text, 31);
}

// The record kept in the setup file, created with its defaults when missing and brought to its
// size when stored shorter (the bytes it had are kept).
Byte* Kept(const char* type, std::int16_t id, std::uint16_t size, const char* name,
           void (*defaults)(Byte*)) {
    CSetupFile& file = SetupFile();
    std::int32_t stored = 0;
    Byte* data = file.GetResource(type, id, &stored);
    if (data != nullptr && stored >= size) return data;
    std::unique_ptr<Byte[]> block(new Byte[size]());
    if (defaults != nullptr) defaults(block.get());
    if (data != nullptr) std::memcpy(block.get(), data, std::size_t(stored));
    Byte* kept = file.PutResource(block.get(), type, id, size, name);
    if (kept != nullptr) return kept;
    M().fallback.push_back(std::move(block));
    return M().fallback.back().get();
}

// Into a process-wide copy of fixed size: the stored bytes fill at most that many.
void Copied(const char* type, std::int16_t id, std::uint16_t size, const char* name,
            void (*defaults)(Byte*), Byte* copy) {
    std::int32_t stored = 0;
    const Byte* data = SetupFile().GetResource(type, id, &stored);
    if (data == nullptr) {
        std::unique_ptr<Byte[]> block(new Byte[size]());
        if (defaults != nullptr) defaults(block.get());
        SetupFile().PutResource(block.get(), type, id, size, name);
        std::memcpy(copy, block.get(), size);
        return;
    }
    std::memcpy(copy, data, std::size_t(stored < size ? stored : size));
}

const std::size_t kMerchantItems[26][2] = {
    {9, 31},  {40, 61},  {101, 26}, {127, 3}, {130, 10}, {140, 14}, {154, 7},  {161, 13}, {174, 6},
    {180, 6}, {186, 12}, {198, 8},  {206, 8}, {214, 8},  {222, 8},  {230, 16}, {246, 11}, {257, 17},
    {320, 7}, {327, 7},  {274, 7},  {281, 4}, {285, 3},  {288, 7},  {295, 11}, {308, 12},
};

}  // namespace

bool IsStandaloneAgency(std::int32_t n) {
    return n == 1 || n == 31500 || n == 31600 || n == 31700 || n == 31800 || n == 31900;
}

bool SeveralAgenciesConfigured() {
    const std::int16_t primary = E().primaryAgencyNumber;
    if (IsStandaloneAgency(primary)) return false;
    int size = 0, id = 0;
    for (int n = 1; const Byte* entry = GetNthPluginResource("AgcY", n, &size, &id); ++n) {
        if (id != primary && size >= 24 && (Word(entry, 22) & 0x100) != 0) return true;
    }
    return false;
}

Byte* GlobalOptions() { return M().global; }
Byte* ServerSettings() { return M().server; }
Byte* Addenda() { return M().addenda; }

void DefaultGlobalOptions(Byte* r) {
    SizeAndVersion(r, kGlobalOptionsSize);
    // A fresh setup's agency is 1, or the first the loaded plug-ins offer when none is 1.
    int id = 1, first = 0, size = 0;
    if (GetPluginResource("AgcY", 1) == nullptr &&
        GetNthPluginResource("AgcY", 1, &size, &first) != nullptr) {
        id = first;
    }
    SetWord(r, 14, id);
    SetWord(r, 48, 1);
    r[50] = ',';
    r[51] = '"';
    r[52] = ',';
    r[53] = '"';
}

void DefaultServerSettings(Byte* r) { TransactFolder(r + 125); }

void DefaultCommSettings(Byte* r) {
    SizeAndVersion(r, kCommSettingsSize);
    Lines(r, 8, {1, 1, 2, 0x0400, 0x4000, 0x3000});
    SetWord(r, 20, 1);
    SetWord(r, 264, 1);
    Lines(r, 266, {0, 1, 2, 0x0400, 0x4000, 0x3000});
}

void DefaultPrinterSettings(Byte* r) {
    SizeAndVersion(r, kPrinterSettingsSize);
    Lines(r, 8, {0, 1, 5, 0x0C00, 0x4000, 0});
    Lines(r, 20, {1, 1, 1});
}

void DefaultServicesSettings(Byte* r) {
    SizeAndVersion(r, kServicesSettingsSize);
    SetWord(r, 8, 1);
    SetWord(r, 10, 1);
    SetWord(r, 22, 1);
    r[26] = 1;
    std::memset(r + 29, 1, 5);
    r[37] = 1;
    r[40] = 1;
    TransactFolder(r + 161);
}

void DefaultCardSettings(Byte* r) {
    SizeAndVersion(r, kCardSettingsSize);
    for (std::size_t i = 0; i < 10; ++i) {
        r[8 + 36 * i] = 1;
        r[9 + 36 * i] = 1;
    }
}

bool LoadGlobalOptions() {
    Copied("Opts", kGlobalOptionsId, kGlobalOptionsSize, "Global", DefaultGlobalOptions,
           M().global);
    if (Word(M().global, 2) >= 1) {
        SetParamTextFromList(616, 1, 0, 0, 0);
        ShowAcknowledgeAlert(0);
        EndProgram(2);
        return false;
    }
    return true;
}

void LoadServerSettings() {
    Copied("Opts", kServerSettingsId, kServerSettingsSize, "Server", DefaultServerSettings,
           M().server);
}

void LoadAddenda() { Copied("Opts", kAddendaId, kAddendaSize, "Addenda", nullptr, M().addenda); }

Byte* GetCommSettings(std::int32_t agencyNumber) {
    const bool own = SeveralAgenciesConfigured() && agencyNumber != E().primaryAgencyNumber;
    return Kept("ComM", std::int16_t(own ? agencyNumber : kSharedCommId), kCommSettingsSize, "Comm",
                DefaultCommSettings);
}

Byte* GetPrinterSettings(std::int16_t id) {
    return Kept("PrtS", id, kPrinterSettingsSize, "Printing", DefaultPrinterSettings);
}

Byte* GetServicesSettings(std::int16_t id) {
    return Kept("SerV", id, kServicesSettingsSize, "Services", DefaultServicesSettings);
}

Byte* GetMerchantRecord(std::int16_t id) {
    return Kept("MerC", id, kMerchantRecordSize, "Merchant Info", nullptr);
}

Byte* GetCardSettings(std::int16_t id) {
    Byte* card = Kept("CarD", id, kCardSettingsSize, "CardInfo", DefaultCardSettings);
    // Reconciled with the loaded issuers: what card types they give and which take deposits.
    bool present[10] = {}, deposit[10] = {};
    bool checks = false;
    int size = 0;
    for (int n = 1; const Byte* issuer = GetNthPluginResource("Issu", n, &size); ++n) {
        auto at = [&](std::size_t offset) {
            return offset < std::size_t(size) ? issuer[offset] : Byte(0);
        };
        int type = std::int16_t(at(2) | (at(3) << 8));
        const int category = std::int16_t(at(16) | (at(17) << 8));
        if (category == 4 || category == 5) checks = true;
        if (type == 0) type = 8;
        if (type < 0 || type > 9) continue;
        if (type != 8) present[type] = true;
        if (at(22) != 0) deposit[type] = true;
    }
    present[8] = checks;
    bool changed = false;
    for (std::size_t i = 0; i < 10; ++i) {
        Byte* entry = card + 8 + 36 * i;
        const Byte accept = card[7] != 0 ? Byte(entry[0] != 0 && present[i]) : Byte(present[i]);
        const Byte takes = card[7] != 0 ? Byte(entry[1] != 0 && deposit[i]) : Byte(deposit[i]);
        if (accept != entry[0] || takes != entry[1]) changed = true;
        entry[0] = accept;
        entry[1] = takes;
    }
    if (changed) {
        Byte copy[kCardSettingsSize];
        std::memcpy(copy, card, sizeof copy);
        if (Byte* kept = SetupFile().PutResource(copy, "CarD", id, kCardSettingsSize, "CardInfo")) {
            card = kept;
        }
    }
    return card;
}

bool MerchantIdsEqual(const Byte* a, const Byte* b) {
    for (const std::size_t offset : {154, 161, 174, 180, 186, 230, 246, 257, 320, 327}) {
        if (!PStrEqual(a + offset, b + offset, false)) return false;
    }
    return true;
}

bool MerchantItemSlot(int index, std::size_t* offset, std::size_t* size) {
    if (index < 1 || index > 26) return false;
    *offset = kMerchantItems[index - 1][0];
    *size = kMerchantItems[index - 1][1];
    return true;
}

Byte* GetWorkStationsRecord(std::int32_t* size) {
    return SetupFile().GetResource("Opts", kWorkStationsId, size);
}

Byte* PutWorkStationsRecord(const Byte* data, std::int32_t size) {
    return SetupFile().PutResource(data, "Opts", kWorkStationsId, std::uint16_t(size),
                                   "WorkStations");
}

const Byte* ItemListNth(const Byte* list, int n, std::size_t listSize) {
    if (list == nullptr || n < 0 || listSize < 2) return nullptr;
    const int count = Word(list, 0);
    if (n > count) return nullptr;
    std::size_t at = 2;
    for (int i = 0; i <= n && i < count; ++i) {
        // An entry that would pass the list's end is not there.
        if (at + 5 > listSize || at + 5 + list[at + 4] > listSize) return nullptr;
        if (i == n) break;
        const std::size_t length = 5 + std::size_t(list[at + 4]);
        at += length + (length & 1);
    }
    return at <= listSize ? list + at : nullptr;
}

const Byte* ItemListEnd(const Byte* list, std::size_t listSize) {
    if (list == nullptr || listSize < 2) return nullptr;
    return ItemListNth(list, Word(list, 0), listSize);
}

const Byte* ItemListFind(const Byte* list, std::int16_t item, std::size_t listSize) {
    if (list == nullptr || listSize < 2) return nullptr;
    const int count = Word(list, 0);
    for (int i = 0; i < count; ++i) {
        const Byte* entry = ItemListNth(list, i, listSize);
        if (entry == nullptr) return nullptr;
        if (Word(entry, 0) == item) return entry;
    }
    return nullptr;
}

}  // namespace orlen
