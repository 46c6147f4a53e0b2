#include "windows/station_lists.h"

#include <arpa/inet.h>
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "base/platform.h"
#include "routines/hub_routines.h"
#include "routines/station_records.h"
#include "setup/records.h"
#include "setup/workstation.h"
#include "shared/program_strings.h"
#include "sockets/hub_sockets.h"
#include "win32/message_box.h"
#include "win32/program_folder.h"

namespace orlen {

namespace {

constexpr int kAltKey = 0x12;
constexpr unsigned kStrNotUnique = 105, kStrCloseBatchFirst = 1042, kStrAccountInUse = 1194,
                   kStrDeleteAccount = 1195, kStrDeleteStation = 1196, kStrCaution = 1198;
constexpr const char* kCaption = "Orlenta*Hub";

std::string Text(const Byte* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

std::string EntryName(const CWorkStation* s) {
    const char* name = reinterpret_cast<const char*>(s->identity + 4);
    return std::string(name, strnlen(name, 31));
}

std::string BatchName(const CWorkStation* s) { return Text(s->batchName); }

int Message(unsigned id, unsigned style) {
    return win32::message_box(0, ProgramString(id), kCaption, style);
}

// Records an entry edits before it has ids of its own.
struct NewRecords {
    std::vector<Byte> merchant = std::vector<Byte>(kMerchantRecordSize);
    std::vector<Byte> services = std::vector<Byte>(kServicesSettingsSize);
    std::vector<Byte> card = std::vector<Byte>(kCardSettingsSize);
    std::vector<Byte> printer = std::vector<Byte>(kPrinterSettingsSize);

    explicit NewRecords(CWorkStation* entry) {
        const CWorkStation* source = LocalWorkStation();
        if (source != nullptr && source->MerchantRecord() != nullptr)
            std::memcpy(merchant.data(), source->MerchantRecord(), merchant.size());
        if (source != nullptr && source->ServicesRecord() != nullptr) {
            std::memcpy(services.data(), source->ServicesRecord(), services.size());
        } else {
            DefaultServicesSettings(services.data());
        }
        DefaultPrinterSettings(printer.data());
        entry->context[1] = merchant.data();
        entry->context[3] = services.data();
        entry->cardRecord = card.data();
        entry->printerRecord = printer.data();
    }
};

void SaveAndFlush() {
    SaveWorkStations();
    FlushAllFiles();
}

// The acknowledge alert of an entry whose batch is open: entry 42 of list 1001.
void CloseBatchFirstAlert() {
    SetParamTextFromList(1001, 42, 0, 0, 0);
    const std::string text = GetParamTextJoined();
    win32::message_box(0, text.empty() ? ProgramString(kStrCloseBatchFirst) : text, kCaption,
                       win32::kMbOk | win32::kMbIconWarning);
}

}  // namespace

WorkStationSheet::WorkStationSheet(CWorkStation* entry, bool wizard)
    : sheet(EntryName(entry)),
      merchant(entry),
      services(entry->ServicesRecord()),
      admin(entry->ServicesRecord()),
      personal(entry->ServicesRecord()) {
    sheet.AddPage(&merchant);
    sheet.AddPage(&services);
    sheet.AddPage(&admin);
    sheet.AddPage(&personal);
    if (wizard) sheet.SetWizardMode();
}

MerchantSheet::MerchantSheet(CWorkStation* entry, bool wizard)
    : sheet(EntryName(entry)),
      identifier(entry->identity, entry),
      merchant(entry->MerchantRecord(), entry),
      receipts(entry->printerRecord, entry->ServicesRecord(), entry->MerchantRecord()),
      cards(entry->cardRecord),
      services(entry->ServicesRecord()) {
    sheet.AddPage(&identifier);
    sheet.AddPage(&merchant);
    sheet.AddPage(&receipts);
    sheet.AddPage(&cards);
    sheet.AddPage(&services);
    if (wizard) {
        sheet.SetWizardMode();
        services.sheet = &sheet;
    }
}

std::vector<std::string> CStationListPanel::Headers(Kind kind) {
    if (kind == Kind::kWorkStations) return {"Name", "IP Address", "Merchant", "Open Batch"};
    return {"Merchant ID", "Open Batch"};
}

bool CStationListPanel::Eligible(CWorkStation* entry) const {
    if (entry == LocalWorkStation() || dynamic_cast<CWorkStationLink*>(entry) == nullptr)
        return false;
    return entry->IsMerchantAccount() == (kind_ == Kind::kMerchants);
}

CStationListPanel::Row CStationListPanel::MakeRow(CWorkStation* entry) const {
    Row row{entry, entry->IsBatchOpen() ? 1 : 0, {}};
    if (kind_ == Kind::kWorkStations) {
        CWorkStation* account = entry->merchantStation;
        const bool hasAccount = account != nullptr && account != entry && account->IsMerchantAccount();
        row.texts = {EntryName(entry), DottedAddress(entry->identity),
                     hasAccount ? EntryName(account) : std::string(), BatchName(entry)};
    } else {
        row.texts = {EntryName(entry), BatchName(entry)};
    }
    return row;
}

void CStationListPanel::InitColumns(int listWidth, std::function<int(const std::string&)> textWidth) {
    textWidth_ = std::move(textWidth);
    const std::vector<std::string> headers = Headers(kind_);
    columnWidths.assign(headers.size(), listWidth / 4);
    remembered_.clear();
    const int gg = textWidth_("GG");
    for (const std::string& header : headers) remembered_.push_back(textWidth_(header) + gg);
}

void CStationListPanel::Fit(const Row& row) {
    if (!textWidth_) return;
    const int gg = textWidth_("GG");
    for (std::size_t c = 0; c < row.texts.size() && c < remembered_.size(); ++c) {
        const int width = textWidth_(row.texts[c]);
        if (width <= remembered_[c]) continue;
        remembered_[c] = width + gg;
        columnWidths[c] = std::max(columnWidths[c], remembered_[c]);
    }
}

void CStationListPanel::InsertRow(CWorkStation* entry) {
    if (!open_) return;
    rows.push_back(MakeRow(entry));
    Fit(rows.back());
}

void CStationListPanel::Open() {
    open_ = true;
    rows.clear();
    selected = -1;
    sortColumn = lastSortColumn = 0;
    ascending = true;
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s))
        if (Eligible(s)) InsertRow(s);
}

