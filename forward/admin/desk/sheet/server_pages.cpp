#include "sheet/server_pages.h"

#include <strings.h>

#include <algorithm>

#include "sheet/admin_sheet.h"
#include "ui/field_exchange.h"

namespace fwd {

namespace {

bool NoCaseLess(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

// A drop-down list's entries and selection as the exchange sees them.
void LoadList(ui::PageControls& controls, int id, const std::vector<std::string>& items,
              int selected) {
    controls[id].items = items;
    controls[id].value = selected;
}
int SavedSelection(ui::PageControls& controls, int id) {
    const auto& c = controls[id];
    return c.value >= 0 && c.value < static_cast<int>(c.items.size()) ? c.value : -1;
}

using DatabaseRow = AdminFieldRow<CDatabasePage>;
constexpr DatabaseRow kDatabaseGets[] = {TextField(12, &CDatabasePage::user),
                                         TextField(13, &CDatabasePage::password),
                                         TextField(11, &CDatabasePage::source)};

constexpr DatabaseRow kDatabaseSets[] = {TextField(11, &CDatabasePage::written),
                                         TextField(12, &CDatabasePage::user),
                                         TextField(13, &CDatabasePage::password)};

using StorageRow = AdminFieldRow<CDatabaseStoragePage>;
constexpr StorageRow kStorageFields[] = {NumberField(15, &CDatabaseStoragePage::aging),
                                         NumberField(18, &CDatabaseStoragePage::agePurge),
                                         NumberField(17, &CDatabaseStoragePage::ageWarn),
                                         NumberField(16, &CDatabaseStoragePage::volume),
                                         NumberField(20, &CDatabaseStoragePage::volumePurge),
                                         NumberField(19, &CDatabaseStoragePage::volumeWarn)};

using ServerRow = AdminFieldRow<CServerPage>;
constexpr ServerRow kServerFields[] = {
    TextField(9, &CServerPage::serverId), NumberField(6, &CServerPage::port),
    NumberField(7, &CServerPage::verbose), NumberField(8, &CServerPage::clean),
    TextField(10, &CServerPage::comments)};

using PipeRow = AdminFieldRow<CPaymentPipePage>;
constexpr PipeRow kPipeGets[] = {NumberField(42, &CPaymentPipePage::mask),
                                 NumberField(43, &CPaymentPipePage::pipe),
                                 NumberField(41, &CPaymentPipePage::mode)};
constexpr PipeRow kPipeSets[] = {NumberField(43, &CPaymentPipePage::pipe),
                                 NumberField(41, &CPaymentPipePage::mode)};

}  // namespace

std::vector<std::string> SplitDataSources(const std::string& list) {
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (std::size_t at; (at = list.find(';', from)) != std::string::npos; from = at + 1)
        pieces.push_back(list.substr(from, at - from));
    return pieces;
}

// Database

void CDatabasePage::Fill() {
    CAdminConnection& c = Connection();
    GetFields(c, 0, *this, kDatabaseGets);
    confirm = password;
    serverSource = source;
    std::string list;
    if (c.GetDataSourceList(list) != kAdminSuccess) list.clear();
    sources = list.empty() ? std::vector<std::string>{} : SplitDataSources(list);
    std::sort(sources.begin(), sources.end(), NoCaseLess);
    noSources = list.empty();
    if (noSources) {
        source = kNoDataSources;
        sources = {kNoDataSources};
    }
    UpdateData(false);
    // The member follows the list: the entry found, or nothing.
    UpdateData(true);
}

void CDatabasePage::DoDataExchange(ui::CDataExchange& dx) {
    ui::PageControls& c = Controls();
    if (dx.m_bSaveAndValidate) {
        const int at = SavedSelection(c, kSourceId);
        source = at < 0 ? std::string() : c[kSourceId].items[static_cast<std::size_t>(at)];
    } else {
        int at = -1;
        for (std::size_t i = 0; i < sources.size() && at < 0; ++i)
            if (strcasecmp(sources[i].c_str(), source.c_str()) == 0) at = static_cast<int>(i);
        LoadList(c, kSourceId, sources, at);
        c.Enable(kSourceId, !noSources);
    }
    ui::DDX_Text(dx, kUserId, user);
    ui::DDX_Text(dx, kPasswordId, password);
    ui::DDX_Text(dx, kConfirmId, confirm);
}

bool CDatabasePage::OnEvent(int id, ui::PageEvent event) {
    if (event == ui::PageEvent::kChanged && (id == kUserId || id == kPasswordId)) changed = true;
    if (event == ui::PageEvent::kChanged && (id == kPasswordId || id == kConfirmId))
        passwordEdited = true;
    if (event == ui::PageEvent::kSelected && id == kSourceId) changed = true;
    return false;
}

bool CDatabasePage::OnKillActive() {
    if (!UpdateData(true)) return false;
    if (source.empty()) return Refuse("Please choose an ODBC datasource.", kSourceId);
    if (user.empty()) return Refuse("Please specify a user name.", kUserId);
    if (password != confirm) {
        Refuse("Your confirmed password does not match the original password.", kPasswordId);
        password.clear();
        confirm.clear();
        UpdateData(false);
        return false;
    }
    return true;
}

void CDatabasePage::Write() {
    written = noSources ? serverSource : source;
    // An untouched password box may hold what the server chose to show, not the password.
    SetFields(Connection(), 0, *this, std::span(kDatabaseSets).first(passwordEdited ? 3 : 2));
    if (changed) sheet_.restart = true;
}

// Storage

void CDatabaseStoragePage::Fill() {
    GetFields(Connection(), 0, *this, kStorageFields);
    UpdateData(false);
}

void CDatabaseStoragePage::DoDataExchange(ui::CDataExchange& dx) {
    ui::DDX_Check(dx, kAgingId, aging);
    ui::DDX_Text(dx, kAgeWarnId, ageWarn);
    ui::DDV_MinMaxInt(dx, ageWarn, 0, 2000);
    ui::DDX_Text(dx, kAgePurgeId, agePurge);
    ui::DDV_MinMaxInt(dx, agePurge, 0, 2000);
    ui::DDX_Check(dx, kVolumeId, volume);
    ui::DDX_Text(dx, kVolumeWarnId, volumeWarn);
    ui::DDV_MinMaxInt(dx, volumeWarn, 0, 1000000);
    ui::DDX_Text(dx, kVolumePurgeId, volumePurge);
    ui::DDV_MinMaxInt(dx, volumePurge, 0, 1000000);
    if (!dx.m_bSaveAndValidate) EnableBoxes();
}

void CDatabaseStoragePage::EnableBoxes() {
    ui::PageControls& c = Controls();
    const bool age = c[kAgingId].value != 0, vol = c[kVolumeId].value != 0;
    c.Enable(kAgeWarnId, age);
    c.Enable(kAgePurgeId, age);
    c.Enable(kVolumeWarnId, vol);
    c.Enable(kVolumePurgeId, vol);
}

bool CDatabaseStoragePage::OnEvent(int id, ui::PageEvent event) {
    if (event != ui::PageEvent::kClicked || (id != kAgingId && id != kVolumeId)) return false;
    EnableBoxes();
    return true;
}

void CDatabaseStoragePage::Write() { SetFields(Connection(), 0, *this, kStorageFields); }

// Server

void CServerPage::Fill() {
    GetFields(Connection(), 0, *this, kServerFields);
    UpdateData(false);
    // Showing the port is a change of its edit.
    portChanged = true;
}

void CServerPage::DoDataExchange(ui::CDataExchange& dx) {
    ui::DDX_Text(dx, kServerIdId, serverId);
    ui::DDV_MaxChars(dx, serverId, 3);
    ui::DDX_Text(dx, kPortId, port);
    ui::DDV_MinMaxInt(dx, port, 0, 65535);
    ui::DDX_Check(dx, kCleanId, clean);
    ui::DDX_Check(dx, kVerboseId, verbose);
    ui::DDX_Text(dx, kCommentsId, comments);
}

bool CServerPage::OnKillActive() {
    if (!UpdateData(true)) return false;
    if (serverId.size() != 3) return Refuse("Server Id must be exactly 3 digits.", kServerIdId);
    return true;
}

bool CServerPage::OnEvent(int id, ui::PageEvent event) {
    if (id == kPortId && event == ui::PageEvent::kChanged) portChanged = true;
    return false;
}

void CServerPage::Write() {
    SetFields(Connection(), 0, *this, kServerFields);
    if (portChanged) sheet_.restart = true;
}

// Payment Pipe

void CPaymentPipePage::Fill() {
    GetFields(Connection(), 0, *this, kPipeGets);
    names.clear();
    kinds.clear();
    std::vector<std::pair<std::string, std::int32_t>> entries;
    for (const std::int32_t bit : {1, 2, 4, 8}) {
        if ((mask & bit) == 0) continue;
        std::string name;
        CAdminMessage::GetPipeText(bit, name);
        entries.emplace_back(name, bit);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return NoCaseLess(a.first, b.first); });
    selected = -1;
    for (const auto& [name, kind] : entries) {
        if (kind == pipe && selected < 0) selected = static_cast<int>(names.size());
        names.push_back(name);
        kinds.push_back(kind);
    }
    mode = mode != 0 ? 1 : 0;
    UpdateData(false);
}

void CPaymentPipePage::DoDataExchange(ui::CDataExchange& dx) {
    ui::DDX_Radio(dx, kProductionId, mode);
    ui::PageControls& c = Controls();
    if (dx.m_bSaveAndValidate)
        selected = SavedSelection(c, kPipeId);
    else
        LoadList(c, kPipeId, names, selected);
}

bool CPaymentPipePage::OnEvent(int id, ui::PageEvent event) {
    if (id == kPipeId && event == ui::PageEvent::kSelected) changed = true;
    if (event == ui::PageEvent::kClicked && (id == kProductionId || id == kTestId)) {
        mode = id == kTestId ? 1 : 0;
        changed = true;
    }
    return false;
}

void CPaymentPipePage::Write() {
    if (!changed) return;
    sheet_.restart = true;
    // With no pipe chosen the server's setting stays as it is.
    if (selected >= 0) pipe = kinds[static_cast<std::size_t>(selected)];
    SetFields(Connection(), 0, *this, std::span(kPipeSets).subspan(selected >= 0 ? 0 : 1));
}

}  // namespace fwd
