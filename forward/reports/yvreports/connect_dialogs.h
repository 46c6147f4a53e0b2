#pragma once
// The dialogs that open the report program's connection and make its two configuration tables.
// No toolkit types: a window shows each, and tests answer them directly.
#include <string>
#include <vector>

#include "common/login_dialog.h"

namespace fwd {

class CODBCConnection;

// "Connect to Database": the shared login with three attempts.
class CConnectDlg : public CDatabaseLoginDlg {
  public:
    explicit CConnectDlg(CODBCConnection& connection)
        : CDatabaseLoginDlg(connection, LoginRetryRule::kThreeAttempts) {}
};

// "Choose Datasource": the driver manager's data sources, one row each.
class CChooseDataSourceDlg {
  public:
    explicit CChooseDataSourceDlg(CODBCConnection& connection) : connection_(connection) {}

    struct Row {
        std::string name, description;
    };
    std::vector<Row> rows;
    int selection = -1;
    std::string chosen;

    void OnInitDialog();
    // OK and a double click on a row: the selected row's name, empty without one.
    void OnOk();
    void OnCancel() { chosen.clear(); }

  private:
    CODBCConnection& connection_;
};

// "Tessaro Reports Tables": creates the configuration tables that are missing.
class CCreateTablesDlg {
  public:
    explicit CCreateTablesDlg(CODBCConnection& connection) : connection_(connection) {}

    bool merchant_list_missing = false, store_list_missing = false;
    // Whether the program stays connected.
    int result = 1;
    bool ok_enabled = true;

    // True when the dialog closes; a failure keeps it open for Cancel, disconnected.
    bool OnOk();
    void OnCancel();

  private:
    CODBCConnection& connection_;
};

}  // namespace fwd
