#include "sheet/stores_page.h"

#include <cstdlib>

#include "sheet/admin_sheet.h"
#include "ui/field_exchange.h"

namespace fwd {

namespace {

using Row = AdminFieldRow<StoreRow>;
// Fields 21 to 34; opening reads from 22, the name coming from the store-name map.
constexpr Row kStoreFields[] = {TextField(21, &StoreRow::name),
                                TextField(22, &StoreRow::merchant),
                                TextField(23, &StoreRow::storeNumber),
                                NumberField(24, &StoreRow::dollarAmount),
                                NumberField(25, &StoreRow::dollarEnabled),
                                NumberField(26, &StoreRow::hour),
                                NumberField(27, &StoreRow::minute),
                                NumberField(28, &StoreRow::ampm),
                                NumberField(29, &StoreRow::timeEnabled),
                                NumberField(30, &StoreRow::drafts),
                                NumberField(31, &StoreRow::draftsEnabled),
                                NumberField(32, &StoreRow::timeOpen),
                                NumberField(33, &StoreRow::timeUnit),
                                NumberField(34, &StoreRow::timeOpenEnabled)};

std::vector<std::string> Numbers(int from, int to, int step, bool twoDigits) {
    std::vector<std::string> items;
    for (int n = from; n <= to; n += step) {
        std::string text = std::to_string(n);
        if (twoDigits && text.size() < 2) text.insert(0, "0");
        items.push_back(text);
    }
    return items;
}

}  // namespace

std::string StoreClash(const std::vector<StoreRow>& rows, int skip, const std::string& name,
                       const std::string& merchant, const std::string& storeNumber) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (static_cast<int>(i) != skip && rows[i].name == name)
            return AdminFormat("The store name %s already exists.", name);
    if (merchant.size() != 12) return "Merchant number must be 12 digits.";
    if (storeNumber.size() != 4) return "Store number must be 4 digits.";
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (static_cast<int>(i) != skip &&
            rows[i].merchant + rows[i].storeNumber == merchant + storeNumber)
            return AdminFormat(AdminFormat("The merchant number/store number pair: %s/%s "
                                           "already exists.",
                                           merchant),
                               storeNumber);
    return {};
}

// Store Options

void CStoreOptionsDlg::From(const StoreRow& row) {
    name = row.name;
    merchant = row.merchant;
    storeNumber = row.storeNumber;
    dollarAmount = row.dollarAmount;
    dollarEnabled = row.dollarEnabled;
    hourIndex = row.hour >= 1 && row.hour <= 12 ? row.hour - 1 : -1;
    minuteIndex = row.minute >= 0 && row.minute <= 55 && row.minute % 5 == 0 ? row.minute / 5 : -1;
    ampm = row.ampm;
    timeEnabled = row.timeEnabled;
    drafts = row.drafts;
    draftsEnabled = row.draftsEnabled;
    timeOpen = row.timeOpen;
    timeUnit = row.timeUnit;
    timeOpenEnabled = row.timeOpenEnabled;
}

void CStoreOptionsDlg::To(StoreRow& row) const {
    row.name = name;
    row.merchant = merchant;
    row.storeNumber = storeNumber;
    row.dollarAmount = dollarAmount;
    row.dollarEnabled = dollarEnabled;
    if (hourIndex >= 0) row.hour = hourIndex + 1;
    if (minuteIndex >= 0) row.minute = minuteIndex * 5;
    row.ampm = ampm;
    row.timeEnabled = timeEnabled;
    row.drafts = drafts;
    row.draftsEnabled = draftsEnabled;
    row.timeOpen = timeOpen;
    row.timeUnit = timeUnit;
    row.timeOpenEnabled = timeOpenEnabled;
}

void CStoreOptionsDlg::OnInitDialog() {
    ui::PageControls& c = Controls();
    c[kHourId].items = Numbers(1, 12, 1, false);
    c[kMinuteId].items = Numbers(0, 55, 5, true);
    c[kAmPmId].items = {"AM", "PM"};
    c[kUnitId].items = {"Minutes", "Hours", "Days"};
    EnableFields();
    // Filling the name is a change of its edit.
    changed = true;
}

void CStoreOptionsDlg::DoDataExchange(ui::CDataExchange& dx) {
    ui::DDX_Text(dx, kNameId, name);
    ui::DDX_Text(dx, kMerchantId, merchant);
    ui::DDV_MaxChars(dx, merchant, 12);
    ui::DDX_Text(dx, kStoreNumberId, storeNumber);
    ui::DDV_MaxChars(dx, storeNumber, 4);
    ui::DDX_Text(dx, kDollarId, dollarAmount);
    ui::DDV_MinMaxInt(dx, dollarAmount, 0, 999999999);
    ui::DDX_Check(dx, kDollarEnabledId, dollarEnabled);
    ui::DDX_CBIndex(dx, kHourId, hourIndex);
    ui::DDX_CBIndex(dx, kMinuteId, minuteIndex);
    ui::DDX_CBIndex(dx, kAmPmId, ampm);
    ui::DDX_Check(dx, kTimeEnabledId, timeEnabled);
    ui::DDX_Text(dx, kDraftsId, drafts);
    ui::DDV_MinMaxInt(dx, drafts, 0, 1000);
    ui::DDX_Check(dx, kDraftsEnabledId, draftsEnabled);
    ui::DDX_Text(dx, kTimeOpenId, timeOpen);
    ui::DDV_MinMaxInt(dx, timeOpen, 0, 1000);
    ui::DDX_CBIndex(dx, kUnitId, timeUnit);
    ui::DDX_Check(dx, kTimeOpenEnabledId, timeOpenEnabled);
}

