#pragma once
// A program's event log: each event is an id from the program's message table, a type and up to
// a few insertion strings. Events go to syslog; with ZOV_EVENTLOG_FILE set, each is also appended
// to that file as one line "<E|W|I> 0x<id> <text>", its line breaks written as \n, so that tests
// and people can read what a server reported. A full event (ReportEvent) adds to its line,
// TAB-separated: the event type as a number, the source, the category, each insertion string and
// the raw data in hex (empty when there is none); TABs and line breaks inside them are written as
// \t and \n.
#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace eventlog {

enum class Type { kError = 1, kWarning = 2, kInformation = 4 };

// Texts by id. In a text "%1".."%9" are insertion strings, "%n" a line break, "%%" a percent
// sign; a text's own final line break is not part of the event.
class MessageTable {
  public:
    MessageTable() = default;
    MessageTable(std::initializer_list<std::pair<const std::uint32_t, std::string>> texts)
        : texts_(texts) {}
    explicit MessageTable(std::map<std::uint32_t, std::string> texts) : texts_(std::move(texts)) {}
    void Add(std::uint32_t id, std::string text) { texts_[id] = std::move(text); }
    bool Has(std::uint32_t id) const { return texts_.count(id) != 0; }
    // The event's text; an id without a text gives one that names the id and its strings.
    std::string Format(std::uint32_t id, std::span<const std::string> strings) const;

  private:
    std::map<std::uint32_t, std::string> texts_;
};

// One program's source of events. The table must outlive it. Report may be called from any
// thread.
class EventSource {
  public:
    EventSource(std::string name, const MessageTable& table);
    EventSource(const EventSource&) = delete;
    EventSource& operator=(const EventSource&) = delete;

    void Report(Type type, std::uint32_t id, std::span<const std::string> strings = {});
    // An event with every field the event log keeps. Types are the event log's numbers: 0
    // success, 1 error, 2 warning, 4 information, 8 audit success, 16 audit failure; any other
    // number is kept as it is.
    void ReportEvent(std::uint16_t type, std::uint16_t category, std::uint32_t id,
                     std::span<const std::string> strings,
                     std::span<const std::uint8_t> raw = {});
    const std::string& name() const { return name_; }

  private:
    void Emit(int priority, const std::string& line);

    std::string name_;
    const MessageTable& table_;
    std::mutex mutex_;
};

// The line an event gets in ZOV_EVENTLOG_FILE, without its line end.
std::string EventLine(Type type, std::uint32_t id, std::string_view text);
// The line of a full event, without its line end.
std::string FullEventLine(std::uint16_t type, std::string_view source, std::uint16_t category,
                          std::uint32_t id, std::string_view text,
                          std::span<const std::string> strings, std::span<const std::uint8_t> raw);

}  // namespace eventlog
