#include "base/hub_log.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "base/engine_state.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "host.h"

namespace orlen {

namespace {

constexpr int kHubTexts = 1001, kHubLogNameText = 9;

struct HubLogState {
    HubLogState() = default;
    HubLogState(const HubLogState&) = delete;
    HubLogState& operator=(const HubLogState&) = delete;
    ~HubLogState() {
        // The engine state is going: its list of open files with it.
        if (handle >= 0) ::close(handle);
    }
    // The hub's worker threads log too.
    std::recursive_mutex lock;
    int handle = -1;
    std::string folder;
    int year = 0, yearDay = 0;
};

HubLogState& State() { return E().Module<HubLogState>(); }

}  // namespace

void CHubLog::FileName(std::uint32_t time, Byte* out) {
    LoadIndexedString(out, kHubTexts, kHubLogNameText);
    Byte date[64];
    FormatDatePStr(time, 1, date);
    for (int i = 1; i <= date[0]; ++i)
        if (date[i] == '/') date[i] = '.';
    PStrAppend(out, date);
}

int CHubLog::Open(const char* folder) {
    HubLogState& s = State();
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    Close();
    std::uint32_t now = TimeNow();
    Byte name[256];
    FileName(now, name);
    int result = FmExists(name, folder) ? 0 : FmCreate(name, folder);
    if (result == 0 || result == kFmExists) result = FmOpen(name, folder, &s.handle);
    if (result != 0) {
        s.handle = -1;
        return result;
    }
    s.folder = folder ? folder : "";
    std::tm fields{};
    LocalTimeCopy(now, &fields);
    s.year = fields.tm_year;
    s.yearDay = fields.tm_yday;
    return 0;
}

void CHubLog::Close() {
    HubLogState& s = State();
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    if (s.handle >= 0) FmClose(s.handle);
    s.handle = -1;
}

bool CHubLog::IsOpen() {
    HubLogState& s = State();
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    return s.handle >= 0;
}

void CHubLog::CheckDayChange() {
    HubLogState& s = State();
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    if (s.handle < 0) return;
    std::tm fields{};
    LocalTimeCopy(TimeNow(), &fields);
    if (fields.tm_year == s.year && fields.tm_yday == s.yearDay) return;
    std::string folder = s.folder;
    Open(folder.c_str());
}

void CHubLog::Write(const Byte* text) {
    std::tm now{};
    LocalTimeCopy(TimeNow(), &now);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02i/%02i %02i:%02i:%02i ", now.tm_mon + 1, now.tm_mday,
                  now.tm_hour, now.tm_min, now.tm_sec);
    Byte line[256];
    CStrToPStr(stamp, line);
    PStrAppend(line, text);
    {
        HubLogState& s = State();
        std::lock_guard<std::recursive_mutex> hold(s.lock);
        if (s.handle >= 0) {
            std::string bytes(reinterpret_cast<const char*>(line + 1), line[0]);
            bytes += "\r\n";
            auto count = static_cast<std::int32_t>(bytes.size());
            std::int32_t end = -1;
            int result = FmGetEOF(s.handle, &end);
            if (result == 0) result = FmSetPos(s.handle, kFmFromEnd, 0);
            if (result == 0) result = FmWrite(s.handle, &count, bytes.data());
            if (result != 0) {
                // A full disk keeps no part of the line, and the line is not lost: it goes to
                // standard error (which a service's journal keeps) with the reason.
                if (end >= 0) FmSetEOF(s.handle, end);
                const std::string reason =
                    result > 0 ? std::strerror(result) : "File error " + std::to_string(result);
                std::fprintf(stderr, "hub log (%s): %s", reason.c_str(), bytes.c_str());
            }
        }
    }
    GetHost().AppendLogLine(line);
}

std::string CHubLog::ReadRecent(std::size_t limit) {
    std::string folder;
    {
        HubLogState& s = State();
        std::lock_guard<std::recursive_mutex> hold(s.lock);
        folder = s.folder;
    }
    if (folder.empty()) return {};
    std::string text;
    const std::uint32_t now = TimeNow();
    for (int day = 0; day < 31 && text.size() < limit; ++day) {
        Byte name[256];
        FileName(now - std::uint32_t(day) * 86400u, name);
        std::FILE* file = std::fopen(MakeFilePath(folder.c_str(), name).c_str(), "rb");
        if (file == nullptr) continue;
        std::string bytes;
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, n);
        std::fclose(file);
        std::string lines;
        for (char c : bytes)
            if (c != '\r') lines += c;
        text.insert(0, lines);
    }
    if (text.size() > limit) text.erase(0, text.size() - limit);
    return text;
}

void CHubLog::Write(const std::string& text) {
    Byte line[256];
    CStrToPStr(text.c_str(), line);
    Write(line);
}

void HubLogString(int n) {
    Byte text[256];
    LoadIndexedString(text, kHubTexts, n);
    CHubLog::Write(text);
}

}  // namespace orlen
