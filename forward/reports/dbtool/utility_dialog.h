#pragma once
// The operations of the utility's main dialog on the program's one connection: table creation
// and its script, and the three range operations on the logged tables. Every failure is shown as
// a message box; results are the codes the callers test.
#include <string>
#include <string_view>

namespace fwd {

class CODBCConnection;

// "MM/DD/YYYY" (two-digit years: below 90 in 2000 on) and "HH:MM:SS AM" as a timestamp text.
std::string DateTimeToTimestamp(std::string_view date, std::string_view time);

// Rows of an import file commit together in batches of this many.
inline constexpr long kImportCommitRows = 1000;
// The longest export line the reader takes, its line end included.
inline constexpr std::size_t kExportLineLimit = 1023;

class CDatabaseUtilityDlg {
  public:
    explicit CDatabaseUtilityDlg(CODBCConnection& connection) : connection_(connection) {}

    // 1 when every step succeeded; 0 also when the question was answered Cancel.
    int CreateTablesInDatabase();
    // The creation statements in a script file; 1 when written and every statement was built.
    int WriteTableScript(const std::string& path);

    // Every row of the range, transactions oldest first, then settlements, then messages, into a
    // new owner-only file. 0 done, -1 cancelled, -2 failed (the file keeps what was written).
    int ExportRange(std::string_view start, std::string_view end, const std::string& path);
    // 0 done, -1 failed, -2 cancelled; the rows inserted before stay.
    int ImportFile(const std::string& path);
    void PurgeRange(std::string_view start, std::string_view end);

  private:
    CODBCConnection& connection_;
};

}  // namespace fwd
