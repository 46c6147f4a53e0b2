#include "form/card_swipe_input.h"

#include <string.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "shell/main_frame.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "win32/clock.h"
#include "win32/file_names.h"
#include "win32/timers.h"

namespace station {
namespace {

bool IsStartSentinel(std::uint32_t c) { return c == ';' || c == '%' || c == '!'; }
bool IsEndKey(const WedgeKey& key) { return key.character == '?' || key.virtualKey == kVkReturn; }
bool IsPrintable(std::uint32_t c) { return c >= 32 && c <= 126; }
bool Released(std::uint32_t keyData) { return (keyData & kKeyReleased) != 0; }

std::unique_ptr<CWedgeCapture>& CaptureSlot() {
    static std::unique_ptr<CWedgeCapture> capture = std::make_unique<CWedgeCapture>();
    return capture;
}

void Wipe(std::string& text) {
    if (!text.empty()) explicit_bzero(text.data(), text.size());
    text.clear();
}

}  // namespace

CWedgeCapture& WedgeCapture() { return *CaptureSlot(); }

void ResetWedgeCapture() { CaptureSlot() = std::make_unique<CWedgeCapture>(); }

void CWedgeCapture::Append(const WedgeKey& key) {
    if (count_ == records_.size()) records_.resize(records_.size() + kKeyRecordGrowth);
    KeyRecord& r = records_[count_++];
    r.virtualKey = key.virtualKey;
    r.keyData = key.keyData;
    r.character = key.character & 0xFF;
    r.printable = IsPrintable(key.character) ? 1 : 0;
    r.controlId = key.focus.controlId;
    r.selectionStart = key.focus.selectionStart;
    r.selectionEnd = key.focus.selectionEnd;
    r.parent = key.focus.controlId ? key.focus.parent : nullptr;
}

void CWedgeCapture::ZeroRecords() {
    if (!records_.empty()) explicit_bzero(records_.data(), records_.size() * sizeof(KeyRecord));
    count_ = 0;
}

bool CWedgeCapture::Filter(const WedgeKey& key, bool flushCheck, const Host& host) {
    const std::int64_t now = win32::clock::elapsed_ms();
    const bool late = now - startMs_ > kSwipeWindowMs || now - lastKeyMs_ > kSwipeKeyGapMs;
    if (flushCheck) {
        if (!capturing_) return true;
        if (!late) return false;
        Replay(host);
        return true;
    }
    if (!capturing_) {
        if (IsStartSentinel(key.character) && !Released(key.keyData)) {
            capturing_ = true;
            fresh_ = late;
            if (fresh_) startMs_ = now;
            lastKeyMs_ = now;
            if (host.startTimer) host.startTimer();
            ZeroRecords();
            Append(key);
            return true;
        }
        return swipeSeen_ && key.virtualKey == kVkReturn && now - startMs_ <= kSwipeWindowMs;
    }
    if (Released(key.keyData)) return true;
    Append(key);
    if (IsEndKey(key) && count_ >= kSwipeMinRecords)
        Complete(host);
    else if (late || IsEndKey(key))
        Replay(host);
    else
        lastKeyMs_ = now;
    return true;
}

void CWedgeCapture::Complete(const Host& host) {
    capturing_ = false;
    swipeSeen_ = true;
    lastKeyMs_ = win32::clock::elapsed_ms();
    std::string text;
    text.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i)
        if (records_[i].printable) text += static_cast<char>(records_[i].character);
    ZeroRecords();
    if (host.complete) host.complete(text, fresh_);
    Wipe(text);
}

void CWedgeCapture::Replay(const Host& host) {
    capturing_ = false;
    lastKeyMs_ = win32::clock::elapsed_ms();
    std::string typed;
    const KeyRecord* run = nullptr;
    auto flush = [&] {
        if (run && run->controlId && !typed.empty() && host.replay)
            host.replay({run->controlId, run->selectionStart, run->selectionEnd, run->parent},
                        typed);
        Wipe(typed);
    };
    for (std::size_t i = 0; i < count_; ++i) {
        const KeyRecord& r = records_[i];
        if (run && (r.controlId != run->controlId || r.parent != run->parent)) {
            flush();
            run = nullptr;
        }
        if (!run) run = &r;
        if (r.printable)
            typed.append(std::max<std::uint32_t>(1, r.keyData & 0xFFFF),
                         static_cast<char>(r.character));
    }
    flush();
    ZeroRecords();
}

SwipeTracks SplitSwipeData(const std::string& raw) {
    std::string text;
    for (char c : raw)
        if (IsPrintable(static_cast<unsigned char>(c))) text += c;
    text = Trimmed(text);
    SwipeTracks t;
    if (text.empty()) return t;
    const std::size_t npos = std::string::npos;
    const std::size_t a = text.find_first_of("%!");
    if (a == npos) {
        const std::size_t semi = text.find(';'), question = text.find('?');
        if (semi != npos && question != npos && question > semi)
            t.track2 = text.substr(semi, question - semi + 1);
        return t;
    }
    const std::size_t semi = text.find(';', a);
    if (text.find(';') == npos) {
        const std::size_t question = text.find('?');
        if (question != npos && question > a) t.track1 = text.substr(a, question - a + 1);
        return t;
    }
    if (semi == npos) return t;
    t.track1 = text.substr(a, semi - a);
    const std::string rest = text.substr(semi);
    const std::size_t next = rest.find_first_of("%!");
    t.track2 = rest.substr(0, next);
    if (next != npos) t.track3 = rest.substr(next);
    return t;
}

bool ParseDemoLine(const std::string& line, std::string& tracks) {
    std::size_t at = 0;
    for (int n = 0; n < 3; ++n) {
        if (at > line.size()) return false;
        const std::size_t comma = line.find(',', at);
        std::string field =
            line.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        at = comma == std::string::npos ? line.size() + 1 : comma + 1;
        if (field.size() < 2) return false;
        field = field.substr(1, field.size() - 2);
        if (field.find('"') != std::string::npos) return false;
        if (n == 2) tracks = field;
    }
    return true;
}

}  // namespace station
