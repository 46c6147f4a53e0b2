#pragma once
// The operations of the utility's main dialog on the program's one connection: table creation
// and its script, and the three range operations on the logged tables. Every failure is shown as
// a message box; results are the codes the callers test.
#include <functional>
#include <string>
#include <string_view>

namespace fwd {

class CODBCConnection;
class CDatabaseUtilityApp;
class CExportOptionsDlg;
class CPurgeOptionsDlg;
struct CCreateTableOptionsDlg;
class COptionsPropertySheet;

// A file dialog's request and, after OK, its path.
struct FileDialogRequest {
    bool save = false;
    std::string defaultName, defaultExtension, filter;
    std::string path;
};

// The windows the main dialog opens; each returns true on OK. The program's windows fill them
// in, tests answer them.
struct MainDialogWindows {
    std::function<bool(CExportOptionsDlg&)> exportOptions;
    std::function<bool(CPurgeOptionsDlg&)> purgeOptions;
    std::function<bool(CCreateTableOptionsDlg&)> createOptions;
    std::function<bool(FileDialogRequest&)> fileDialog;
    std::function<void(COptionsPropertySheet&)> settingsSheet;
};

// "MM/DD/YYYY" (two-digit years: below 90 in 2000 on) and "HH:MM:SS AM" as a timestamp text.
std::string DateTimeToTimestamp(std::string_view date, std::string_view time);

// Rows of an import file commit together in batches of this many.
inline constexpr long kImportCommitRows = 1000;
// The longest export line the reader takes, its line end included.
inline constexpr std::size_t kExportLineLimit = 1023;

class CDatabaseUtilityDlg {
  public:
    explicit CDatabaseUtilityDlg(CODBCConnection& connection) : connection_(connection) {}
    // The main dialog over the program.
    CDatabaseUtilityDlg(CDatabaseUtilityApp& app, MainDialogWindows windows);

    // The main dialog's status line and connect button follow the connection.
    void OnInitDialog();
    void OnConnect();
    void OnExport();
    void OnPurge();
    void OnImport();
    void OnCreateTables();
    void OnSettings();
    std::string statusText;
    std::string connectButtonText = "Connect";
    static constexpr const char* kTitle = "Tessaro Database Utilities";

    // Opens the script file for writing, an open(2) descriptor or -1 with errno; tests put a
    // failing one in place.
    std::function<int(const std::string& path)> openScriptFile;

    // 1 when every step succeeded; 0 also when the question was answered Cancel.
    int CreateTablesInDatabase();
    // The creation statements in a script file the save dialog names; 0 when it is cancelled.
    int WriteTableScript();
    // The same into the given file; 1 when written and every statement was built.
    int WriteTableScript(const std::string& path);

    // Every row of the range, transactions oldest first, then settlements, then messages, into a
    // new owner-only file. 0 done, -1 cancelled, -2 failed (the file keeps what was written).
    int ExportRange(std::string_view start, std::string_view end, const std::string& path);
    // 0 done, -1 failed, -2 cancelled; the rows inserted before stay.
    int ImportFile(const std::string& path);
    void PurgeRange(std::string_view start, std::string_view end);

  private:
    void ShowConnection();
    bool RequireConnection(const char* what);

    CODBCConnection& connection_;
    CDatabaseUtilityApp* app_ = nullptr;
    MainDialogWindows windows_;
};

}  // namespace fwd