void CStationListPanel::Refresh() {
    if (!open_) return;
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
        if (!Eligible(s)) continue;
        auto it = std::find_if(rows.begin(), rows.end(), [s](const Row& r) { return r.entry == s; });
        if (it == rows.end()) {
            InsertRow(s);
        } else {
            *it = MakeRow(s);
            Fit(*it);
        }
    }
}

void CStationListPanel::OnHeaderClick(int column) {
    sortColumn = column;
    if (column == lastSortColumn) {
        ascending = !ascending;
    } else {
        ascending = true;
        lastSortColumn = column;
    }
    CWorkStation* keep = CanModify() ? rows[std::size_t(selected)].entry : nullptr;
    const auto less = [this, column](const Row& a, const Row& b) {
        if (column == 0 || (kind_ == Kind::kMerchants && column == 1))
            return strcasecmp(a.texts[std::size_t(column)].c_str(),
                              b.texts[std::size_t(column)].c_str()) < 0;
        if (kind_ == Kind::kWorkStations && column == 1) {
            // The stored bytes read as one little-endian number: the last dotted byte weighs most.
            const auto key = [](const CWorkStation* s) {
                return std::uint32_t(s->identity[0]) | std::uint32_t(s->identity[1]) << 8 |
                       std::uint32_t(s->identity[2]) << 16 | std::uint32_t(s->identity[3]) << 24;
            };
            return key(a.entry) < key(b.entry);
        }
        return false;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        return ascending ? less(a, b) : less(b, a);
    });
    if (keep != nullptr) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].entry == keep) selected = int(i);
    }
}

