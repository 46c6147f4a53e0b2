// The main dialog's buttons: connection, the range operations with their option dialogs, table
// creation and the settings sheet.
#include "common/file_helpers.h"
#include "dbtool/database_utility.h"
#include "dbtool/option_dialogs.h"
#include "dbtool/settings_sheet.h"
#include "dbtool/utility_dialog.h"
#include "txdb/tables.h"
#include "win32/clock.h"
#include "win32/message_box.h"

namespace fwd {
namespace {

void Show(const std::string& text) { win32::message_box(0, text, "", win32::kMbOk); }

constexpr char kStatusFailure[] = "Unable to update DB_STATUS table. Aborting size update.";

std::string NowTimestamp() {
    const win32::clock::LocalDateTime now = win32::clock::local_now();
    return TimestampText(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

}  // namespace

CDatabaseUtilityDlg::CDatabaseUtilityDlg(CDatabaseUtilityApp& app, MainDialogWindows windows)
    : connection_(app.Connection()), app_(&app), windows_(std::move(windows)) {}

void CDatabaseUtilityDlg::ShowConnection() {
    if (app_->IsConnected()) {
        statusText = "Connected to " + app_->DataSourceName();
        connectButtonText = "Disconnect";
    } else {
        statusText = "Not Connected To Database";
        connectButtonText = "Connect";
    }
}

void CDatabaseUtilityDlg::OnInitDialog() { ShowConnection(); }

void CDatabaseUtilityDlg::OnConnect() {
    if (app_->IsConnected())
        app_->DisconnectDatabase();
    else if (!app_->ConnectWithLogin())
        return;
    ShowConnection();
}

bool CDatabaseUtilityDlg::RequireConnection(const char* what) {
    if (app_->IsConnected()) return true;
    Show(std::string("You must be connected to a database to ") + what + ".");
    return false;
}

void CDatabaseUtilityDlg::OnExport() {
    if (!RequireConnection("export information")) return;
    std::string directory = app_->Settings().GetExportDefaultDirectory();
    if (!DirectoryExists(directory)) {
        app_->LoadSettingsDefaults();
        directory = app_->Settings().GetExportDefaultDirectory();
    }
    CExportOptionsDlg options;
    options.OnInitDialog(directory);
    if (!windows_.exportOptions || !windows_.exportOptions(options)) return;
    const std::string start = options.StartBound();
    std::string end = options.EndBound();
    // Rows the server logs while the export runs are not in the file: the purge must not reach
    // them either.
    if (options.purge && end.empty()) end = NowTimestamp();
    if (ExportRange(start, end, options.fileName) != 0) return;
    if (options.purge) {
        PurgeRange(start, end);
        if (app_->UpdateDatabaseStatus() < 0) {
            Show(kStatusFailure);
            return;
        }
    }
    Show("Export Successful\n\n");
}

void CDatabaseUtilityDlg::OnPurge() {
    if (!RequireConnection("purge information")) return;
    CPurgeOptionsDlg options;
    options.OnInitDialog();
    if (!windows_.purgeOptions || !windows_.purgeOptions(options)) return;
    if (win32::message_box(0,
                           "You are about to permanently remove data from the database.\nAre you "
                           "sure you want to do this?",
                           "", win32::kMbOkCancel) != win32::kIdOk)
        return;
    PurgeRange(options.StartBound(), options.EndBound());
    if (app_->UpdateDatabaseStatus() < 0)
        Show(kStatusFailure);
    else
        Show("Purge Successful\n\n");
}

void CDatabaseUtilityDlg::OnImport() {
    if (!RequireConnection("import files")) return;
    FileDialogRequest request{false, "", "", kDataFileFilter, ""};
    if (!windows_.fileDialog || !windows_.fileDialog(request)) {
        Show("Import has been cancelled.");
        return;
    }
    const int imported = ImportFile(request.path);
    const int status = app_->UpdateDatabaseStatus();
    if (status < 0) Show(kStatusFailure);
    if (imported == 0 && status == 0) Show("Import Successful\n\n");
}

void CDatabaseUtilityDlg::OnCreateTables() {
    if (!RequireConnection("create tables")) return;
    CCreateTableOptionsDlg options;
    if (!windows_.createOptions || !windows_.createOptions(options)) return;
    int created = 0;
    if (options.Choice() == 1) {
        created = CreateTablesInDatabase();
    } else {
        created = WriteTableScript();
    }
    Show(created == 1 ? "The Tessaro tables were created successfully."
                      : "The Tessaro tables were not successfully created.");
}

int CDatabaseUtilityDlg::WriteTableScript() {
    FileDialogRequest request{true, "YVTables.sql", "sql", kSqlFileFilter, ""};
    if (!windows_.fileDialog || !windows_.fileDialog(request)) return 0;
    return WriteTableScript(request.path);
}

void CDatabaseUtilityDlg::OnSettings() {
    COptionsPropertySheet sheet(app_->Settings());
    if (windows_.settingsSheet) windows_.settingsSheet(sheet);
}

}  // namespace fwd
