#include "sheet/posports_page.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>

#include "common/posport_map.h"
#include "sheet/admin_sheet.h"
#include "ui/field_exchange.h"
#include "win32/message_box.h"

namespace fwd {

namespace {

constexpr char kCom[] = "COM";

// A posport's fields as they go over the connection; one record serves every slot, so a value
// the server does not give keeps the previous slot's.
struct PosportFields {
    std::int32_t valid = 0;
    std::string name;
    std::int32_t com = 0;
    std::string map;
};
using Row = AdminFieldRow<PosportFields>;
constexpr Row kValid[] = {NumberField(39, &PosportFields::valid)};
constexpr Row kPosportFields[] = {TextField(36, &PosportFields::name),
                                  NumberField(37, &PosportFields::com),
                                  TextField(38, &PosportFields::map)};

std::int32_t ComNumber(const std::string& text) {
    return text.rfind(kCom, 0) == 0
               ? static_cast<std::int32_t>(std::strtol(text.c_str() + 3, nullptr, 10))
               : 0;
}

// The map with the stores' ids as the server gave them, without new stores never created.
std::string ServerMap(const CAdminSheet& sheet, const std::string& map) {
    if (!sheet.AnyProvisionalId()) return map;
    CPosportMapList entries;
    entries.Parse(map);
    CPosportMapList server;
    bool moved = false;
    std::int32_t store = 0;
    std::string index;
    for (std::size_t n = 0; entries.GetEntry(n, store, index); ++n) {
        const std::int32_t id = sheet.ServerStoreId(store);
        moved |= id != store;
        if (id >= 0) server.AddEntry(id, index);
    }
    return moved ? server.Format() : map;
}

}  // namespace

// Store Index

void CStoreIndexDlg::OnInitDialog() {
    std::vector<std::pair<std::string, std::int32_t>> entries;
    for (const auto& store : storeNames_) {
        const int id = store.first;
        const std::string& name = store.second;
        const bool listed = std::any_of(storeList_.begin(), storeList_.end(),
                                        [&](const PosportStore& s) { return s.store == id; });
        if (!listed || id == current) entries.emplace_back(name, id);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return strcasecmp(a.first.c_str(), b.first.c_str()) < 0;
    });
    for (const auto& [name, id] : entries) {
        if (!addMode && id == current) selected = static_cast<int>(names.size());
        names.push_back(name);
        ids.push_back(id);
    }
    Controls().Enable(kStoreId, addMode);
    UpdateData(false);
}

void CStoreIndexDlg::DoDataExchange(ui::CDataExchange& dx) {
    ui::DDX_Text(dx, kIndexId, index);
    ui::DDV_MaxChars(dx, index, 3);
    auto& list = Controls()[kStoreId];
    if (dx.m_bSaveAndValidate) {
        selected = list.value >= 0 && list.value < static_cast<int>(ids.size()) ? list.value : -1;
    } else {
        list.items = names;
        list.value = selected;
    }
}

bool CStoreIndexDlg::OnOK() {
    if (selected < 0) {
        AdminMessage("A store must be selected.");
        SetFocusControl(kStoreId);
        return false;
    }
    if (index.size() != 3) {
        AdminMessage("The store index must be exactly three digits.");
        SetFocusControl(kIndexId);
        return false;
    }
    if (index != formerIndex &&
        std::any_of(storeList_.begin(), storeList_.end(),
                    [&](const PosportStore& s) { return s.index == index; })) {
        AdminMessage(AdminFormat("A store is already assigned to index %s.", index));
        return false;
    }
    chosen = ids[static_cast<std::size_t>(selected)];
    return true;
}

// POS-Port Options

