#include "db/failed_statements.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "protect/protect.h"
#include "win32/durable_file.h"

namespace fwd {

namespace {

void Escape(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
}

bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return false;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            default: return false;
        }
    }
    return true;
}

constexpr std::string_view kKinds = "NTDS";  // null, text, number, timestamp
constexpr std::string_view kShown = "WLH";   // whole, last four, hidden

// Opens the sealed values of a kept line; a clear one (an older server's) is taken as it is.
// False when one does not open under the machine key.
bool OpenSealed(LoggedStatement& statement) {
    for (SqlValue& value : statement.values) {
        if (value.shown == SqlValue::Shown::kWhole || !protect::IsSealedText(value.text)) continue;
        auto open = protect::OpenText(value.text);
        if (!open) return false;
        value.text = std::move(*open);
    }
    return true;
}

}  // namespace

std::string FormatFailedLine(const LoggedStatement& statement) {
    std::string line;
    Escape(line, statement.sql);
    for (const SqlValue& value : statement.values) {
        line += '\t';
        line += kKinds[static_cast<std::size_t>(value.kind)];
        line += kShown[static_cast<std::size_t>(value.shown)];
        Escape(line, value.text);
    }
    return line;
}

std::optional<LoggedStatement> ParseFailedLine(std::string_view line) {
    LoggedStatement statement;
    std::size_t tab = line.find('\t');
    if (!Unescape(line.substr(0, tab), statement.sql) || statement.sql.empty()) return std::nullopt;
    while (tab != std::string_view::npos) {
        const std::size_t start = tab + 1;
        tab = line.find('\t', start);
        const std::string_view field = line.substr(start, tab == std::string_view::npos
                                                              ? std::string_view::npos
                                                              : tab - start);
        if (field.size() < 2) return std::nullopt;
        const std::size_t kind = kKinds.find(field[0]);
        const std::size_t shown = kShown.find(field[1]);
        if (kind == std::string_view::npos || shown == std::string_view::npos) return std::nullopt;
        SqlValue value;
        value.kind = static_cast<SqlValue::Kind>(kind);
        value.shown = static_cast<SqlValue::Shown>(shown);
        if (!Unescape(field.substr(2), value.text)) return std::nullopt;
        statement.values.push_back(std::move(value));
    }
    return statement;
}

std::string StoreFailureReason(int error, const std::string& path) {
    switch (error) {
        case ENOENT: return "Can't find Failed SQL Stmt file: " + path + "\n";
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return "Failed SQL Stmt file directory path is invalid\n";
        case EMFILE:
        case ENFILE: return "Too many files open\n";
        case EACCES:
        case EPERM:
        case EROFS: return "Access Denied to Failed SQL Stmt file: " + path + "\n";
        case EIO: return "Disk I/O error\n";
        case ENOSPC:
        case EDQUOT: return "Disk Full\n";
        default: return "Unable to access Failed SQL Stmt file: " + path + "\n";
    }
}

std::string RestoreFailureReason(int error, const std::string& path) {
    switch (error) {
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return "Log directory path is invalid\n";
        case EMFILE:
        case ENFILE: return "Too many files open\n";
        case EACCES:
        case EPERM:
        case EROFS: return "Access Denied to error log file: " + path + "\n";
        case EIO: return "Disk I/O error\n";
        case ENOSPC:
        case EDQUOT: return "Disk Full\n";
        default: return "Unable to access error log file: " + path + "\n";
    }
}

FailedStatementFile::FailedStatementFile(std::string folder)
    : log_(folder + "yv_dberr.log"), progress_(folder + "yvrecover.dat") {}

bool FailedStatementFile::Append(const LoggedStatement& statement) {
    // Card data (the values no log shows whole) is kept sealed under the machine key: the
    // replay needs it whole, nobody reading the file does.
    LoggedStatement kept = statement;
    for (SqlValue& value : kept.values) {
        if (value.shown == SqlValue::Shown::kWhole || value.text.empty()) continue;
        errno = 0;
        auto sealed = protect::SealText(value.text);
        if (!sealed) {
            error_ = errno != 0 ? errno : EACCES;
            return false;
        }
        value.text = std::move(*sealed);
    }
    const int fd = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    // A file left with wider rights (a copy, an older server) is narrowed before it is added to.
    // One write of the whole line, so a crash leaves at most a torn last line.
    bool ok = ::fchmod(fd, 0600) == 0 && win32::write_all(fd, FormatFailedLine(kept) + "\n") &&
              ::fdatasync(fd) == 0;
    if (!ok) error_ = errno;
    if (::close(fd) != 0 && ok) {
        error_ = errno;
        ok = false;
    }
    return ok;
}

bool FailedStatementFile::Exists() const { return ::access(log_.c_str(), F_OK) == 0; }

long FailedStatementFile::Replayed() const {
    std::ifstream in(progress_);
    std::string first;
    if (!in || !std::getline(in, first)) return 0;
    return std::atol(first.c_str());
}

std::vector<LoggedStatement> FailedStatementFile::Pending(bool& torn, bool& unreadable) {
    torn = unreadable = false;
    std::vector<LoggedStatement> pending;
    std::ifstream in(log_, std::ios::binary);
    if (!in) {
        error_ = errno;
        unreadable = Exists();
        return pending;
    }
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    const long skip = Replayed();
    long number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            // Cut it off, so the next line does not join it.
            torn = true;
            error_ = 0;
            if (::truncate(log_.c_str(), static_cast<off_t>(start)) != 0) {
                error_ = errno;
                unreadable = true;
            }
            break;
        }
        if (++number > skip) {
            auto statement = ParseFailedLine(std::string_view(text).substr(start, end - start));
            if (statement && !OpenSealed(*statement)) statement.reset();
            if (statement) {
                pending.push_back(std::move(*statement));
            } else {
                error_ = 0;
                unreadable = true;
            }
        }
        start = end + 1;
    }
    return pending;
}

bool FailedStatementFile::SetReplayed(long count) {
    // The folder is flushed after the rename too: an old count coming back after a power cut
    // would run an update twice.
    if (win32::replace_file_durably(progress_, std::to_string(count), 0600)) return true;
    error_ = errno;
    return false;
}

void FailedStatementFile::Finish() {
    std::remove(log_.c_str());
    std::remove(progress_.c_str());
}

}  // namespace fwd
