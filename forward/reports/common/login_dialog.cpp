#include "common/login_dialog.h"

#include <strings.h>

#include <algorithm>

#include "common/odbc_connection.h"
#include "win32/message_box.h"

namespace fwd {

void CDatabaseLoginDlg::OnInitDialog() {
    data_sources = connection_.DataSources();
    // The list is a sorted combo box, so a prefix picks the first name alphabetically.
    std::sort(data_sources.begin(), data_sources.end());
    selection = -1;
    for (std::size_t i = 0; i < data_sources.size(); ++i) {
        const std::string& name = data_sources[i];
        if (name.size() >= preset_data_source.size() &&
            ::strncasecmp(name.c_str(), preset_data_source.c_str(), preset_data_source.size()) ==
                0) {
            selection = static_cast<int>(i);
            break;
        }
    }
    focus = user_name.empty() ? Field::kUserName : Field::kPassword;
}

std::string CDatabaseLoginDlg::SelectedDataSource() const {
    return selection >= 0 && static_cast<std::size_t>(selection) < data_sources.size()
               ? data_sources[static_cast<std::size_t>(selection)]
               : std::string();
}

bool CDatabaseLoginDlg::OnOk() {
    const auto refuse = [&](const char* text, Field field) {
        win32::message_box(0, text, "", win32::kMbOk);
        focus = field;
        return false;
    };
    if (user_name.empty()) return refuse("Please enter a user name.", Field::kUserName);
    if (password.empty()) return refuse("Please enter a password.", Field::kPassword);
    if (SelectedDataSource().empty())
        return refuse("Please specify a datasource name.", Field::kDataSources);
    const int r = connection_.Connect(SelectedDataSource(), user_name, password);
    connected_ = r == 0 || r == 1;
    if (connected_) return true;
    connection_.ShowConnectionError();
    if (rule_ == LoginRetryRule::kThreeAttempts && failures_ < 2) {
        ++failures_;
        focus = Field::kPassword;
        return false;
    }
    return true;
}

}  // namespace fwd
