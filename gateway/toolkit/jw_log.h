#pragma once
// The gateway family's logger. A log either reports numbered events under an event source named
// after it, or appends lines to a text file named after it and the date it was made, formatting
// each message from the message module "<name>.dll" (a resource module, found loaded or beside
// the program). Log groups filter records by severity.
//
// A log has no lock: each file record is one open, append and close, so records of several
// threads or processes stay whole. A log must not be copied.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gt_retval.h"

namespace eventlog {
class EventSource;
class MessageTable;
}  // namespace eventlog
namespace win32 {
class ResourceModule;
}

class JwLog {
  public:
    enum LogType { kEventLog = 0, kFileLog = 1 };
    enum LogGroup { kGroupEvent = 1, kGroupInfo = 2, kGroupDebug = 3 };

    // Severities are the event log's types plus 18 for debug; others are written unfiltered.
    static constexpr int kSuccess = 0, kError = 1, kWarning = 2, kInformation = 4,
                         kAuditSuccess = 8, kAuditFailure = 16, kDebug = 18;

    // A null name gives the event log "VOSTRANE" whatever the type. A file log's file is
    // "<name>.YYYYMMDD" (the date of construction, kept for the log's life), relative to the
    // working folder as the name is. map_file, when given, names the dump's byte map.
    JwLog(const char* name, int category, const char* map_file, int spaced, int translated_hex,
          LogType type);
    ~JwLog();
    JwLog(const JwLog&) = delete;
    JwLog& operator=(const JwLog&) = delete;

    GT_RETVAL eSetLogGroup(int group);
    LogGroup GetLogGroup() const { return group_; }
    // Reads "LogGroup" under the HKEY_LOCAL_MACHINE key: "LOGEVENT" 1, "LOGINFO" 2, anything
    // else 3. False, group unchanged, when it cannot be read.
    bool bSetRegLogGroup(const char* key_path);

    // One record of message `id` with the first `count` insertion strings. 0 when written, 2
    // otherwise (a record the group filters out included).
    template <typename... Strings>
    GT_RETVAL eWrite(int severity, int count, int id, const Strings&... strings) {
        std::vector<std::string> all{std::string(strings)...};
        if (count >= 0 && static_cast<std::size_t>(count) < all.size()) all.resize(count);
        return eWriteV(severity, id, all);
    }
    GT_RETVAL eWriteV(int severity, int id, std::span<const std::string> strings);
    // File write of a ready text: 1 filtered, 2 the file cannot be opened, 0 written.
    GT_RETVAL eWriteToLog(int severity, std::string_view text);
    // Event write: 1 filtered, 2 no event source, 0 reported.
    GT_RETVAL eWriteEvent(int severity, int id, std::span<const std::uint8_t> raw,
                          std::span<const std::string> strings);
    template <typename... Strings>
    GT_RETVAL eWriteBinary(int severity, int count, int id, std::span<const std::uint8_t> raw,
                           const Strings&... strings) {
        std::vector<std::string> all{std::string(strings)...};
        if (count >= 0 && static_cast<std::size_t>(count) < all.size()) all.resize(count);
        return eWriteEvent(severity, id, raw, all);
    }
    GT_RETVAL eConstructVaList(int severity, int id, std::span<const std::uint8_t> raw,
                               std::string_view text);
    // A readable dump of the bytes as the one insertion string of message `id`. Mode 1 hex,
    // 2 and 3 the two EBCDIC translations, others the bytes themselves.
    GT_RETVAL eWriteDataStream(int severity, int mode, int id, const std::uint8_t* data,
                               unsigned length, std::span<const std::uint8_t> raw);
    GT_RETVAL eWriteDataStream(int severity, int id, int mode, const std::uint8_t* data,
                               unsigned length) {
        return eWriteDataStream(severity, mode, id, data, length, {});
    }
    // The dump text alone.
    std::string DumpText(int mode, const std::uint8_t* data, unsigned length) const;
    GT_RETVAL eClearLogFile();
    GT_RETVAL eBarf(const char* file, int line, int id, std::string_view text);
    // Last resort when no log can be used: one event under the source "Vostrane JWBARF".
    static void vJwBarf(const char* file, int line, std::string_view text);

    std::string csGetResourceName() const { return name_; }
    int MapEntryCount() const { return static_cast<int>(map_.size()); }

  private:
    GT_RETVAL eLoadMap(const char* path);
    bool bMapped(std::uint8_t byte, std::string& name) const;
    bool IsFileLog() const { return type_ == kFileLog; }

    std::string name_;
    const win32::ResourceModule* module_ = nullptr;
    std::unique_ptr<eventlog::MessageTable> table_;
    std::unique_ptr<eventlog::EventSource> source_;
    int category_;
    std::string category_prefix_;
    int spaced_;
    int translated_hex_;
    std::vector<std::string> map_;  // "HHname", sorted by the two hex digits
    LogGroup group_ = kGroupEvent;
    LogType type_;
};

// "<operation>() failed. GetLastError() == [n] - [text]", cut to 511 characters, from the
// thread's last error (the platform's, else errno).
void vJwGetLastError(const char* operation, char* buffer, int unused);
