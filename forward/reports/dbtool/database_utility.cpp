#include "dbtool/database_utility.h"

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include "common/file_helpers.h"
#include "dbtool/row_query.h"
#include "dbtool/utility_dialog.h"
#include "txdb/rows.h"
#include "txdb/tables.h"
#include "win32/clock.h"
#include "win32/message_box.h"

namespace fwd {
namespace {

void Show(const std::string& text, unsigned style = win32::kMbOk) {
    win32::message_box(0, text, "", style);
}

std::time_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

std::time_t Now() {
    const win32::clock::LocalDateTime n = win32::clock::local_now();
    return LocalSeconds(n.year, n.month, n.day, n.hour, n.minute, n.second);
}

int Digits(const std::string& text, std::size_t at, std::size_t length) {
    return at < text.size() ? std::atoi(text.substr(at, length).c_str()) : 0;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

CDatabaseUtilityApp::CDatabaseUtilityApp(LoginPrompt login, MainDialog main_dialog)
    : login_(std::move(login)), main_dialog_(std::move(main_dialog)),
      login_dialog_(connection_, LoginRetryRule::kUntilCancel) {}

void CDatabaseUtilityApp::LoadSettingsDefaults() {
    const std::string stored = settings_.GetExportDefaultDirectory();
    if (stored.empty() || !DirectoryExists(stored)) {
        const std::string folder = GetProgramDirectory() + "/YVExport";
        CreateDirectoryPath(folder);
        settings_.SetExportDefaultDirectory(folder);
        if (!stored.empty())
            Show("The specified default directory does not exist.\nThe default directory is "
                 "being reset to " +
                 folder);
    }
    if (settings_.GetUtilizeAge() == -1) settings_.SetUtilizeAge(0);
    if (settings_.GetUtilizeVolume() == -1) settings_.SetUtilizeVolume(0);
    if (settings_.GetAgeWarn() == -1) settings_.SetAgeWarn(60);
    if (settings_.GetAgePurge() == -1) settings_.SetAgePurge(90);
    if (settings_.GetVolumeWarn() == -1) settings_.SetVolumeWarn(40000);
    if (settings_.GetVolumePurge() == -1) settings_.SetVolumePurge(50000);
}

void CDatabaseUtilityApp::Run(std::string_view command_line) {
    LoadSettingsDefaults();
    if (command_line == "-update") {
        UpdateDatabase();
    } else if (command_line == "-check") {
        CheckDatabaseSize();
    } else if (command_line == "-create") {
        CreateTables();
    } else if (command_line.starts_with("-backup") &&
               (command_line.size() == 7 || command_line[7] == ' ')) {
        Backup(command_line);
    } else {
        ConnectWithLogin();
        if (main_dialog_) main_dialog_(*this);
    }
    if (connected_) DisconnectDatabase();
}

int CDatabaseUtilityApp::ConnectWithSettings() {
    const int r = connection_.Connect(settings_.GetDatasourceName(),
                                      settings_.GetDatabaseUsername(),
                                      settings_.GetDatabasePassword());
    connected_ = r == 0 || r == 1 ? 1 : 0;
    return connected_;
}

int CDatabaseUtilityApp::ConnectWithLogin() {
    login_dialog_.user_name = settings_.GetDatabaseUsername();
    login_dialog_.preset_data_source = settings_.GetDatasourceName();
    for (;;) {
        if (!login_ || !login_(login_dialog_)) return 0;
        if (login_dialog_.Connected()) break;
    }
    data_source_ = connection_.GetDataSourceName();
    connected_ = 1;
    return 1;
}

void CDatabaseUtilityApp::DisconnectDatabase() {
    connection_.Disconnect();
    connected_ = 0;
}

void CDatabaseUtilityApp::CreateTables() {
    if (!ConnectWithLogin()) {
        Show("Tessaro is unable to log into the database. The tables have not been created.",
             win32::kMbOk | win32::kMbIconError);
        return;
    }
    CDatabaseUtilityDlg dialog(connection_);
    Show(dialog.CreateTablesInDatabase() ? "The Tessaro tables were created successfully."
                                         : "The Tessaro tables were not successfully created.");
    settings_.SetDatasourceName(connection_.GetConnectValue("DSN"));
    settings_.SetDatabaseUsername(connection_.GetConnectValue("UID"));
    if (!settings_.SetDatabasePassword(connection_.GetConnectValue("PWD")))
        Show("The database password cannot be kept in the server settings. Choose another "
             "password.");
}

void CDatabaseUtilityApp::Backup(std::string_view command_line) {
    const std::size_t blank = command_line.find(' ');
    if (blank == std::string_view::npos) {
        Show("File name must be included for backup");
        return;
    }
    const std::string path(command_line.substr(blank + 1));
    if (FileExists(path)) {
        Show("The file name supplied exists. Aborting backup.");
        return;
    }
    if (!ConnectWithSettings()) {
        Show("Unable to connect to database. Aborting backup.");
        return;
    }
    CDatabaseUtilityDlg(connection_).ExportRange("", "", path);
}

long CDatabaseUtilityApp::GetOldestTransactionAge() {
    CTransactionRow row;
    CRowQuery query(connection_, row);
    if (!query.Select("", 1)) return -1;
    if (!query.FetchNext()) return 0;
    const std::string& t = row.Value(8);
    const std::time_t oldest = LocalSeconds(Digits(t, 0, 4), Digits(t, 5, 2), Digits(t, 8, 2),
                                            Digits(t, 11, 2), Digits(t, 14, 2), Digits(t, 17, 2));
    return static_cast<long>((Now() - oldest) / 86400);
}

int CDatabaseUtilityApp::CountRows(const char* sql, long& count) {
    auto statement = connection_.NewStatement();
    if (!statement) return -1;
    std::string text;
    int r = statement->Execute(sql);
    if (r == 0 || r == 1) r = statement->Fetch();
    if (r == 0 || r == 1) r = statement->GetColumnText(1, text);
    if (r != 0 && r != 1) return -1;
    count = std::atol(text.c_str());
    return 0;
}

long CDatabaseUtilityApp::CountTransactions() {
    long count = 0;
    return CountRows("select count(*) from YV_TRANSACTION", count) == 0 ? count : -1;
}

int CDatabaseUtilityApp::UpdateDatabaseStatus() {
    const long age = GetOldestTransactionAge();
    const long count = CountTransactions();
    if (age == -1 || count == -1) return -1;
    long rows = 0;
    if (CountRows("select count(*) from DB_STATUS", rows) != 0) return -1;
    const std::string sql =
        rows != 0 ? "update DB_STATUS set TOTAL_TRANSACTIONS = " + std::to_string(count) +
                        ", OLDEST_TRANSACTION = " + std::to_string(age)
                  : "insert into DB_STATUS values ( " + std::to_string(count) + ", " +
                        std::to_string(age) + " )";
    auto statement = connection_.NewStatement();
    if (!statement) return -1;
    const int r = statement->Execute(sql);
    return r == 0 || r == 1 ? 0 : -1;
}

int CDatabaseUtilityApp::ComputeExtractRange(long age, long count, std::string& start,
                                             std::string& end) {
    start.clear();
    end.clear();
    CTransactionRow row;
    CRowQuery query(connection_, row);
    if (!query.Select("", 1)) return -1;
    if (!query.FetchNext()) return 0;
    start = row.Value(8);
    std::string volume_cut, age_cut;
    const long volume_purge = settings_.GetVolumePurge();
    if (settings_.GetUtilizeVolume() == 1 && volume_purge < count) {
        CRowQuery walk(connection_, row);
        if (!walk.Select("", static_cast<std::size_t>(count - volume_purge))) return -1;
        for (long n = 1; n <= count - volume_purge; ++n)
            if (!walk.FetchNext()) return -1;
        volume_cut = row.Value(8);
    }
    const long age_purge = settings_.GetAgePurge();
    if (settings_.GetUtilizeAge() == 1 && age_purge < age) {
        const std::time_t cut = Now() - static_cast<std::time_t>(age_purge) * 86400;
        std::tm t{};
        localtime_r(&cut, &t);
        age_cut = TimestampText(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                                t.tm_sec);
    }
    if (!volume_cut.empty() && !age_cut.empty())
        end = volume_cut > age_cut ? volume_cut : age_cut;
    else
        end = !volume_cut.empty() ? volume_cut : age_cut;
    if (end.empty()) start.clear();
    return 0;
}

std::string CDatabaseUtilityApp::CheckExportFileName(const std::string& folder) {
    const win32::clock::LocalDateTime n = win32::clock::local_now();
    char date[16];
    std::snprintf(date, sizeof date, "%d%02d%02d", n.year, n.month, n.day);
    std::string name = folder + "/" + date + ".yvd";
    for (int i = 1; FileExists(name); ++i) name = folder + "/" + date + "_" + std::to_string(i) + ".yvd";
    return name;
}

int CDatabaseUtilityApp::CheckDatabaseSize() {
    if (!ConnectWithSettings()) {
        Show("Unable to connect to database. Aborting size check.");
        return -1;
    }
    if (UpdateDatabaseStatus() < 0) {
        Show("Unable to update DB_STATUS table. Aborting size check.");
        return -1;
    }
    const long age = GetOldestTransactionAge();
    const long count = CountTransactions();
    std::string start, end;
    if (ComputeExtractRange(age, count, start, end) < 0) {
        Show("Unable to read database. Aborting size check.");
        return -1;
    }
    if (start.empty() || end.empty()) return 0;
    CDatabaseUtilityDlg dialog(connection_);
    const std::string file = CheckExportFileName(settings_.GetExportDefaultDirectory());
    if (dialog.ExportRange(start, end, file) < 0) {
        Show("Unable to export from database. Aborting size check.");
        return -1;
    }
    dialog.PurgeRange(start, end);
    if (UpdateDatabaseStatus() < 0) {
        Show("Unable to update DB_STATUS table. Aborting size check.");
        return -1;
    }
    return 0;
}

void CDatabaseUtilityApp::UpdateDatabase() {
    if (!ConnectWithLogin()) {
        Show("Tessaro is unable to log into the database. The tables have not been updated.",
             win32::kMbOk | win32::kMbIconError);
        return;
    }
    if (win32::message_box(0,
                           "You are about to update your Tessaro database to version 2.5.\nAre "
                           "you sure you want to do this?",
                           "", win32::kMbOkCancel) != win32::kIdOk) {
        Show("Tessaro database update aborted.", win32::kMbOk | win32::kMbIconError);
        return;
    }
    // Older databases keep their transactions in TRANSACTION; the view gives them the new name.
    const std::string old_table = connection_.CatalogTableName("TRANSACTION");
    const auto run = [&](const std::string& sql) {
        auto statement = connection_.NewStatement();
        const int r = statement ? statement->Execute(sql) : -1;
        return r == 0 || r == 1;
    };
    const std::string view = "CREATE VIEW YV_TRANSACTION AS SELECT * FROM \"" + old_table + "\"";
    if (!old_table.empty() && !run(view))
        Show("An error occurred creating the YV_TRANSACITON synonym.\nThe synonym may already "
             "exist.");
    const std::string table =
        !old_table.empty() ? old_table : connection_.CatalogTableName("YV_TRANSACTION");
    static constexpr std::pair<const char*, const char*> kColumns[] = {
        {"CARD_HOLDER_ID_CODE", "SQL_VARCHAR(1)"},  {"AUTHORIZATION_SOURCE_CODE", "SQL_VARCHAR(1)"},
        {"OPTIONAL_AMOUNT", "SQL_DECIMAL(12,2)"},   {"OPTIONAL_AMOUNT_ID", "SQL_VARCHAR(1)"},
        {"SUB_ACCOUNT_NUMBER", "SQL_VARCHAR(16)"},  {"RETURNED_ACI", "SQL_VARCHAR(1)"},
        {"REQUESTED_ACI", "SQL_VARCHAR(1)"},        {"USER_NAME", "SQL_VARCHAR(31)"},
        {"SOURCE_IP_ADDRESS", "SQL_VARCHAR(15)"},
    };
    bool added = false;
    for (const auto& [column, spec] : kColumns) {
        if (connection_.ColumnExists(table, column)) continue;
        const int r = connection_.AddColumn("\"" + table + "\"", column, spec);
        if (r != 0 && r != 1) {
            Show(std::string("Unable to add ") + column + " column to the YV_TRANSACTION table.");
            break;
        }
        added = true;
    }
    // A view keeps the columns its table had when it was made.
    if (added && !old_table.empty() && run("DROP VIEW YV_TRANSACTION")) run(view);
    if (!connection_.TableExists("DB_STATUS")) {
        connection_.CreateTable(kStatusTable, kStatusColumns);
        auto statement = connection_.NewStatement();
        if (statement) {
            const int r = statement->Execute(kInitialStatusInsert);
            if (r != 0 && r != 1) statement->ShowError();
        }
    }
    Show("Tessaro database update completed.");
}

}  // namespace fwd
