#pragma once
// The database utility's jobs: the command line, the start-up defaults, the two ways to connect,
// the figures in DB_STATUS, the size check, the version 2.5 update, table creation and the
// backup. One connection serves every job.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/odbc_connection.h"
#include "common/login_dialog.h"
#include "dbtool/server_settings.h"

namespace fwd {

class CDatabaseUtilityApp {
  public:
    // The interactive job's main window: shown modally once the login has run. Empty: none.
    using MainDialog = std::function<void(CDatabaseUtilityApp&)>;

    CDatabaseUtilityApp(LoginPrompt login, MainDialog main_dialog = {});

    // The whole run: defaults, the job the command line names (the arguments joined by single
    // blanks), disconnect.
    void Run(std::string_view command_line);
    void LoadSettingsDefaults();

    int CheckDatabaseSize();
    void UpdateDatabase();
    void CreateTables();
    void Backup(std::string_view command_line);

    int ConnectWithSettings();
    int ConnectWithLogin();
    void DisconnectDatabase();
    int IsConnected() const { return connected_; }
    const std::string& DataSourceName() const { return data_source_; }

    // Whole days since the oldest transaction (0 with none), -1 on a database failure.
    long GetOldestTransactionAge();
    long CountTransactions();
    int UpdateDatabaseStatus();
    int ComputeExtractRange(long age, long count, std::string& start, std::string& end);
    // The check's export file for today in the folder: YYYYMMDD.yvd, or _1, _2 ... when taken.
    static std::string CheckExportFileName(const std::string& folder);

    CODBCConnection& Connection() { return connection_; }
    CServerSettings& Settings() { return settings_; }

  private:
    int CountRows(const char* sql, long& count);

    LoginPrompt login_;
    MainDialog main_dialog_;
    CODBCConnection connection_{WrapperVariant::kUtility};
    CServerSettings settings_;
    CDatabaseLoginDlg login_dialog_;
    std::string data_source_;
    int connected_ = 0;
};

}  // namespace fwd
