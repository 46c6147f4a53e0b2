#include "hostsim/log.h"

#include "hostsim/control.h"

namespace zov::hostsim {

void Log::Add(LogEntry::Kind kind, std::string_view bytes) {
    if (!entries_.empty() && entries_.back().kind == kind) {
        entries_.back().bytes.append(bytes);
    } else {
        entries_.push_back({kind, std::string(bytes)});
    }
}

void Log::AddReceived(char byte) { Add(LogEntry::Kind::kReceived, std::string_view(&byte, 1)); }

void Log::AddSent(std::string_view bytes) {
    if (!bytes.empty()) Add(LogEntry::Kind::kSent, bytes);
}

void Log::AddEvent(std::string text) {
    entries_.push_back({LogEntry::Kind::kEvent, std::move(text)});
}

std::string Log::Received() const {
    std::string out;
    for (const auto& e : entries_) {
        if (e.kind == LogEntry::Kind::kReceived) out += e.bytes;
    }
    return out;
}

std::string Log::Sent() const {
    std::string out;
    for (const auto& e : entries_) {
        if (e.kind == LogEntry::Kind::kSent) out += e.bytes;
    }
    return out;
}

std::vector<std::string> Log::Events() const {
    std::vector<std::string> out;
    for (const auto& e : entries_) {
        if (e.kind == LogEntry::Kind::kEvent) out.push_back(e.bytes);
    }
    return out;
}

bool Log::HasEvent(std::string_view prefix) const {
    for (const auto& e : entries_) {
        if (e.kind == LogEntry::Kind::kEvent && std::string_view(e.bytes).starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

std::string Log::Render() const {
    std::string out;
    for (const auto& e : entries_) {
        switch (e.kind) {
            case LogEntry::Kind::kReceived:
                out += "<< " + Describe(e.bytes);
                break;
            case LogEntry::Kind::kSent:
                out += ">> " + Describe(e.bytes);
                break;
            case LogEntry::Kind::kEvent:
                out += "-- " + e.bytes;
                break;
        }
        out += '\n';
    }
    return out;
}

}  // namespace zov::hostsim
