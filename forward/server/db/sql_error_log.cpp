#include "db/sql_error_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace fwd {
namespace {

std::string Quoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

std::string Shown(const SqlValue& v) {
    switch (v.kind) {
        case SqlValue::Kind::kNull:
            return "NULL";
        case SqlValue::Kind::kNumber:
            return v.text;
        case SqlValue::Kind::kTimestamp:
            return "{ts '" + v.text + "'}";
        case SqlValue::Kind::kText:
            break;
    }
    if (v.shown == SqlValue::Shown::kHidden) return "'(hidden)'";
    if (v.shown == SqlValue::Shown::kLastFour && v.text.size() > 4)
        return Quoted(std::string_view(v.text).substr(v.text.size() - 4));
    return Quoted(v.text);
}

}  // namespace

std::string ShownStatement(std::string_view sql, const std::vector<SqlValue>& values) {
    std::string out;
    std::size_t next = 0;
    bool quoted = false;
    for (char c : sql) {
        if (c == '\'') quoted = !quoted;
        if (c == '?' && !quoted && next < values.size())
            out += Shown(values[next++]);
        else
            out += c;
    }
    return out;
}

std::string SqlErrorEntry(const win32::clock::LocalDateTime& now, std::string_view state,
                          std::string_view message, std::string_view shown_statement) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d %02d:%02d:%02d", now.month, now.day,
                  now.year % 100, now.hour, now.minute, now.second);
    return "\n\n" + std::string(stamp) + ": Error during SQL Operation:\n" + std::string(state) +
           ", " + std::string(message) + "\n" + std::string(shown_statement);
}

bool AppendSqlErrorLog(const std::string& path, std::string_view entry) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t done = 0; ok && done < entry.size();) {
        const ssize_t n = ::write(fd, entry.data() + done, entry.size() - done);
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && ok;
}

}  // namespace fwd
