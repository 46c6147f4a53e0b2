#pragma once
// The "Connect to Database" dialog's logic, shared by the database utility and the report
// program; each has its own rule for a failed connection. No toolkit types: a window shows it,
// and tests answer it directly.
#include <functional>
#include <string>
#include <vector>

namespace fwd {

class CODBCConnection;

enum class LoginRetryRule {
    // The dialog closes after every attempt; the caller opens it again, keeping what was typed,
    // until a connection succeeds or the user cancels.
    kUntilCancel,
    // The dialog stays open after a failure, three attempts in all.
    kThreeAttempts,
};

class CDatabaseLoginDlg {
  public:
    enum class Field { kUserName, kPassword, kDataSources };

    CDatabaseLoginDlg(CODBCConnection& connection, LoginRetryRule rule)
        : connection_(connection), rule_(rule) {}

    // Preset by the caller; the password never is.
    std::string user_name, preset_data_source;
    std::string password;
    // The list and its selection (-1: none).
    std::vector<std::string> data_sources;
    int selection = -1;
    Field focus = Field::kUserName;

    // On opening: the list from the driver manager, the first entry that begins with the preset
    // name (without regard to case) selected, the focus on the password when a user is preset.
    void OnInitDialog();
    // OK: checks the three entries (a message and the focus for the first that is missing), then
    // connects. True when the dialog closes.
    bool OnOk();
    bool Connected() const { return connected_; }
    std::string SelectedDataSource() const;

  private:
    CODBCConnection& connection_;
    LoginRetryRule rule_;
    bool connected_ = false;
    int failures_ = 0;
};

// Shows the dialog modally: true when it closed with OK, false on Cancel (or when it cannot be
// shown at all).
using LoginPrompt = std::function<bool(CDatabaseLoginDlg&)>;

}  // namespace fwd