void CPosportOptionsDlg::OnInitDialog() {
    CPosportMapList entries;
    entries.Parse(map);
    for (int n = 1; n <= 12; ++n) {
        const std::string port = kCom + std::to_string(n);
        const bool used = std::any_of(posports_.begin(), posports_.end(),
                                      [&](const PosportRow& r) { return r.comPort == port; });
        if (!used || port == formerComPort) comPorts.push_back(port);
    }
    comPort = formerComPort;
    std::int32_t store = 0;
    std::string index;
    for (std::size_t n = 0; entries.GetEntry(n, store, index); ++n) {
        const auto it = sheet_.storeNames.find(store);
        // A store that no longer exists drops out.
        if (it != sheet_.storeNames.end()) stores.push_back({store, it->second, index});
    }
    UpdateData(false);
    // Filling the name is a change of its edit.
    changed = true;
}

void CPosportOptionsDlg::DoDataExchange(ui::CDataExchange& dx) {
    ui::DDX_Text(dx, kNameId, name);
    ui::PageControls& c = Controls();
    auto& ports = c[kComPortId];
    auto& list = c[kStoresId];
    if (dx.m_bSaveAndValidate) {
        comPort = ports.value >= 0 && ports.value < static_cast<int>(ports.items.size())
                      ? ports.items[static_cast<std::size_t>(ports.value)]
                      : std::string();
        selected =
            list.value >= 0 && list.value < static_cast<int>(stores.size()) ? list.value : -1;
        return;
    }
    ports.items = comPorts;
    const auto at = std::find(comPorts.begin(), comPorts.end(), comPort);
    ports.value = at == comPorts.end() ? -1 : static_cast<int>(at - comPorts.begin());
    list.items.clear();
    for (const PosportStore& s : stores) list.items.push_back(s.name + "  " + s.index);
    list.value = selected;
}

bool CPosportOptionsDlg::OnEvent(int id, ui::PageEvent event) {
    // A double click in the store list is Set Index.
    if (event == ui::PageEvent::kActivated && id == kStoresId)
        id = kSetIndexId, event = ui::PageEvent::kClicked;
    if ((id == kNameId && event == ui::PageEvent::kChanged) ||
        (id == kComPortId && event == ui::PageEvent::kSelected))
        changed = true;
    if (event != ui::PageEvent::kClicked) return false;
    UpdateData(true);
    if (id == kAddId)
        OnAddStore();
    else if (id == kDeleteId)
        OnDeleteStore();
    else if (id == kSetIndexId)
        OnSetIndex();
    else
        return false;
    UpdateData(false);
    return true;
}

void CPosportOptionsDlg::OnAddStore() {
    CStoreIndexDlg dialog(sheet_.storeNames, stores);
    if (!sheet_.RunDialog(dialog)) return;
    stores.push_back({dialog.chosen, sheet_.storeNames[dialog.chosen], dialog.index});
    changed = true;
}

void CPosportOptionsDlg::OnDeleteStore() {
    if (selected < 0) {
        AdminMessage("No stores selected to delete.");
        return;
    }
    stores.erase(stores.begin() + selected);
    selected = -1;
    changed = true;
}

void CPosportOptionsDlg::OnSetIndex() {
    if (selected < 0) {
        AdminMessage("No stores selected to set index.");
        return;
    }
    PosportStore& store = stores[static_cast<std::size_t>(selected)];
    CStoreIndexDlg dialog(sheet_.storeNames, stores, store.store, store.index);
    if (!sheet_.RunDialog(dialog)) return;
    store.index = dialog.index;
    changed = true;
}

bool CPosportOptionsDlg::OnOK() {
    if (name.empty()) {
        AdminMessage("A posport name must be specified.");
        SetFocusControl(kNameId);
        return false;
    }
    if (name != formerName && std::any_of(posports_.begin(), posports_.end(),
                                          [&](const PosportRow& r) { return r.name == name; })) {
        AdminMessage("A posport with the same name already exists.");
        SetFocusControl(kNameId);
        return false;
    }
    if (comPort.empty()) {
        AdminMessage("A COM Port must be selected.");
        SetFocusControl(kComPortId);
        return false;
    }
    if (stores.empty() &&
        AdminMessage("You have not assigned any stores to this posport, are you sure you want to "
                     "continue?",
                     win32::kMbYesNo | win32::kMbIconQuestion) != win32::kIdYes) {
        SetFocusControl(kAddId);
        return false;
    }
    CPosportMapList entries;
    for (const PosportStore& s : stores) entries.AddEntry(s.store, s.index);
    map = entries.Format();
    return true;
}

