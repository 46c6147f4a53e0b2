#include "sheet/security_page.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>

#include "common/group_stores.h"
#include "sheet/admin_sheet.h"
#include "ui/field_exchange.h"
#include "win32/message_box.h"

namespace fwd {

namespace {

using Row = AdminFieldRow<CGroupInfo>;
constexpr Row kGroupGets[] = {TextField(47, &CGroupInfo::name),
                              TextField(48, &CGroupInfo::storesText),
                              NumberField(49, &CGroupInfo::rights),
                              NumberField(50, &CGroupInfo::timeout),
                              NumberField(51, &CGroupInfo::amount),
                              NumberField(52, &CGroupInfo::returnAmount),
                              NumberField(53, &CGroupInfo::timeoutEnabled),
                              NumberField(54, &CGroupInfo::amountEnabled),
                              NumberField(55, &CGroupInfo::returnEnabled)};
constexpr Row kGroupSets[] = {TextField(47, &CGroupInfo::name),
                              TextField(48, &CGroupInfo::storesText),
                              NumberField(51, &CGroupInfo::amount),
                              NumberField(52, &CGroupInfo::returnAmount),
                              NumberField(50, &CGroupInfo::timeout),
                              NumberField(54, &CGroupInfo::amountEnabled),
                              NumberField(55, &CGroupInfo::returnEnabled),
                              NumberField(53, &CGroupInfo::timeoutEnabled),
                              NumberField(49, &CGroupInfo::rights)};

struct Flag {
    std::int32_t value = 0;
};
constexpr AdminFieldRow<Flag> kValid[] = {NumberField(56, &Flag::value)};
constexpr AdminFieldRow<CSecurityPage> kSecurity[] = {
    NumberField(46, &CSecurityPage::requireAuthentication)};

bool NoCaseLess(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

// Indexes of the texts in sorted order.
std::vector<std::size_t> SortedOrder(const std::vector<std::string>& texts) {
    std::vector<std::size_t> order(texts.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return NoCaseLess(texts[a], texts[b]); });
    return order;
}

}  // namespace

// Group records

std::string CGroupInfo::GetStoresText() const {
    return FormatGroupStores(std::vector<long>(stores_.begin(), stores_.end()));
}

void CGroupInfo::SetStoresText(const std::string& text) {
    stores_.clear();
    storeSet_.clear();
    for (const long id : ParseGroupStores(text)) AddStore(static_cast<std::int32_t>(id));
}

void CGroupInfo::AddStore(std::int32_t id) {
    if (storeSet_.insert(id).second) stores_.push_back(id);
}

void CGroupInfo::SetStores(const std::vector<std::int32_t>& ids) {
    stores_ = ids;
    storeSet_ = std::set<std::int32_t>(ids.begin(), ids.end());
}

// Group Options

void CGroupOptionsDlg::OnInitDialog() {
    std::vector<std::pair<std::string, std::int32_t>> stores;
    for (const auto& [id, text] : storeNames_) stores.emplace_back(text, id);
    std::stable_sort(stores.begin(), stores.end(),
                     [](const auto& a, const auto& b) { return NoCaseLess(a.first, b.first); });
    ui::PageControls& c = Controls();
    for (const auto& [text, id] : stores) {
        c[kStoreRowId + static_cast<int>(storeTexts.size())].value =
            assigned && assigned->count(id) ? 1 : 0;
        storeTexts.push_back(text);
        storeIds.push_back(id);
    }
    std::vector<std::string> kinds(std::begin(kTransactionKinds), std::end(kTransactionKinds));
    for (const std::size_t bit : SortedOrder(kinds)) {
        c[kTransactionRowId + static_cast<int>(transactionTexts.size())].value =
            (rights >> bit) & 1U ? 1 : 0;
        transactionTexts.push_back(kinds[bit]);
        transactionBits.push_back(static_cast<std::int32_t>(bit));
    }
    for (const std::size_t i : SortedOrder(candidates)) {
        if (nameSelected < 0 && !name.empty() && candidates[i] == name)
            nameSelected = static_cast<int>(names.size());
        names.push_back(candidates[i]);
    }
    UpdateData(false);
}

void CGroupOptionsDlg::DoDataExchange(ui::CDataExchange& dx) {
    ui::PageControls& c = Controls();
    if (dx.m_bSaveAndValidate) {
        const auto& list = c[kNameId];
        nameSelected =
            list.value >= 0 && list.value < static_cast<int>(names.size()) ? list.value : -1;
        if (nameSelected >= 0) name = names[static_cast<std::size_t>(nameSelected)];
    } else {
        c[kNameId].items = names;
        c[kNameId].value = nameSelected;
        c[kStoresId].items = storeTexts;
        c[kStoresId].value = storeSelected;
        c[kTransactionsId].items = transactionTexts;
        c[kTransactionsId].value = transactionSelected;
    }
    ui::DDX_Text(dx, kAmountId, amount);
    ui::DDX_Check(dx, kAmountEnabledId, amountEnabled);
    ui::DDX_Text(dx, kReturnId, returnAmount);
    ui::DDX_Check(dx, kReturnEnabledId, returnEnabled);
    ui::DDX_Text(dx, kTimeoutId, timeout);
    ui::DDX_Check(dx, kTimeoutEnabledId, timeoutEnabled);
    if (!dx.m_bSaveAndValidate) EnableLimits();
}

void CGroupOptionsDlg::EnableLimits() {
    ui::PageControls& c = Controls();
    c.Enable(kAmountId, c[kAmountEnabledId].value != 0);
    c.Enable(kReturnId, c[kReturnEnabledId].value != 0);
    c.Enable(kTimeoutId, c[kTimeoutEnabledId].value != 0);
}

bool CGroupOptionsDlg::OnEvent(int id, ui::PageEvent event) {
    if (id >= kTransactionRowId) {
        transactionsChanged = true;
        return false;
    }
    if (id >= kStoreRowId) {
        storesChanged = true;
        return false;
    }
    if ((id == kNameId && event == ui::PageEvent::kSelected) ||
        (event == ui::PageEvent::kChanged &&
         (id == kAmountId || id == kReturnId || id == kTimeoutId)))
        changed = true;
    if (event == ui::PageEvent::kClicked &&
        (id == kAmountEnabledId || id == kReturnEnabledId || id == kTimeoutEnabledId)) {
        changed = true;
        EnableLimits();
        return true;
    }
    return false;
}

bool CGroupOptionsDlg::OnOK() {
    ui::PageControls& c = Controls();
    auto checked = [&](int base, std::size_t n) {
        std::vector<std::size_t> rows;
        for (std::size_t i = 0; i < n; ++i)
            if (c[base + static_cast<int>(i)].value != 0) rows.push_back(i);
        return rows;
    };
    const auto stores = checked(kStoreRowId, storeIds.size());
    const auto kinds = checked(kTransactionRowId, transactionBits.size());
    if (nameSelected < 0) {
        AdminMessage("Group Name must be selected.");
        SetFocusControl(kNameId);
        return false;
    }
    if (stores.empty() &&
        AdminMessage("You have not assigned any stores to this Tessaro group, are you sure you "
                     "want to continue?",
                     win32::kMbOkCancel | win32::kMbIconWarning) == win32::kIdCancel) {
        SetFocusControl(kStoresId);
        storeSelected = storeIds.empty() ? -1 : 0;
        c[kStoresId].value = storeSelected;
        return false;
    }
    if (kinds.empty() &&
        AdminMessage("Warning: No transactions were selected.  Do you want to continue?.",
                     win32::kMbYesNo | win32::kMbIconWarning) == win32::kIdNo) {
        SetFocusControl(kTransactionsId);
        transactionSelected = 0;
        c[kTransactionsId].value = transactionSelected;
        return false;
    }
    if (!UpdateData(true)) return false;
    rights = 0;
    for (const std::size_t row : kinds) rights |= 1U << transactionBits[row];
    chosenStores.clear();
    for (const std::size_t row : stores) chosenStores.push_back(storeIds[row]);
    if (storesChanged || transactionsChanged) changed = true;
    return true;
}

// Security page

void CSecurityPage::Fill() {
    CAdminConnection& c = Connection();
    GetFields(c, 0, *this, kSecurity);
    c.GetGroupCount(count);
    for (std::int32_t slot = 0; slot < count; ++slot) {
        Flag valid;
        GetFields(c, slot, valid, kValid);
        if (valid.value == 0) continue;
        CGroupInfo group;
        group.id = slot;
        GetFields(c, slot, group, kGroupGets);
        group.SetStoresText(group.storesText);
        groups.push_back(std::move(group));
    }
    std::int32_t locals = 0;
    if (c.GetLocalGroupCount(locals) == kAdminSuccess) {
        for (std::int32_t n = 0; n < locals; ++n) {
            std::string name;
            if (c.GetLocalGroupName(n, name) == kAdminSuccess) localGroups.push_back(name);
        }
    }
    UpdateData(false);
}

void CSecurityPage::DoDataExchange(ui::CDataExchange& dx) {
    ui::DDX_Check(dx, kRequireId, requireAuthentication);
    auto& list = Controls()[kListId];
    if (dx.m_bSaveAndValidate) {
        selected =
            list.value >= 0 && list.value < static_cast<int>(groups.size()) ? list.value : -1;
        return;
    }
    list.items.clear();
    for (const CGroupInfo& g : groups) list.items.push_back(g.name);
    list.value = selected;
}

std::vector<std::string> CSecurityPage::OfferedNames(const std::string& own) const {
    std::vector<std::string> names;
    if (!own.empty()) names.push_back(own);
    for (const std::string& local : localGroups)
        if (std::none_of(groups.begin(), groups.end(),
                         [&](const CGroupInfo& g) { return g.name == local; }))
            names.push_back(local);
    return names;
}

bool CSecurityPage::OnEvent(int id, ui::PageEvent event) {
    if (event == ui::PageEvent::kClicked && id == kRequireId) {
        UpdateData(true);
        changed = true;
        SetModified();
        return false;
    }
    return OnListButton(id, event, {kListId, kAddId, kDeleteId, kConfigureId});
}

void CSecurityPage::OnAdd() {
    CGroupOptionsDlg dialog(sheet_.storeNames, OfferedNames());
    if (!sheet_.RunDialog(dialog)) return;
    if (std::any_of(groups.begin(), groups.end(),
                    [&](const CGroupInfo& g) { return g.name == dialog.name; })) {
        AdminMessage(AdminFormat("The name %s already exists.", dialog.name));
        return;
    }
    CGroupInfo group;
    group.name = dialog.name;
    group.SetStores(dialog.chosenStores);
    group.amount = dialog.amount;
    group.returnAmount = dialog.returnAmount;
    group.timeout = dialog.timeout;
    group.rights = static_cast<std::int32_t>(dialog.rights);
    group.amountEnabled = dialog.amountEnabled;
    group.returnEnabled = dialog.returnEnabled;
    group.timeoutEnabled = dialog.timeoutEnabled;
    group.changed = 1;
    groups.push_back(std::move(group));
    selected = static_cast<int>(groups.size()) - 1;
    changed = true;
    SetModified();
}

void CSecurityPage::OnConfigure() {
    if (selected < 0) {
        AdminMessage("No Group selected to configure");
        return;
    }
    CGroupInfo& group = groups[static_cast<std::size_t>(selected)];
    CGroupOptionsDlg dialog(sheet_.storeNames, OfferedNames(group.name));
    dialog.name = group.name;
    dialog.assigned = &group.StoreSet();
    dialog.amount = group.amount;
    dialog.timeout = group.timeout;
    dialog.returnAmount = group.returnAmount;
    dialog.amountEnabled = group.amountEnabled;
    dialog.returnEnabled = group.returnEnabled;
    dialog.timeoutEnabled = group.timeoutEnabled;
    dialog.rights = static_cast<std::uint32_t>(group.rights);
    if (!sheet_.RunDialog(dialog) || !dialog.changed) return;
    group.name = dialog.name;
    group.SetStores(dialog.chosenStores);
    group.amount = dialog.amount;
    group.timeout = dialog.timeout;
    group.returnAmount = dialog.returnAmount;
    group.amountEnabled = dialog.amountEnabled;
    group.returnEnabled = dialog.returnEnabled;
    group.timeoutEnabled = dialog.timeoutEnabled;
    group.rights = static_cast<std::int32_t>(dialog.rights);
    group.changed = 1;
    changed = true;
    SetModified();
}

void CSecurityPage::OnDelete() {
    if (selected < 0) {
        AdminMessage("No group selected to delete.");
        return;
    }
    const auto at = groups.begin() + selected;
    if (at->id != -1) deletedIds.push_back(at->id);
    groups.erase(at);
    selected = -1;
    changed = true;
    SetModified();
}

void CSecurityPage::Write() {
    CAdminConnection& c = Connection();
    SetFields(c, 0, *this, kSecurity);
    for (const std::int32_t id : deletedIds) c.DeleteGroup(id);
    for (CGroupInfo& group : groups) {
        if (group.changed == 0) continue;
        if (group.id == -1 && c.AddGroup(group.id) != kAdminSuccess) {
            group.id = -1;
            AdminMessage("Save of new group failed");
            return;
        }
        // Stores created on this sheet go by the ids the server gave them.
        CGroupInfo written = group;
        std::vector<std::int32_t> ids;
        for (const std::int32_t id : group.Stores())
            if (const std::int32_t server = sheet_.ServerStoreId(id); server >= 0)
                ids.push_back(server);
        written.SetStores(ids);
        written.storesText = written.GetStoresText();
        SetFields(c, group.id, written, kGroupSets);
    }
    if (changed) c.ReloadGroups();
}

}  // namespace fwd
