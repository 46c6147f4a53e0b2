#include "dbtool/utility_dialog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "common/odbc_connection.h"
#include "dbtool/progress.h"
#include "dbtool/row_query.h"
#include "txdb/rows.h"
#include "txdb/tables.h"
#include "win32/message_box.h"

namespace fwd {
namespace {

void Show(const std::string& text, unsigned style = win32::kMbOk) {
    win32::message_box(0, text, "", style);
}

int LeadingNumber(std::string_view text) {
    return std::atoi(std::string(text).c_str());
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Created owner-only, or truncated and made owner-only: the files hold account numbers.
File OpenOwnerOnly(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    ::fchmod(fd, 0600);
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) ::close(fd);
    return File(f);
}

std::string ScriptFileError(int error, const std::string& path) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return "File directory path is invalid\n";
        case EMFILE:
        case ENFILE:
            return "Too many files open\n";
        case EACCES:
        case EPERM:
        case EROFS:
            return "Access Denied to file: " + path + "\n";
        case EIO:
            return "Disk I/O error\n";
        case ENOSPC:
        case EDQUOT:
            return "Disk Full\n";
        default:
            return "Unable to access file: " + path + "\n";
    }
}

}  // namespace

std::string DateTimeToTimestamp(std::string_view date, std::string_view time) {
    const std::size_t d1 = date.find('/');
    const std::size_t d2 = d1 == std::string_view::npos ? d1 : date.find('/', d1 + 1);
    const int month = LeadingNumber(date.substr(0, d1));
    const int day = d1 == std::string_view::npos
                        ? 0
                        : LeadingNumber(date.substr(d1 + 1, d2 == std::string_view::npos
                                                                ? std::string_view::npos
                                                                : d2 - d1 - 1));
    int year = d2 == std::string_view::npos ? 0 : LeadingNumber(date.substr(d2 + 1));
    const std::size_t t1 = time.find(':');
    const std::size_t t2 = t1 == std::string_view::npos ? t1 : time.find(':', t1 + 1);
    const std::size_t blank = t2 == std::string_view::npos ? t2 : time.find(' ', t2 + 1);
    int hour = LeadingNumber(time.substr(0, t1));
    const int minute =
        t1 == std::string_view::npos
            ? 0
            : LeadingNumber(time.substr(t1 + 1, t2 == std::string_view::npos ? t2 : t2 - t1 - 1));
    const int second =
        t2 == std::string_view::npos
            ? 0
            : LeadingNumber(time.substr(
                  t2 + 1, blank == std::string_view::npos ? blank : blank - t2 - 1));
    const std::string_view marker =
        blank == std::string_view::npos ? std::string_view() : time.substr(blank + 1);
    if (year < 90)
        year += 2000;
    else if (year < 100)
        year += 1900;
    if (marker == "AM" && hour == 12) hour = 0;
    if (marker == "PM" && hour >= 1 && hour <= 11) hour += 12;
    return TimestampText(year, month, day, hour, minute, second);
}

int CDatabaseUtilityDlg::CreateTablesInDatabase() {
    if (win32::message_box(0,
                           "This will create tables and indecies in your database.\nAre you sure "
                           "you want to do this?",
                           "", win32::kMbOkCancel) != win32::kIdOk)
        return 0;
    return CreateTessaroTables(connection_) ? 1 : 0;
}

int CDatabaseUtilityDlg::WriteTableScript(const std::string& path) {
    const std::string transaction_columns = TransactionColumns();
    const std::pair<const char*, const char*> tables[] = {
        {kTransactionTable, transaction_columns.c_str()},
        {kSettlementTable, kSettlementColumns},
        {kMessageTable, kMessageColumns},
        {kStatusTable, kStatusColumns},
    };
    int built = 1;
    std::string texts[4];
    for (int i = 0; i < 4; ++i)
        if (connection_.BuildCreateTable(tables[i].first, tables[i].second, texts[i]) != 0)
            built = 0;
    std::string script = "\\*\n\n     Tessaro Table Creation SQL Scripts\n\n*\\\n\n"
                         "\\* Table creation scripts *\\\n";
    for (const std::string& text : texts) script += text + "\n\n";
    script += "\\* Table initialization script *\\\nINSERT INTO DB_STATUS VALUES ( 0, 0 )\n\n"
              "\\* Table index creation scripts *\\\n";
    for (const char* index : kIndexStatements) script += std::string(index) + "\n\n";
    std::string bytes;
    for (char c : script) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    const int fd = openScriptFile
                       ? openScriptFile(path)
                       : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        std::size_t done = 0;
        while (done < bytes.size() && error == 0) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0)
                error = errno;
            else
                done += static_cast<std::size_t>(n);
        }
        if (::close(fd) != 0 && error == 0) error = errno;
    }
    if (error != 0) {
        Show(ScriptFileError(error, path), win32::kMbOk | win32::kMbIconError);
        return 0;
    }
    return built;
}

