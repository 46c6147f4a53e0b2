#include "review/data_file_rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/records.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "win32/durable_file.h"
#include "win32/file_names.h"

namespace station {
namespace {

struct Line {
    std::string_view text;    // without its ending
    std::string_view ending;  // "\n", "\r\n" or empty (a last line without one)
    std::size_t start;
};

std::vector<Line> SplitLines(std::string_view bytes) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t lf = bytes.find('\n', pos);
        Line line{};
        line.start = pos;
        if (lf == std::string_view::npos) {
            line.text = bytes.substr(pos);
            pos = bytes.size();
        } else {
            std::size_t end = lf;
            if (end > pos && bytes[end - 1] == '\r') --end;
            line.text = bytes.substr(pos, end - pos);
            line.ending = bytes.substr(end, lf + 1 - end);
            pos = lf + 1;
        }
        lines.push_back(line);
    }
    return lines;
}

bool ReadAll(int fd, std::string& out) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}


bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ino == b.st_ino;
}

std::string Code(std::string_view line) { return Trimmed(GetQuotedField(line, 0)); }

bool IsLineItem(std::string_view line) {
    const std::string code = Code(line);
    return code == "P0" || code == "P1";
}

// A built line without its line feed, to take the ending of the line it stands for.
std::string_view Body(const std::string& built) {
    std::string_view v(built);
    if (!v.empty() && v.back() == '\n') v.remove_suffix(1);
    return v;
}

}  // namespace

std::string RewriteTemporaryName(const std::string& fileName) {
    return fileName.substr(0, fileName.size() < 3 ? 0 : fileName.size() - 3) + "tmp";
}

void SetStatusLetter(std::string& statusLine, char letter) {
    std::size_t comma = std::string::npos;
    for (int i = 0; i < 3; ++i) {
        comma = statusLine.find(',', comma == std::string::npos ? 0 : comma + 1);
        if (comma == std::string::npos) return;
    }
    const std::size_t at = comma + 2;
    if (at >= statusLine.size()) return;
    const char old = statusLine[at];
    if (old == 'N' || old == 'R' || old == 'V') return;
    if (old == 'C' && letter != 'D') return;
    statusLine[at] = letter;
}

std::string BuildRecordLine(std::string_view recordText) {
    while (!recordText.empty() && (recordText.back() == '\n' || recordText.back() == '\r'))
        recordText.remove_suffix(1);
    std::vector<std::string_view> fields;
    SplitQuotedFields(recordText, fields);
    std::string line;
    for (std::size_t i = 0; i < 22; ++i) {
        line += '"';
        if (i < fields.size()) line += fields[i];
        line += "\",";
    }
    line.back() = '\n';
    return line;
}

bool RewriteDataFile(const DataFileRewrite& request) {
    const std::string name = Trimmed(request.fileName);
    if (name.empty()) return true;
    const std::string file = win32::map_file_name(name);
    const std::string temporary = RewriteTemporaryName(file);

    const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat before {};
    std::string bytes;
    const bool read = ::fstat(in, &before) == 0 && ReadAll(in, bytes);
    ::close(in);
    if (!read) return false;

    const std::vector<Line> lines = SplitLines(bytes);
    std::string_view fileEnding = "\n";
    for (const Line& line : lines)
        if (!line.ending.empty()) {
            fileEnding = line.ending;
            break;
        }
    auto isRecord = [&](std::string_view text) {
        const std::string code = Code(text);
        return !code.empty() && request.isRecordCode && request.isRecordCode(code);
    };

    std::string out;
    out.reserve(bytes.size() + 512);
    auto put = [&](std::string_view text, std::string_view ending) {
        out += text;
        out += ending.empty() ? fileEnding : ending;
    };
    const bool replace = request.mode == RewriteMode::kReplace;
    bool found = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        if (found || line.start != static_cast<std::size_t>(request.recordPosition) ||
            !isRecord(line.text)) {
            put(line.text, line.ending);
            continue;
        }
        found = true;
        if (request.offLine) {
            if (replace) {
                put(Body(BuildRecordLine(request.newRecord)), line.ending);
                for (const std::string& item : request.lineItems)
                    if (!Trimmed(item).empty()) put(Body(BuildRecordLine(item)), {});
            }
            if (request.pickedHasLineItems)
                while (i + 1 < lines.size() && IsLineItem(lines[i + 1].text)) ++i;
            continue;
        }
        put(replace ? Body(BuildRecordLine(request.newRecord)) : line.text, line.ending);
        if (i + 1 < lines.size()) {
            ++i;
            std::string status(lines[i].text);
            SetStatusLetter(status, request.mode == RewriteMode::kMarkDeleted ? 'D' : 'C');
            put(status, lines[i].ending);
        }
        if (!replace) continue;
        const std::string itemStatus =
            RequestText({request.status0, request.status1, "", "", "", request.status5});
        for (const std::string& item : request.lineItems) {
            if (Trimmed(item).empty()) continue;
            put(Body(BuildRecordLine(item)), {});
            put(itemStatus, {});
        }
        if (request.pickedHasLineItems)
            while (i + 1 < lines.size() && IsLineItem(lines[i + 1].text))
                i += i + 2 < lines.size() ? 2 : 1;
    }
    if (!found) return false;

    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok =
        ::fchmod(fd, before.st_mode & 07777) == 0 && win32::write_all(fd, out) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    struct stat after {};
    // An engine append during the copy would be lost by the replace.
    ok = ok && ::stat(file.c_str(), &after) == 0 && SameFile(before, after);
    if (!ok || std::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    const auto slash = file.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : file.substr(0, slash + 1);
    if (const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
        ::fsync(d);
        ::close(d);
    }
    return true;
}

}  // namespace station
