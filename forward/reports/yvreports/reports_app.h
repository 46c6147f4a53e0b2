#pragma once
// The report program's application: its directories, settings, engine and connection, and the
// start-up that runs a report-info file. The windows come in through the callbacks.
#include <functional>
#include <string>

#include "common/odbc_connection.h"
#include "yvreports/report_engine.h"

namespace fwd {

class CConnectDlg;
class CCreateTablesDlg;
class CReportsDlg;

class CReportsApp {
  public:
    // Shows the close-report-windows dialog, which runs `run` as it opens: a 0 from it ends the
    // dialog at once, a 1 keeps it until "Close". Without one (no display) `run` alone is called.
    using CloseDialog = std::function<void(const std::function<int()>& run)>;

    // The windows of the start-up, each shown modally; a missing one cannot be shown.
    struct Windows {
        CloseDialog close_dialog;
        // True when the login ended with OK.
        std::function<bool(CConnectDlg&)> login;
        std::function<void(CCreateTablesDlg&)> create_tables;
        std::function<void(CReportsDlg&)> main_window;
    };

    explicit CReportsApp(std::string program_directory = {});
    ~CReportsApp();

    // Start-up with the command-line arguments (without the program name). Without a main
    // window, no argument shows the usage.
    void InitInstance(const std::vector<std::string>& arguments, const Windows& windows);

    bool IsConnected() const { return connected_ != 0; }
    // The login preset with that data source and user. 1: connected and the transaction tables
    // found; 0: OK without a connection, or the tables missing (connection dropped); -1: cancelled.
    int ConnectWithLogin(const std::string& data_source, const std::string& user);
    // The connection dropped when it has no SETTLEMENT table.
    bool CheckTransactionTables();
    // Offers to create MERCHANT_LIST and STORE_LIST when either is missing.
    void CheckConfigurationTables();
    void DisconnectDatabase();

    CReportEngine& Engine() { return engine_; }
    CODBCConnection& Database() { return database_; }
    const std::string& ProgramDirectory() const { return program_directory_; }
    const std::string& ReportsDirectory() const { return reports_directory_; }
    const std::string& CustomReportsDirectory() const { return custom_reports_directory_; }
    const std::string& DataSourceName() const { return data_source_; }
    // The result of the last report-info run.
    int LastRunResult() const { return last_run_; }

  private:
    std::string program_directory_;
    CReportEngine engine_;
    CODBCConnection database_{WrapperVariant::kReports};
    int connected_ = 0;
    std::string data_source_, reports_directory_, custom_reports_directory_;
    int last_run_ = 0;
    Windows windows_;
};

}  // namespace fwd
