#include "jw_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

#include "eventlog/eventlog.h"
#include "registry/registry.h"
#include "win32/clock.h"
#include "win32/last_error.h"
#include "win32/program_folder.h"
#include "win32/resource_module.h"

namespace {

constexpr std::uint8_t kTableA[256] = {
    0x00, 0x01, 0x02, 0x03, 0x9C, 0x09, 0x86, 0x7F, 0x97, 0x8D, 0x8E, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x9D, 0x85, 0x08, 0x87, 0x18, 0x19, 0x92, 0x8F, 0x1C, 0x1D, 0x1E, 0x1F,
    0x80, 0x81, 0x82, 0x83, 0x84, 0x0A, 0x17, 0x1B, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x05, 0x06, 0x07,
    0x90, 0x91, 0x16, 0x93, 0x94, 0x95, 0x96, 0x04, 0x98, 0x99, 0x9A, 0x9B, 0x14, 0x15, 0x9E, 0x1A,
    0x20, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0x5B, 0x2E, 0x3C, 0x28, 0x2B, 0x5D,
    0x26, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0x21, 0x24, 0x2A, 0x29, 0x3B, 0x5E,
    0x2D, 0x2F, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0x7C, 0x2C, 0x25, 0x5F, 0x3E, 0x3F,
    0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0x60, 0x3A, 0x23, 0x40, 0x27, 0x3D, 0x22,
    0xC3, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9,
    0xCA, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0,
    0xD1, 0x7E, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7,
    0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7,
    0x7B, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED,
    0x7D, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0xEE, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3,
    0x5C, 0x9F, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};

std::uint8_t TableB(std::uint8_t byte) {
    static const std::map<std::uint8_t, std::uint8_t> kDiffers{
        {0x05, 0x2B}, {0x4C, 0x25}, {0x4D, 0x20}, {0x4E, 0x20}, {0x4F, 0x3B},
        {0x50, 0x3C}, {0x5A, 0x5D}, {0x5E, 0x20}, {0x62, 0x2C}, {0x63, 0x28},
        {0x6B, 0x20}, {0x6C, 0x20}, {0x72, 0x3D}, {0x7E, 0x20}};
    auto found = kDiffers.find(byte);
    return found != kDiffers.end() ? found->second : kTableA[byte];
}

// The lowest log group that writes a severity; 0 for severities outside the table.
int MinimumGroup(int severity) {
    switch (severity) {
        case JwLog::kError:
        case JwLog::kAuditSuccess:
        case JwLog::kAuditFailure:
            return 1;
        case JwLog::kSuccess:
        case JwLog::kWarning:
        case JwLog::kInformation:
            return 2;
        case JwLog::kDebug:
            return 3;
        default:
            return 0;
    }
}

const char* SeverityPrefix(int severity) {
    switch (severity) {
        case JwLog::kSuccess:
            return "S :";
        case JwLog::kError:
            return "E :";
        case JwLog::kWarning:
            return "W :";
        case JwLog::kInformation:
            return "I :";
        case JwLog::kAuditSuccess:
            return "AS:";
        case JwLog::kAuditFailure:
            return "AF:";
        case JwLog::kDebug:
            return "D :";
        default:
            return "";
    }
}

// The message module of a log, loaded once per process as a system keeps a library loaded.
const win32::ResourceModule* MessageModule(const std::string& log_name) {
    const std::string module = log_name.substr(log_name.find_last_of('/') + 1) + ".dll";
    if (const auto* found = win32::find_module(module)) return found;
    if (!win32::load_module(module, win32::program_folder() + module)) return nullptr;
    return win32::find_module(module);
}

// Line ends of message texts are CR LF; the files of this system end lines the Linux way.
std::string LinuxLineEnds(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

JwLog::JwLog(const char* name, int category, const char* map_file, int spaced, int translated_hex,
             LogType type)
    : category_(category), spaced_(spaced), translated_hex_(translated_hex), type_(type) {
    if (!name) {
        name = "VOSTRANE";
        type_ = kEventLog;
    }
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%3d :", category);
    category_prefix_ = prefix;
    if (IsFileLog()) {
        const win32::clock::LocalDateTime now = win32::clock::local_now();
        char date[16];
        std::snprintf(date, sizeof date, ".%04d%02d%02d", now.year % 10000, now.month % 100,
                      now.day % 100);
        name_ = std::string(name) + date;
        module_ = MessageModule(name);
    } else {
        name_ = name;
        const auto* module = MessageModule(name);
        table_ = std::make_unique<eventlog::MessageTable>(
            module ? std::map<std::uint32_t, std::string>(module->messages().begin(),
                                                          module->messages().end())
                   : std::map<std::uint32_t, std::string>{});
        source_ = std::make_unique<eventlog::EventSource>(name_, *table_);
    }
    if (map_file) eLoadMap(map_file);
}

JwLog::~JwLog() = default;

GT_RETVAL JwLog::eSetLogGroup(int group) {
    if (group < kGroupEvent || group > kGroupDebug) return GT_FAILURE;
    group_ = static_cast<LogGroup>(group);
    return GT_SUCCESS;
}

bool JwLog::bSetRegLogGroup(const char* key_path) {
    const auto value =
        registry::read_string(registry::Hive::LocalMachine, key_path ? key_path : "", "LogGroup");
    if (!value) {
        vJwBarf(__FILE__, __LINE__, "Couldn't set Log Group, Log Group default is DEBUG");
        return false;
    }
    group_ = *value == "LOGEVENT" ? kGroupEvent : *value == "LOGINFO" ? kGroupInfo : kGroupDebug;
    return true;
}

GT_RETVAL JwLog::eWriteV(int severity, int id, std::span<const std::string> strings) {
    if (!IsFileLog())
        return eWriteEvent(severity, id, {}, strings) == GT_SUCCESS ? GT_SUCCESS : GT_FAILURE;
    const auto raw = module_ ? module_->message(static_cast<unsigned>(id)) : std::nullopt;
    if (!raw) {
        eWriteToLog(severity, "JwLog::eWrite FormatMessage failed");
        return GT_FAILURE;
    }
    const std::vector<std::string> inserts(strings.begin(), strings.end());
    const std::string text = LinuxLineEnds(win32::format_message_text(*raw, inserts));
    return eWriteToLog(severity, text) == GT_SUCCESS ? GT_SUCCESS : GT_FAILURE;
}

GT_RETVAL JwLog::eWriteToLog(int severity, std::string_view text) {
    const win32::clock::LocalDateTime now = win32::clock::local_now();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%02d-%02d-%02d %02d:%02d:%02d:", now.day % 100,
                  now.month % 100, now.year % 100, now.hour % 100, now.minute % 100,
                  now.second % 100);
    std::string line = stamp;
    line += category_prefix_;
    line += SeverityPrefix(severity);
    line += text;
    if (MinimumGroup(severity) > group_) return GT_NOTHING_DONE;
    // Records may hold what a peer sent: the file is the owner's alone.
    const int fd = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return GT_FAILURE;
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return GT_SUCCESS;
}

GT_RETVAL JwLog::eWriteEvent(int severity, int id, std::span<const std::uint8_t> raw,
                             std::span<const std::string> strings) {
    if (severity == kDebug && group_ != kGroupDebug) return GT_NOTHING_DONE;
    if ((severity == kSuccess || severity == kWarning || severity == kInformation) &&
        group_ == kGroupEvent)
        return GT_NOTHING_DONE;
    if (!source_) return GT_FAILURE;
    const int type = severity == kDebug ? kInformation : severity;
    source_->ReportEvent(static_cast<std::uint16_t>(type),
                         static_cast<std::uint16_t>(category_ & 0xFFFF),
                         static_cast<std::uint32_t>(id), strings, raw);
    return GT_SUCCESS;
}

GT_RETVAL JwLog::eConstructVaList(int severity, int id, std::span<const std::uint8_t> raw,
                                  std::string_view text) {
    const std::string one[] = {std::string(text)};
    return eWriteEvent(severity, id, raw, one);
}

std::string JwLog::DumpText(int mode, const std::uint8_t* data, unsigned length) const {
    std::string out;
    if (length > 3000) {
        out = "(truncated) ";
        length = 3000;
    }
    char chunk[16];
    std::string name;
    const bool have_map = !map_.empty();
    if (mode == 1) {
        for (unsigned i = 0; i < length; ++i) {
            if (have_map && bMapped(data[i], name))
                std::snprintf(chunk, sizeof chunk, "%.3s ", name.c_str());
            else
                std::snprintf(chunk, sizeof chunk, "%02X ", data[i]);
            out += chunk;
        }
        return out;
    }
    for (unsigned i = 0; i < length; ++i) {
        const std::uint8_t o = data[i];
        const std::uint8_t c = mode == 2 ? kTableA[o] : mode == 3 ? TableB(o) : o;
        const std::uint8_t shown = translated_hex_ ? c : o;
        if (have_map && bMapped(c, name)) {
            std::snprintf(chunk, sizeof chunk, spaced_ ? "%.3s " : "(%.3s)", name.c_str());
        } else if (std::isprint(c) && (spaced_ || (c != '(' && c != ')'))) {
            chunk[0] = static_cast<char>(c);
            chunk[1] = spaced_ ? ' ' : '\0';
            chunk[2] = '\0';
        } else {
            std::snprintf(chunk, sizeof chunk, spaced_ ? "%02X " : "(%02X)", shown);
        }
        out += chunk;
    }
    return out;
}

GT_RETVAL JwLog::eWriteDataStream(int severity, int mode, int id, const std::uint8_t* data,
                                  unsigned length, std::span<const std::uint8_t> raw) {
    const std::string dump = DumpText(mode, data, data ? length : 0);
    if (IsFileLog()) return eWrite(severity, 1, id, dump) == GT_SUCCESS ? GT_SUCCESS : GT_FAILURE;
    return eConstructVaList(severity, id, raw, dump) == GT_SUCCESS ? GT_SUCCESS : GT_FAILURE;
}

GT_RETVAL JwLog::eLoadMap(const char* path) {
    map_.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return GT_FAILURE;
    std::string line;
    while (map_.size() < 40 && std::getline(in, line)) {
        std::string kept;
        for (char c : std::string_view(line).substr(0, 255))
            if (!std::strchr(" \f\n\r\t\v", c)) kept += c;
        if (auto hash = kept.find('#'); hash != std::string::npos) kept.erase(hash);
        if (kept.size() >= 2 && kept.size() <= 6 && IsUpperHex(kept[0]) && IsUpperHex(kept[1]))
            map_.push_back(kept);
    }
    std::stable_sort(map_.begin(), map_.end(), [](const std::string& a, const std::string& b) {
        return a.compare(0, 2, b, 0, 2) < 0;
    });
    return GT_SUCCESS;
}

bool JwLog::bMapped(std::uint8_t byte, std::string& name) const {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", byte);
    auto found = std::lower_bound(map_.begin(), map_.end(), std::string_view(hex, 2),
                                  [](const std::string& entry, std::string_view key) {
                                      return std::string_view(entry).substr(0, 2) < key;
                                  });
    if (found == map_.end() || found->compare(0, 2, hex) != 0) return false;
    name = found->substr(2, 4);
    return true;
}

GT_RETVAL JwLog::eClearLogFile() {
    const int fd = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return GT_FAILURE;
    ::close(fd);
    return GT_SUCCESS;
}

GT_RETVAL JwLog::eBarf(const char* file, int line, int id, std::string_view text) {
    return eWrite(kError, 3, id, file ? file : "", std::to_string(line), text);
}

void JwLog::vJwBarf(const char* file, int line, std::string_view text) {
    static const eventlog::MessageTable kNoTexts;
    eventlog::EventSource source("Vostrane JWBARF", kNoTexts);
    char buffer[1000];
    const std::string kept(text.substr(0, 900));
    std::snprintf(buffer, sizeof buffer, "BARF in %s at %d [%s]", file ? file : "", line,
                  kept.c_str());
    const std::string one[] = {buffer};
    source.ReportEvent(0, 0, 1, one);
}

void vJwGetLastError(const char* operation, char* buffer, int) {
    if (!buffer) return;
    std::uint32_t error = win32::last_error();
    if (error == 0) error = static_cast<std::uint32_t>(errno);
    char text[256] = {};
    const char* said = strerror_r(static_cast<int>(error), text, sizeof text);
    std::memset(buffer, 0, 512);
    std::snprintf(buffer, 512, "%s() failed. GetLastError() == [%u] - [%s]",
                  operation ? operation : "", error, said ? said : text);
}
