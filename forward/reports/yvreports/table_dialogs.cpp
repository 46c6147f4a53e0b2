#include "yvreports/table_dialogs.h"

#include "common/date_time_edit.h"
#include "common/odbc_connection.h"
#include "yvreports/report_objects.h"

namespace fwd {

std::int32_t DecimalId(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (negative) ++at;
    std::int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > INT32_MAX) return 0;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

bool TypeDigit(std::string& text, std::size_t limit, int ch) {
    if (NumberEditChar(ch) != KeyResult::Typed) return false;
    if (ch == '\b') {
        if (!text.empty()) text.pop_back();
        return true;
    }
    if (ch < '0' || ch > '9') return true;
    if (text.size() >= limit) return false;
    text.push_back(static_cast<char>(ch));
    return true;
}

CStoreListEntry::CStoreListEntry(const std::string& merchant_id, const std::string& store_id,
                                 std::string name, std::string number)
    : merchant_id_(DecimalId(merchant_id)), store_id_(DecimalId(store_id)), name_(std::move(name)),
      number_(std::move(number)) {}

CStoreListEntry::CStoreListEntry(std::int32_t merchant_id, std::int32_t store_id, std::string name,
                                 std::string number)
    : merchant_id_(merchant_id), store_id_(store_id), name_(std::move(name)), number_(std::move(number)) {}

void CStoreListEntry::SetMerchantId(const std::string& id) { merchant_id_ = DecimalId(id); }
void CStoreListEntry::SetStoreId(const std::string& id) { store_id_ = DecimalId(id); }

namespace {

// Plain success and success with information both count.
bool Succeeded(int r) { return r == 0 || r == 1; }

}  // namespace

void CDistinctListDlg::OnInitDialog() {
    list.clear();
    selection = -1;
    auto statement = connection_.NewStatement();
    if (!statement || !Succeeded(statement->Execute(sql_))) return;
    std::string text;
    while (Succeeded(statement->Fetch())) {
        if (!Succeeded(statement->GetColumn(text, 256, 1))) text.clear();
        list.push_back(text);
    }
}

void CDistinctListDlg::OnOk() {
    chosen = selection >= 0 && static_cast<std::size_t>(selection) < list.size()
                 ? list[static_cast<std::size_t>(selection)]
                 : std::string();
}

void CMerchantInfoDlg::OnBrowse() {
    CMerchantListDlg dialog(connection_);
    if (!merchant_list || !merchant_list(dialog)) return;
    number = dialog.chosen;
    focus = Field::kName;
}

bool CMerchantInfoDlg::OnOk() {
    if (number.size() != kNumberLimit) {
        ShowReportMessage("Please specify a 12 digit Merchant Number.");
        focus = Field::kNumber;
        return false;
    }
    if (name.empty()) {
        ShowReportMessage("Please specify a Merchant Name.");
        focus = Field::kName;
        return false;
    }
    return true;
}

void CStoreInfoDlg::OnBrowse() {
    CStoreListDlg dialog(connection_);
    if (!store_list || !store_list(dialog)) return;
    number = dialog.chosen;
    focus = Field::kName;
}

bool CStoreInfoDlg::OnOk() {
    if (number.size() != kNumberLimit) {
        ShowReportMessage("You must supply a four digit store number.");
        focus = Field::kNumber;
        return false;
    }
    if (name.empty()) {
        ShowReportMessage("You must enter a store name.");
        focus = Field::kName;
        return false;
    }
    return true;
}

}  // namespace fwd
