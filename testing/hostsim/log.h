#pragma once
// What crossed the line, in order: bytes the simulator received from the program under test,
// bytes it sent, and the simulator's own events ("dial 5551234", "connect", "line closed" ...).
#include <string>
#include <string_view>
#include <vector>

namespace zov::hostsim {

struct LogEntry {
    enum class Kind { kReceived, kSent, kEvent };
    Kind kind;
    std::string bytes;  // the bytes, or the event text
};

class Log {
  public:
    // Consecutive bytes in one direction are kept together in one entry.
    void AddReceived(char byte);
    void AddSent(std::string_view bytes);
    void AddEvent(std::string text);

    const std::vector<LogEntry>& entries() const { return entries_; }
    // Every byte received (from the program under test) / sent (to it), joined.
    std::string Received() const;
    std::string Sent() const;
    std::vector<std::string> Events() const;
    // Whether an event begins with `prefix`.
    bool HasEvent(std::string_view prefix) const;
    // One line per entry, "<< " received, ">> " sent, "-- " event; control bytes by name.
    std::string Render() const;

  private:
    void Add(LogEntry::Kind kind, std::string_view bytes);
    std::vector<LogEntry> entries_;
};

}  // namespace zov::hostsim
