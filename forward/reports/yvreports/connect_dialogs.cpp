#include "yvreports/connect_dialogs.h"

#include "common/odbc_connection.h"
#include "win32/message_box.h"
#include "yvreports/report_objects.h"

namespace fwd {

void CChooseDataSourceDlg::OnInitDialog() {
    std::vector<std::string> descriptions;
    const std::vector<std::string> names = connection_.DataSources(&descriptions);
    rows.clear();
    for (std::size_t i = 0; i < names.size(); ++i)
        rows.push_back({names[i], i < descriptions.size() ? descriptions[i] : std::string()});
    selection = -1;
}

void CChooseDataSourceDlg::OnOk() {
    chosen = selection >= 0 && static_cast<std::size_t>(selection) < rows.size()
                 ? rows[static_cast<std::size_t>(selection)].name
                 : std::string();
}

bool CCreateTablesDlg::OnOk() {
    int r = 0;
    if (merchant_list_missing)
        r = connection_.CreateTable("MERCHANT_LIST", ReportString(117), ReportString(121));
    if (r == 0 && store_list_missing)
        r = connection_.CreateTable("STORE_LIST", ReportString(118), ReportString(122));
    if (r != 0) {
        ShowReportMessage("Unable To create tables.");
        connection_.Disconnect();
        result = 0;
        ok_enabled = false;
        return false;
    }
    ShowReportMessage("Tables created successfully.");
    return true;
}

void CCreateTablesDlg::OnCancel() {
    connection_.Disconnect();
    result = 0;
}

}  // namespace fwd