void CStoreOptionsDlg::EnableFields() {
    ui::PageControls& c = Controls();
    const bool time = c[kTimeEnabledId].value != 0;
    for (int id : {kHourId, kMinuteId, kAmPmId}) c.Enable(id, time);
    c.Enable(kDollarId, c[kDollarEnabledId].value != 0);
    c.Enable(kDraftsId, c[kDraftsEnabledId].value != 0);
    const bool open = c[kTimeOpenEnabledId].value != 0;
    c.Enable(kTimeOpenId, open);
    c.Enable(kUnitId, open);
}

bool CStoreOptionsDlg::OnEvent(int id, ui::PageEvent event) {
    changed = true;
    if (event != ui::PageEvent::kClicked) return false;
    EnableFields();
    return id == kTimeEnabledId || id == kDollarEnabledId || id == kDraftsEnabledId ||
           id == kTimeOpenEnabledId;
}

bool CStoreOptionsDlg::OnOK() {
    int focus = 0;
    std::string refusal;
    if (name.empty()) {
        refusal = "Store name must be specified", focus = kNameId;
    } else {
        refusal = StoreClash(rows_, row_, name, merchant, storeNumber);
        if (refusal.rfind("Merchant", 0) == 0) focus = kMerchantId;
        if (refusal.rfind("Store number", 0) == 0) focus = kStoreNumberId;
    }
    if (refusal.empty()) return UpdateData(true);
    AdminMessage(refusal);
    if (focus) SetFocusControl(focus);
    return false;
}

// Stores page

void CStoresPage::Fill() {
    CAdminConnection& c = Connection();
    c.GetStoreCount(nextId);
    sheet_.ProvisionalFrom(nextId);
    // Ascending id: the map's own order.
    for (const auto& [id, name] : sheet_.storeNames) {
        StoreRow row;
        row.id = id;
        row.name = name;
        GetFields(c, id, row, std::span(kStoreFields).subspan(1));
        rows.push_back(std::move(row));
    }
    UpdateData(false);
}

void CStoresPage::DoDataExchange(ui::CDataExchange& dx) {
    auto& list = Controls()[kListId];
    if (dx.m_bSaveAndValidate) {
        selected = list.value >= 0 && list.value < static_cast<int>(rows.size()) ? list.value : -1;
        return;
    }
    list.items.clear();
    for (const StoreRow& row : rows)
        list.items.push_back(row.name + "  " + row.merchant + "  " + row.storeNumber);
    list.value = selected;
}

bool CStoresPage::OnKillActive() {
    if (!UpdateData(true)) return false;
    sheet_.storeNames.clear();
    for (const StoreRow& row : rows) sheet_.storeNames[row.id] = row.name;
    return true;
}

bool CStoresPage::OnEvent(int id, ui::PageEvent event) {
    return OnListButton(id, event, {kListId, kAddId, kDeleteId, kConfigureId});
}

void CStoresPage::OnAdd() {
    CStoreOptionsDlg dialog(-1, rows);
    if (!sheet_.RunDialog(dialog)) return;
    StoreRow row;
    dialog.To(row);
    row.id = nextId++;
    row.isNew = row.changed = true;
    rows.push_back(std::move(row));
    selected = static_cast<int>(rows.size()) - 1;
    changed = true;
    SetModified();
}

void CStoresPage::OnConfigure() {
    if (selected < 0) {
        AdminMessage("No stores selected to configure.");
        return;
    }
    StoreRow& row = rows[static_cast<std::size_t>(selected)];
    CStoreOptionsDlg dialog(selected, rows);
    dialog.From(row);
    if (!sheet_.RunDialog(dialog) || !dialog.changed) return;
    if (const std::string clash =
            StoreClash(rows, selected, dialog.name, dialog.merchant, dialog.storeNumber);
        !clash.empty()) {
        AdminMessage(clash);
        return;
    }
    dialog.To(row);
    row.changed = true;
    SetModified();
}

void CStoresPage::OnDelete() {
    if (selected < 0) {
        AdminMessage("No stores selected to delete.");
        return;
    }
    const auto at = rows.begin() + selected;
    if (!at->isNew) deletedIds.push_back(std::to_string(at->id));
    rows.erase(at);
    selected = -1;
    changed = true;
    SetModified();
}

void CStoresPage::Write() {
    CAdminConnection& c = Connection();
    for (const std::string& id : deletedIds)
        c.DeleteStore(static_cast<std::int32_t>(std::strtol(id.c_str(), nullptr, 10)));
    for (StoreRow& row : rows) {
        if (!row.changed) continue;
        if (row.isNew) {
            std::int32_t answered = 0;
            if (c.AddStore(answered) != kAdminSuccess) {
                AdminMessage("Save of new store failed");
                return;
            }
            sheet_.StoreCreated(row.id, answered);
            row.id = answered;
            row.isNew = false;
        }
        SetFields(c, row.id, row, kStoreFields);
    }
    if (changed) sheet_.restart = true;
}

}  // namespace fwd
