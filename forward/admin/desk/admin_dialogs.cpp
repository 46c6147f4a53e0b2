#include "admin_dialogs.h"

#include <strings.h>

#include <map>

#include "ui/field_exchange.h"
#include "win32/message_box.h"

namespace fwd {

namespace {

// Reads the boxes' texts as integers within their ranges: false, with the framework's message,
// at the first one refused.
bool ReadNumbers(const std::map<int, std::string>& texts,
                 const std::map<int, std::pair<int, int>>& ranges, std::map<int, int>& values) {
    std::map<int, ui::MemoryEdit> edits;
    for (const auto& [id, text] : texts) edits.emplace(id, ui::MemoryEdit(text));
    ui::CDataExchange dx(true, [&](int id) -> ui::CEditText* {
        auto found = edits.find(id);
        return found == edits.end() ? nullptr : &found->second;
    });
    for (const auto& [id, range] : ranges) {
        int value = 0;
        ui::DDX_Text(dx, id, value, kAdminTitle);
        if (dx.Failed()) return false;
        ui::DDV_MinMaxInt(dx, value, range.first, range.second, kAdminTitle);
        if (dx.Failed()) return false;
        values[id] = value;
    }
    return true;
}

void Show(const char* text) {
    win32::message_box(0, text, kAdminTitle, win32::kMbOk | win32::kMbIconWarning);
}

}  // namespace

void CConnectDlg::OnInitDialog() {
    recent.clear();
    const std::int32_t count = settings_.GetRecentServerCount();
    for (std::int32_t n = 0; n < count; ++n) {
        AdminServerEntry entry = settings_.GetRecentServer(n);
        if (!entry.present()) break;
        recent.push_back(std::move(entry));
    }
    port_text = std::to_string(values.port);
    int chosen = -1;
    for (std::size_t i = 0; i < recent.size(); ++i)
        if (recent[i].name == values.server) {
            chosen = static_cast<int>(i);
            break;
        }
    OnSelChange(chosen);
}

void CConnectDlg::OnSelChange(int index) {
    selection = index >= 0 && static_cast<std::size_t>(index) < recent.size() ? index : -1;
    if (selection >= 0)
        port_text = std::to_string(recent[static_cast<std::size_t>(selection)].port);
    ok_enabled = selection >= 0;
}

void CConnectDlg::OnEditChange(const std::string& text) { ok_enabled = !text.empty(); }

bool CConnectDlg::OnOK(const std::string& server, const std::string& port, const std::string& user,
                       const std::string& password) {
    std::map<int, int> numbers;
    if (!ReadNumbers({{kPortId, port}}, {{kPortId, {0, 65535}}}, numbers)) return false;
    values = {server, numbers[kPortId], user, password};
    settings_.AddRecentServer(values.server, values.port);
    return true;
}

void COptionsDlg::OnInitDialog() {
    list.AddColumn("Server", kLvcfmtLeft, 149);
    list.AddColumn("Port", kLvcfmtLeft, 92);
    list.FitLastColumn();
    const std::int32_t count = settings_.GetStartupServerCount();
    for (std::int32_t n = 0; n < count; ++n) {
        const AdminServerEntry entry = settings_.GetStartupServer(n);
        if (!entry.present()) break;
        AddRow(entry.name, {entry.port, entry.user, entry.password});
    }
    recent_text = std::to_string(settings_.GetRecentServerCount());
    refresh_text = std::to_string(settings_.GetRefreshInterval());
    timeout_text = std::to_string(settings_.GetConnectionTimeout());
}

bool COptionsDlg::AddRow(const std::string& name, const StartupEntry& entry) {
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (::strcasecmp(list.GetItemText(row, 0).c_str(), name.c_str()) == 0) return false;
    const int row = list.InsertItem(list.GetItemCount(), name);
    list.SetItemText(row, 1, std::to_string(entry.port));
    entries.insert(entries.begin() + row, entry);
    return true;
}

void COptionsDlg::OnAdd() {
    ConnectValues values;
    if (edit_(values)) AddRow(values.server, {values.port, values.user, values.password});
}

void COptionsDlg::OnDelete() {
    if (list.GetFirstSelected() < 0) {
        Show("No servers selected to remove.");
        return;
    }
    for (int row = list.GetItemCount() - 1; row >= 0; --row)
        if (list.IsItemSelected(row)) {
            list.DeleteItem(row);
            entries.erase(entries.begin() + row);
        }
}

void COptionsDlg::OnConfigure() {
    const int row = list.GetFirstSelected();
    if (row < 0) {
        Show("No servers selected to configure.");
        return;
    }
    StartupEntry& entry = entries[static_cast<std::size_t>(row)];
    ConnectValues values{list.GetItemText(row, 0), entry.port, entry.user, entry.password};
    if (!edit_(values)) return;
    list.SetItemText(row, 0, values.server);
    list.SetItemText(row, 1, std::to_string(values.port));
    entry = {values.port, values.user, values.password};
}

bool COptionsDlg::OnOK(const std::string& recent, const std::string& refresh,
                       const std::string& timeout) {
    std::map<int, int> n;
    if (!ReadNumbers({{kRecentId, recent}, {kRefreshId, refresh}, {kTimeoutId, timeout}},
                     {{kRecentId, {0, 20}}, {kRefreshId, {5, 1000}}, {kTimeoutId, {10, 120}}}, n))
        return false;
    const int rows = list.GetItemCount();
    for (int row = 0; row < rows; ++row) {
        const StartupEntry& e = entries[static_cast<std::size_t>(row)];
        settings_.SetStartupServer(row, {list.GetItemText(row, 0), e.port, e.user, e.password});
    }
    for (int left = rows; settings_.GetStartupServer(left).present(); ++left)
        settings_.DeleteStartupServer(left);
    settings_.SetStartupServerCount(rows);
    settings_.SetRecentServerCount(n[kRecentId]);
    settings_.SetRefreshInterval(n[kRefreshId]);
    settings_.SetConnectionTimeout(n[kTimeoutId]);
    return true;
}

}  // namespace fwd
