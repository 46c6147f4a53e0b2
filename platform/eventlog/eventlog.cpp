#include "eventlog/eventlog.h"

#include <fcntl.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace eventlog {

std::string MessageTable::Format(std::uint32_t id, std::span<const std::string> strings) const {
    auto found = texts_.find(id);
    std::string out;
    if (found == texts_.end()) {
        char head[32];
        std::snprintf(head, sizeof head, "Event 0x%08X", id);
        out = head;
        for (const std::string& s : strings) out += " " + s;
        return out;
    }
    const std::string& text = found->second;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '%' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const char next = text[++i];
        if (next == 'n') {
            out += '\n';
        } else if (next >= '1' && next <= '9') {
            const std::size_t index = static_cast<std::size_t>(next - '1');
            if (index < strings.size()) out += strings[index];
        } else {
            out += next;
        }
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

std::string EventLine(Type type, std::uint32_t id, std::string_view text) {
    const char letter = type == Type::kError ? 'E' : type == Type::kWarning ? 'W' : 'I';
    char head[16];
    std::snprintf(head, sizeof head, "%c 0x%08X ", letter, id);
    std::string line = head;
    for (char c : text) {
        if (c == '\n')
            line += "\\n";
        else if (c != '\r')
            line += c;
    }
    return line;
}

namespace {

void AppendEscaped(std::string& line, std::string_view text) {
    for (char c : text) {
        if (c == '\n')
            line += "\\n";
        else if (c == '\t')
            line += "\\t";
        else if (c != '\r')
            line += c;
    }
}

Type LetterType(std::uint16_t type) {
    if (type == 1 || type == 16) return Type::kError;
    if (type == 2) return Type::kWarning;
    return Type::kInformation;
}

}  // namespace

std::string FullEventLine(std::uint16_t type, std::string_view source, std::uint16_t category,
                          std::uint32_t id, std::string_view text,
                          std::span<const std::string> strings, std::span<const std::uint8_t> raw) {
    std::string line = EventLine(LetterType(type), id, text);
    line += '\t' + std::to_string(type) + '\t';
    AppendEscaped(line, source);
    line += '\t' + std::to_string(category);
    for (const std::string& s : strings) {
        line += '\t';
        AppendEscaped(line, s);
    }
    line += '\t';
    static const char kHex[] = "0123456789ABCDEF";
    for (std::uint8_t b : raw) {
        line += kHex[b >> 4];
        line += kHex[b & 15];
    }
    return line;
}

EventSource::EventSource(std::string name, const MessageTable& table)
    : name_(std::move(name)), table_(table) {}

void EventSource::Report(Type type, std::uint32_t id, std::span<const std::string> strings) {
    const int priority = type == Type::kError     ? LOG_ERR
                         : type == Type::kWarning ? LOG_WARNING
                                                  : LOG_INFO;
    Emit(priority, EventLine(type, id, table_.Format(id, strings)));
}

void EventSource::ReportEvent(std::uint16_t type, std::uint16_t category, std::uint32_t id,
                              std::span<const std::string> strings,
                              std::span<const std::uint8_t> raw) {
    const Type letter = LetterType(type);
    const int priority = letter == Type::kError     ? LOG_ERR
                         : letter == Type::kWarning ? LOG_WARNING
                                                    : LOG_INFO;
    Emit(priority, FullEventLine(type, name_, category, id, table_.Format(id, strings), strings, raw));
}

void EventSource::Emit(int priority, const std::string& line) {
    std::lock_guard lock(mutex_);
    openlog(name_.c_str(), LOG_PID, LOG_DAEMON);
    syslog(priority, "%s", line.c_str());
    if (const char* path = std::getenv("ZOV_EVENTLOG_FILE"); path && *path) {
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0) {
            const std::string whole = line + "\n";
            // One write per line, so that lines of several processes never interleave.
            [[maybe_unused]] ssize_t written = ::write(fd, whole.data(), whole.size());
            ::close(fd);
        }
    }
}

}  // namespace eventlog