int CDatabaseUtilityDlg::ExportRange(std::string_view start, std::string_view end,
                                     const std::string& path) {
    CTransactionRow transaction;
    CSettlementRow settlement;
    CMessageRow message;
    struct Part {
        CTableRow& row;
        char type;
        const char* refusal;
    } parts[] = {
        {transaction, 'T', "Unable to read yv_transaction table. Aborting export."},
        {settlement, 'S', "Unable to read settlement table. Aborting export."},
        {message, 'M', "Unable to read message table. Aborting export."},
    };
    CCancelProgressDlg progress(115);
    progress.Create();
    progress.SetText("Exporting Tables");
    progress.SetRange(1, 1000);
    progress.SetStep(1);
    File file = OpenOwnerOnly(path);
    if (!file) {
        Show("Unable to open file for logging. Aborting export.");
        return -2;
    }
    std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 16);
    long written = 0;
    std::string line;
    for (Part& part : parts) {
        CRowQuery query(connection_, part.row);
        if (!query.Select(DateRangeCondition(part.row.TimeColumn(), start, end))) {
            Show(part.refusal);
            return -2;
        }
        while (query.FetchNext()) {
            progress.SetText("Rows Exported " + std::to_string(written));
            progress.StepIt();
            if (progress.CheckCancel()) {
                file.reset();
                Show("User cancelled export.");
                return -1;
            }
            line.assign(1, part.type);
            line += part.row.FormatExportLine();
            line += "\r\n";
            if (std::fwrite(line.data(), 1, line.size(), file.get()) != line.size()) {
                Show("Unable to write to file for logging.  Aborting export.");
                return -2;
            }
            ++written;
        }
    }
    if (std::fclose(file.release()) != 0) {
        Show("Unable to write to file for logging.  Aborting export.");
        return -2;
    }
    return 0;
}

int CDatabaseUtilityDlg::ImportFile(const std::string& path) {
    CCancelProgressDlg progress(115);
    progress.Create();
    progress.SetText("Importing Tables");
    progress.SetRange(1, 1000);
    progress.SetStep(1);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Show("Unable to open import file. Aborting import.");
        return -1;
    }
    CTransactionRow transaction;
    CSettlementRow settlement;
    CMessageRow message;
    CRowQuery transactions(connection_, transaction), settlements(connection_, settlement),
        messages(connection_, message);
    // Inserts commit in batches; whatever went in before a failure or a cancel is committed.
    const bool batched = connection_.SetAutoCommit(false) == 0;
    long since_commit = 0;
    const auto finish = [&](int result) {
        if (batched) {
            connection_.Commit();
            connection_.SetAutoCommit(true);
        }
        return result;
    };
    long count = 0;
    const auto fail = [&](const char* text) {
        Show(std::string(text) + "\nRow number: " + std::to_string(count));
        return finish(-1);
    };
    std::string line;
    while (std::getline(in, line)) {
        ++count;
        progress.SetText("Rows Imported " + std::to_string(count));
        progress.StepIt();
        if (progress.CheckCancel()) {
            Show("User cancelled import.");
            return finish(-2);
        }
        // The line end counts towards the limit as the file holds it.
        const std::size_t length = line.size() + (in.eof() ? 0 : 1);
        if (line.ends_with('\r')) line.pop_back();
        CTableRow* row = nullptr;
        CRowQuery* query = nullptr;
        switch (line.empty() ? '\0' : line[0]) {
            case 'T':
                row = &transaction;
                query = &transactions;
                break;
            case 'S':
                row = &settlement;
                query = &settlements;
                break;
            case 'M':
                row = &message;
                query = &messages;
                break;
            default:
                return fail("Corrupt import file.  Aborting import.");
        }
        if (length > kExportLineLimit ||
            !row->ParseExportLine(std::string_view(line).substr(1)))
            return fail("Corrupt import file entry, aborting import.");
        if (!query->Insert()) return fail("Database insert entry, aborting import.");
        if (batched && ++since_commit >= kImportCommitRows) {
            connection_.Commit();
            since_commit = 0;
        }
    }
    if (in.bad()) return fail("Error reading file, aborting import.");
    return finish(0);
}

void CDatabaseUtilityDlg::PurgeRange(std::string_view start, std::string_view end) {
    CCancelProgressDlg progress(111);
    progress.Create();
    progress.SetText("Purging from Database");
    progress.SetRange(1, 3);
    progress.SetStep(1);
    const struct {
        const char* text;
        const char* table;
        const char* column;
    } steps[] = {
        {"Purging Transactions", "YV_TRANSACTION", "TRANSACTION_DATE_TIME"},
        {"Purging Settlements", "SETTLEMENT", "SETTLE_DATE_TIME"},
        {"Purging Messages", "MESSAGE", "DATE_TIME"},
    };
    for (const auto& step : steps) {
        progress.SetText(step.text);
        std::string sql = std::string("delete from ") + step.table + " ";
        if (!start.empty() || !end.empty())
            sql += "where " + DateRangeCondition(step.column, start, end);
        auto statement = connection_.NewStatement();
        if (statement) {
            // An ODBC 3 driver answers a delete that matched nothing with "no data".
            const int r = statement->Execute(sql);
            if (r != 0 && r != 1 && r != 100) statement->ShowError();
        }
        progress.StepIt();
    }
}

}  // namespace fwd