bool CStationListPanel::EditWorkStation(CWorkStation* entry, bool wizard) {
    const std::vector<Byte> merchantCopy(entry->MerchantRecord(),
                                         entry->MerchantRecord() + kMerchantRecordSize);
    const std::vector<Byte> servicesCopy(entry->ServicesRecord(),
                                         entry->ServicesRecord() + kServicesSettingsSize);
    WorkStationSheet s(entry, wizard);
    s.merchant.newMerchant = [this] {
        CStationListPanel windowless(Kind::kMerchants, ui_);
        return windowless.CreateMerchantAccount(true) != nullptr;
    };
    if (!ui_.runWorkStationSheet || !ui_.runWorkStationSheet(s)) {
        std::memcpy(entry->MerchantRecord(), merchantCopy.data(), merchantCopy.size());
        std::memcpy(entry->ServicesRecord(), servicesCopy.data(), servicesCopy.size());
        return false;
    }
    if (s.merchant.chosen != nullptr) {
        const std::int16_t id = s.merchant.chosen->MerchantId();
        entry->recordIds[0] = Byte(id);
        entry->recordIds[1] = Byte(std::uint16_t(id) >> 8);
    }
    if (s.services.WasOpened()) s.services.SaveSettings(entry->ServicesRecord());
    if (s.personal.WasOpened()) s.personal.SaveSettings(entry->ServicesRecord());
    if (s.admin.WasOpened()) s.admin.Store(entry->ServicesRecord());
    return true;
}

bool CStationListPanel::EditMerchantAccount(CWorkStation* entry, bool wizard) {
    const std::vector<Byte> merchantCopy(entry->MerchantRecord(),
                                         entry->MerchantRecord() + kMerchantRecordSize);
    const std::vector<Byte> servicesCopy(entry->ServicesRecord(),
                                         entry->ServicesRecord() + kServicesSettingsSize);
    MerchantSheet s(entry, wizard);
    if (!ui_.runMerchantSheet || !ui_.runMerchantSheet(s)) {
        std::memcpy(entry->MerchantRecord(), merchantCopy.data(), merchantCopy.size());
        std::memcpy(entry->ServicesRecord(), servicesCopy.data(), servicesCopy.size());
        return false;
    }
    s.identifier.CopyOut(entry->identity);
    if (s.merchant.WasOpened()) s.merchant.Store(entry->MerchantRecord());
    if (s.services.WasOpened()) s.services.SaveSettings(entry->ServicesRecord());
    if (s.receipts.WasOpened()) s.receipts.SaveSettings(entry->printerRecord);
    if (s.cards.WasOpened()) s.cards.SaveSettings(entry->cardRecord);
    return true;
}

CWorkStation* CStationListPanel::CreateWorkStation(bool wizard) {
    auto entry = std::make_unique<CWorkStationLink>();
    std::memcpy(entry->identity, newAddress, sizeof newAddress);
    NewRecords staged(entry.get());
    // The workstation's merchant id is its account's: none yet.
    entry->recordIds[0] = entry->recordIds[1] = 0;
    if (!EditWorkStation(entry.get(), wizard)) return nullptr;
    // The merchant record is written under the account's id: it must be the account's, never
    // the default station's copy over it.
    for (CWorkStation* a = FirstMerchantEntry(); a != nullptr; a = NextMerchantEntry(a)) {
        if (a->MerchantId() != entry->MerchantId() || a->MerchantRecord() == nullptr) continue;
        std::memcpy(entry->MerchantRecord(), a->MerchantRecord(), kMerchantRecordSize);
        break;
    }
    entry->stationNumber = AssignStationNumber();
    AllocateRecords(entry.get());
    CWorkStation* made = entry.release();
    AddWorkStation(made);
    SyncWorkStationMerchants();
    made->SaveRecords();
    SaveAndFlush();
    InsertRow(made);
    return made;
}

CWorkStation* CStationListPanel::CreateMerchantAccount(bool wizard) {
    auto entry = std::make_unique<CWorkStationLink>();
    std::memcpy(entry->identity, newAddress, sizeof newAddress);
    NewRecords staged(entry.get());
    if (!EditMerchantAccount(entry.get(), wizard)) return nullptr;
    entry->stationNumber = AssignStationNumber();
    AllocateRecords(entry.get());
    CWorkStation* made = entry.release();
    AddWorkStation(made);
    SaveAndFlush();
    InsertRow(made);
    return made;
}