// POS-Ports page

int CPosportsPage::StoreCount(const std::string& map) const {
    CPosportMapList entries;
    entries.Parse(map);
    int n = 0;
    std::int32_t store = 0;
    std::string index;
    for (std::size_t i = 0; entries.GetEntry(i, store, index); ++i)
        n += sheet_.storeNames.count(store) != 0 ? 1 : 0;
    return n;
}

void CPosportsPage::Fill() {
    CAdminConnection& c = Connection();
    c.GetPosportCount(count);
    PosportFields fields;
    for (std::int32_t slot = 0; slot < count; ++slot) {
        // A slot whose flag cannot be read is no posport, not a copy of the one before.
        fields.valid = 0;
        GetFields(c, slot, fields, kValid);
        if (fields.valid == 0) continue;
        GetFields(c, slot, fields, kPosportFields);
        rows.push_back({slot, fields.name, kCom + std::to_string(fields.com + 1), 1, fields.map});
    }
    UpdateData(false);
}

void CPosportsPage::DoDataExchange(ui::CDataExchange& dx) {
    auto& list = Controls()[kListId];
    if (dx.m_bSaveAndValidate) {
        selected = list.value >= 0 && list.value < static_cast<int>(rows.size()) ? list.value : -1;
        return;
    }
    list.items.clear();
    for (const PosportRow& row : rows)
        list.items.push_back(row.name + "  " + row.comPort + "  " +
                             std::to_string(StoreCount(row.map)));
    list.value = selected;
}

bool CPosportsPage::OnEvent(int id, ui::PageEvent event) {
    return OnListButton(id, event, {kListId, kAddId, kDeleteId, kConfigureId});
}

void CPosportsPage::OnAdd() {
    CPosportOptionsDlg dialog(sheet_, rows);
    if (!sheet_.RunDialog(dialog)) return;
    rows.push_back({-1, dialog.name, dialog.comPort, 1, dialog.map});
    selected = static_cast<int>(rows.size()) - 1;
    changed = true;
    SetModified();
}

void CPosportsPage::OnConfigure() {
    if (selected < 0) {
        AdminMessage("No Posports selected to configure.");
        return;
    }
    PosportRow& row = rows[static_cast<std::size_t>(selected)];
    CPosportOptionsDlg dialog(sheet_, rows);
    dialog.name = dialog.formerName = row.name;
    dialog.formerComPort = row.comPort;
    dialog.map = row.map;
    if (!sheet_.RunDialog(dialog) || !dialog.changed) return;
    row.name = dialog.name;
    row.comPort = dialog.comPort;
    row.map = dialog.map;
    row.write = 1;
    changed = true;
    SetModified();
}

void CPosportsPage::OnDelete() {
    if (selected < 0) {
        AdminMessage("No Posport selected to delete.");
        return;
    }
    const auto at = rows.begin() + selected;
    if (at->id != -1) deletedIds.push_back(std::to_string(at->id));
    rows.erase(at);
    selected = -1;
    changed = true;
    SetModified();
}

void CPosportsPage::Write() {
    CAdminConnection& c = Connection();
    for (const std::string& id : deletedIds)
        c.DeletePosport(static_cast<std::int32_t>(std::strtol(id.c_str(), nullptr, 10)));
    for (PosportRow& row : rows) {
        if (row.write == 0) continue;
        if (row.id == -1 && c.AddPosport(row.id) != kAdminSuccess) {
            row.id = -1;
            AdminMessage("Save of new posport failed");
            return;
        }
        const PosportFields fields{1, row.name, ComNumber(row.comPort) - 1,
                                   ServerMap(sheet_, row.map)};
        SetFields(c, row.id, fields, kPosportFields);
    }
    if (changed) sheet_.restart = true;
}

}  // namespace fwd
