#include "base/diag_log.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/engine_state.h"
#include "base/platform.h"

namespace orlen {

namespace {

constexpr std::int32_t kKeptBytes = 14000, kWrapBytes = 32000;
constexpr std::size_t kGatherLimit = 254, kPiece = 100, kShortestRun = 12, kKeptDigits = 4;
constexpr std::uint32_t kGatherTicks = 60;
constexpr int kLabels = 701;

struct DiagState {
    DiagState() = default;
    DiagState(const DiagState&) = delete;
    DiagState& operator=(const DiagState&) = delete;
    ~DiagState() {
        if (handle >= 0) FmClose(handle);
    }
    std::recursive_mutex lock;
    bool verbose = false;
    std::int32_t written = 0;
    int handle = -1;
    std::string folder;
    std::vector<Byte> gathered;
    int lastKind = -1;
    std::uint32_t openTime = 0;
    std::uint32_t gatherStart = 0;
};

DiagState& State() { return E().Module<DiagState>(); }

void Append(DiagState& s, const std::string& text) {
    auto count = static_cast<std::int32_t>(text.size());
    if (FmWrite(s.handle, &count, text.data()) == 0) s.written += count;
}

// One entry: a line a piece of at most 100 bytes, and for line data the hex digits below it.
void WriteEntry(DiagState& s, const Byte* data, std::size_t length, int kind, bool mask,
                std::uint32_t when) {
    std::vector<Byte> bytes(data, data + length);
    if (mask) std::memset(bytes.data(), '0', bytes.size());
    MaskDigitRuns(bytes.data(), bytes.size());
    Byte label[256];
    LoadIndexedString(label, kLabels, kind + 1);
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%6u ", static_cast<unsigned>(when - s.openTime));
    const std::string prefix =
        stamp + std::string(reinterpret_cast<const char*>(label + 1), label[0]);
    static const char kHex[] = "0123456789ABCDEF";
    for (std::size_t at = 0; at < bytes.size() || (at == 0 && bytes.empty()); at += kPiece) {
        const std::size_t n = bytes.size() - at < kPiece ? bytes.size() - at : kPiece;
        std::string text = prefix, high = prefix, low = prefix;
        for (std::size_t i = at; i < at + n; ++i) {
            const Byte b = bytes[i];
            text += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : ' ';
            high += kHex[b >> 4];
            low += kHex[b & 0x0F];
        }
        std::string lines = text + "\r\n";
        if (kind == kDiagSent || kind == kDiagReceived) lines += high + "\r\n" + low + "\r\n";
        Append(s, lines);
        if (bytes.empty()) break;
    }
}

void FlushGathered(DiagState& s) {
    if (s.gathered.empty()) return;
    WriteEntry(s, s.gathered.data(), s.gathered.size(), kDiagReceived, false, s.gatherStart);
    s.gathered.clear();
}

// Only the end of a long log is kept: the last bytes are written back into a new file.
int KeepEnd(DiagState& s, const Byte* name, const char* folder) {
    std::int32_t length = 0;
    FmGetEOF(s.handle, &length);
    if (length <= kKeptBytes) {
        s.written = length;
        return FmSetPos(s.handle, kFmFromEnd, 0);
    }
    std::vector<Byte> end(kKeptBytes);
    std::int32_t count = kKeptBytes;
    FmSetPos(s.handle, kFmFromStart, length - kKeptBytes);
    FmRead(s.handle, &count, end.data());
    FmClose(s.handle);
    s.handle = -1;
    FmDelete(name, folder);
    int result = FmCreate(name, folder);
    if (result == 0) result = FmOpen(name, folder, &s.handle);
    if (result != 0) return result;
    FmWrite(s.handle, &count, end.data());
    s.written = count;
    return 0;
}

}  // namespace

void MaskDigitRuns(Byte* data, std::size_t length) {
    std::size_t i = 0;
    while (i < length) {
        if (data[i] < '0' || data[i] > '9') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < length && data[end] >= '0' && data[end] <= '9') ++end;
        if (end - i >= kShortestRun) std::memset(data + i, '0', end - i - kKeptDigits);
        i = end;
    }
}

int CDiagLog::Open(const char* folder, const Byte* name) {
    DiagState& s = State();
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    if (s.handle >= 0) return 0;
    if (s.verbose) FmDelete(name, folder);
    int result = FmExists(name, folder) ? 0 : FmCreate(name, folder);
    if (result == 0 || result == kFmExists) result = FmOpen(name, folder, &s.handle);
    if (result != 0) {
        s.handle = -1;
        return result;
    }
    s.folder = folder != nullptr ? folder : "";
    s.gathered.clear();
    s.lastKind = -1;
    s.openTime = GetTicks();
    result = KeepEnd(s, name, folder);
    if (result != 0 && s.handle >= 0) {
        FmClose(s.handle);
        s.handle = -1;
    }
    return result;
}

void CDiagLog::Close() {
    DiagState& s = State();
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    if (s.handle < 0) return;
    FlushGathered(s);
    FmClose(s.handle);
    s.handle = -1;
}

bool CDiagLog::IsOpen() {
    DiagState& s = State();
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    return s.handle >= 0;
}

void CDiagLog::SetVerbose(bool verbose) {
    DiagState& s = State();
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    s.verbose = verbose;
}

bool CDiagLog::Verbose() {
    DiagState& s = State();
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    return s.verbose;
}

void CDiagLog::Write(const Byte* data, std::int32_t length, int kind, bool mask) {
    DiagState& s = State();
    std::lock_guard<std::recursive_mutex> hold(s.lock);
    if (s.handle < 0 || length < 0 || (kind == kDiagCommand && !s.verbose)) return;
    const auto n = static_cast<std::size_t>(length);
    const std::uint32_t now = GetTicks();
    if (!s.gathered.empty() && (now - s.gatherStart > kGatherTicks || kind != s.lastKind ||
                                s.gathered.size() + n > kGatherLimit))
        FlushGathered(s);
    s.lastKind = kind;
    if (kind == kDiagReceived && !mask && n <= kGatherLimit) {
        if (s.gathered.empty()) s.gatherStart = now;
        s.gathered.insert(s.gathered.end(), data, data + n);
        return;
    }
    WriteEntry(s, data, n, kind, mask, now);
    if (IsControlKeyDown()) FmFlush(s.handle);
    if (!s.verbose && s.written > kWrapBytes) {
        FmSetPos(s.handle, kFmFromStart, 0);
        s.written = 0;
    }
}

}  // namespace orlen