bool CStationListPanel::OnNew() {
    if (ui_.checkSetupPassword && !ui_.checkSetupPassword()) return false;
    std::memset(newAddress, 0, sizeof newAddress);
    if (kind_ == Kind::kMerchants) return CreateMerchantAccount(true) != nullptr;
    for (;;) {
        if (!ui_.identify || !ui_.identify(identify)) return false;
        identify.addressText.clear();
        identify.nameText.clear();
        if (!identify.typed.empty()) ResolveWorkStationAddress(identify);
        std::memset(newAddress, 0, sizeof newAddress);
        in_addr parsed{};
        if (inet_pton(AF_INET, identify.addressText.c_str(), &parsed) == 1)
            std::memcpy(newAddress, &parsed, 4);
        std::memcpy(newAddress + 4, identify.nameText.data(),
                    std::min<std::size_t>(identify.nameText.size(), 31));
        std::uint32_t address = 0;
        std::memcpy(&address, newAddress, 4);
        if (address == 0 || address == 0xFFFFFFFFu) {
            if (win32::message_box(0,
                                   "The host or IP address cannot be found. Do you wish to "
                                   "continue?",
                                   kCaption, win32::kMbYesNo | win32::kMbIconQuestion) !=
                win32::kIdYes) {
                continue;
            }
            if (identify.typed.size() > 31) {
                win32::message_box(0, "Please enter no more than 31 characters.", kCaption,
                                   win32::kMbOk | win32::kMbIconWarning);
                continue;
            }
            std::memset(newAddress, 0xFF, 4);
            std::memset(newAddress + 4, 0, 32);
            std::memcpy(newAddress + 4, identify.typed.data(), identify.typed.size());
        }
        if (FindWorkStationByAddress(newAddress) != nullptr) {
            Message(kStrNotUnique, win32::kMbOk | win32::kMbIconWarning);
            continue;
        }
        return CreateWorkStation(true) != nullptr;
    }
}

bool CStationListPanel::OnModify() {
    if (ui_.checkSetupPassword && !ui_.checkSetupPassword()) return false;
    if (!CanModify()) return false;
    CWorkStation* entry = rows[std::size_t(selected)].entry;
    if (kind_ == Kind::kWorkStations) {
        if (!EditWorkStation(entry, false)) return false;
        SaveWorkStations();
        entry->SaveRecords();
        FlushAllFiles();
        if (auto* link = dynamic_cast<CWorkStationLink*>(entry)) link->SendOptions();
    } else {
        if (entry->IsBatchOpen()) Message(kStrCaution, win32::kMbOk | win32::kMbIconWarning);
        if (!EditMerchantAccount(entry, false)) return false;
        SyncWorkStationMerchants();
        SaveWorkStations();
        entry->SaveRecords();
        FlushAllFiles();
    }
    Refresh();
    return true;
}

bool CStationListPanel::OnDelete() {
    if (ui_.checkSetupPassword && !ui_.checkSetupPassword()) return false;
    if (!CanModify()) return false;
    CWorkStation* entry = rows[std::size_t(selected)].entry;
    if (!win32::is_key_down(kAltKey)) {
        if (entry->IsBatchOpen()) {
            CloseBatchFirstAlert();
            return false;
        }
        if (kind_ == Kind::kMerchants && CountMerchantUsers(entry) > 0) {
            Message(kStrAccountInUse, win32::kMbOk | win32::kMbIconWarning);
            return false;
        }
    }
    const unsigned question = kind_ == Kind::kMerchants ? kStrDeleteAccount : kStrDeleteStation;
    if (Message(question, win32::kMbOkCancel | win32::kMbIconQuestion) != win32::kIdOk) return false;
    rows.erase(rows.begin() + selected);
    selected = -1;
    if (CBatch* batch = entry->CurrentBatch()) entry->DetachBatch(batch);
    DeleteRecords(entry);
    RemoveWorkStation(entry);
    delete entry;
    SaveAndFlush();
    // Stations that used a deleted account show none now.
    Refresh();
    return true;
}

}  // namespace orlen
