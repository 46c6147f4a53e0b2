#include "yvreports/reports_app.h"

#include "common/file_helpers.h"
#include "yvreports/connect_dialogs.h"
#include "yvreports/reports_dialog.h"
#include "yvreports/report_info.h"
#include "yvreports/report_objects.h"
#include "yvreports/report_settings.h"

namespace fwd {

CReportsApp::CReportsApp(std::string program_directory)
    : program_directory_(program_directory.empty() ? GetProgramDirectory() : std::move(program_directory)) {
    database_.SetErrorSink([](const std::string& text) { ShowReportMessage(text); });
}

CReportsApp::~CReportsApp() {
    database_.Close();
    engine_.Close();
}

void CReportsApp::InitInstance(const std::vector<std::string>& arguments, const Windows& windows) {
    windows_ = windows;
    connected_ = 0;
    custom_reports_directory_ = program_directory_ + ReportString(119);
    reports_directory_ = program_directory_ + ReportString(120);
    if (!DirectoryExists(reports_directory_)) {
        ShowReportMessage("The reports directory '" + reports_directory_ + "' does not exist.");
        return;
    }
    if (!DirectoryExists(custom_reports_directory_) && CreateDirectoryPath(custom_reports_directory_) != 0) {
        ShowReportMessage("Failed to create custom reports directory " + custom_reports_directory_ + ".");
        return;
    }
    CReportSettings settings;
    data_source_ = settings.GetDefaultDataSource();
    if (!engine_.Open()) ShowReportMessage(engine_.GetErrorText());
    const bool usage = arguments.size() > 1 || (arguments.size() == 1 && !arguments[0].empty() &&
                                                 arguments[0][0] == '-');
    if (usage || (arguments.empty() && !windows.main_window)) {
        ShowReportMessage("Usage:\tyvreports [ReportInfoFileName]");
        engine_.Close();
        return;
    }
    if (arguments.empty()) {
        if (ConnectWithLogin(data_source_, settings.GetDefaultUserName()) == 1)
            CheckConfigurationTables();
        CReportsDlg dialog(*this);
        windows.main_window(dialog);
        engine_.Close();
        return;
    }
    ReportRunContext context{engine_, database_, reports_directory_, custom_reports_directory_};
    auto run = [&] {
        last_run_ = RunReportInfo(arguments[0], context);
        return last_run_;
    };
    if (windows.close_dialog) windows.close_dialog(run);
    else run();
    engine_.Close();
}

int CReportsApp::ConnectWithLogin(const std::string& data_source, const std::string& user) {
    CConnectDlg login(database_);
    login.preset_data_source = data_source;
    login.user_name = user;
    login.OnInitDialog();
    const bool ok = windows_.login && windows_.login(login);
    login.password.clear();
    if (!ok) return -1;
    if (!login.Connected()) {
        connected_ = 0;
        return 0;
    }
    connected_ = 1;
    data_source_ = database_.GetDataSourceName();
    return CheckTransactionTables() ? 1 : 0;
}

bool CReportsApp::CheckTransactionTables() {
    if (database_.TableExists("SETTLEMENT")) return true;
    ShowReportMessage("The default Tessaro tables were not found on this connection.  Your database "
                      "connection will be dropped.");
    DisconnectDatabase();
    return false;
}

void CReportsApp::CheckConfigurationTables() {
    CCreateTablesDlg dialog(database_);
    dialog.merchant_list_missing = !database_.TableExists("MERCHANT_LIST");
    dialog.store_list_missing = !database_.TableExists("STORE_LIST");
    if (!dialog.merchant_list_missing && !dialog.store_list_missing) return;
    if (windows_.create_tables) windows_.create_tables(dialog);
    else dialog.OnCancel();
    connected_ = dialog.result;
}

void CReportsApp::DisconnectDatabase() {
    database_.Disconnect();
    connected_ = 0;
}

}  // namespace fwd
