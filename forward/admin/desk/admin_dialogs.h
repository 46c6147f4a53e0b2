#pragma once
// The administrator's dialogs without toolkit types: "Connect To Server", "Options" and the
// about box's texts. A window shows a model's values and hands its controls' texts back.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "admin_settings.h"
#include "common/owner_draw_list.h"

namespace fwd {

inline constexpr char kAdminTitle[] = "Tessaro Administrator";
inline constexpr char kAboutText[] = "Tessaro Administrator Version 2.5";

// The connect dialog's values, preset by the caller before it opens.
struct ConnectValues {
    std::string server;
    std::int32_t port = kAdminDefaultPort;
    std::string user, password;
};

class CConnectDlg {
  public:
    static constexpr int kServerId = 1054, kUserId = 1001, kPasswordId = 1002, kPortId = 1059;

    explicit CConnectDlg(CAdminSettings& settings, ConnectValues values = {})
        : values(std::move(values)), settings_(settings) {}

    // Fills the recent list, selects the entry equal to the server and applies the selection
    // rule.
    void OnInitDialog();
    // A list entry chosen (-1 none): its port goes to the port box, and OK follows.
    void OnSelChange(int index);
    // The server text typed: OK is enabled exactly when it is not empty.
    void OnEditChange(const std::string& text);
    // The controls' texts checked into the values and the server put on the recent list; false
    // keeps the dialog open (the range message shown).
    bool OnOK(const std::string& server, const std::string& port, const std::string& user,
              const std::string& password);

    ConnectValues values;
    std::vector<AdminServerEntry> recent;
    int selection = -1;
    bool ok_enabled = false;
    std::string port_text;

  private:
    CAdminSettings& settings_;
};

struct StartupEntry {
    std::int32_t port = kAdminDefaultPort;
    std::string user, password;
};

class COptionsDlg {
  public:
    static constexpr int kListId = 1056, kRecentId = 1055, kRefreshId = 1065, kTimeoutId = 1066;

    // `edit` runs the connect dialog on the values; false on Cancel.
    COptionsDlg(CAdminSettings& settings, std::function<bool(ConnectValues&)> edit)
        : settings_(settings), edit_(std::move(edit)) {}

    void OnInitDialog();
    // A row unless one of that name, in any letter case, is there.
    bool AddRow(const std::string& name, const StartupEntry& entry);
    void OnAdd();
    void OnDelete();
    void OnConfigure();
    // The three boxes' texts checked and everything written; false keeps the dialog open.
    bool OnOK(const std::string& recent, const std::string& refresh, const std::string& timeout);

    COwnerDrawListCtrl list;
    std::vector<StartupEntry> entries;  // one per row
    std::string recent_text, refresh_text, timeout_text;

  private:
    CAdminSettings& settings_;
    std::function<bool(ConnectValues&)> edit_;
};

}  // namespace fwd
