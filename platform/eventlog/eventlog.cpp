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

EventSource::EventSource(std::string name, const MessageTable& table)
    : name_(std::move(name)), table_(table) {}

void EventSource::Report(Type type, std::uint32_t id, std::span<const std::string> strings) {
    const std::string line = EventLine(type, id, table_.Format(id, strings));
    std::lock_guard lock(mutex_);
    const int priority = type == Type::kError     ? LOG_ERR
                         : type == Type::kWarning ? LOG_WARNING
                                                  : LOG_INFO;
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
