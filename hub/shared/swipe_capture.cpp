#include "shared/swipe_capture.h"

#include <cstring>
#include <memory>

#include "shared/utilities.h"

namespace orlen {

namespace {

SwipeHooks& Hooks() {
    static SwipeHooks hooks;
    return hooks;
}

std::unique_ptr<CSwipeCapture>& Capture() {
    static std::unique_ptr<CSwipeCapture> capture;
    return capture;
}

// Deadline before now, on a counter that wraps.
bool Passed(std::uint32_t deadline, std::uint32_t now) {
    return std::int32_t(now - deadline) > 0;
}

}  // namespace

void SetSwipeHooks(SwipeHooks hooks) { Hooks() = std::move(hooks); }

void CSwipeCapture::Clear() {
    // The track holds the card number: it outlives no capture.
    volatile std::uint8_t* p = text_.data();
    for (std::size_t i = 0; i < text_.size(); ++i) p[i] = 0;
    length_ = 0;
}

void CSwipeCapture::End() {
    captureDeadline_ = 0;
    Clear();
    RestoreCursor();
}

int CSwipeCapture::Feed(std::uint8_t c) {
    const std::uint32_t now = Now();
    if (captureDeadline_ != 0) {
        if (Passed(charDeadline_, now) || Passed(captureDeadline_, now)) {
            End();
            return 0;
        }
        // A track never runs this long: a stuck or chattering reader, not a card.
        if (length_ >= kMaxText || (length_ + 1 == kMaxText && c != format_[1])) {
            End();
            return 0;
        }
        text_[length_++] = c >= 'a' && c <= 'z' ? std::uint8_t(c - 'a' + 'A') : c;
        charDeadline_ = now + kCharTimeout;
        if (c == format_[1]) {
            trailingDeadline_ = now + kTrailingWindow;
            trailingCount_ = 2;
            return 2;
        }
        return 1;
    }
    const std::uint8_t* format = Find(c);
    if (trailingDeadline_ != 0) {
        if (!format) {
            const std::int16_t before = trailingCount_--;
            if (before != 0 && Passed(now, trailingDeadline_)) return 1;
        }
        trailingDeadline_ = 0;
    }
    if (!format) return 0;
    std::memcpy(format_.data(), format, format_.size());
    Clear();
    text_[length_++] = c;
    captureDeadline_ = now + kCaptureTimeout;
    charDeadline_ = now + kCharTimeout;
    ShowBusyCursor();
    return 1;
}

void CSwipeCapture::Apply(SwipeTarget& target) {
    if (length_ != 0) {
        target.StoreTrack(text_.data(), length_);
        target.ParseTrackData(format_.data());
    }
    End();
}

int FeedSwipeChar(std::uint8_t c) {
    std::unique_ptr<CSwipeCapture>& capture = Capture();
    if (!capture) {
        if (!Hooks().findTrackFormat || !Hooks().findTrackFormat(c)) return 0;
        capture = std::make_unique<CSwipeCapture>(Hooks());
    }
    return capture->Feed(c);
}

SwipeTarget* ApplySwipe(SwipeTarget* target, const std::function<SwipeTarget*()>& makeNew) {
    std::unique_ptr<CSwipeCapture>& capture = Capture();
    if (!capture) return target;
    if (!target && makeNew) target = makeNew();
    if (target) capture->Apply(*target);
    return target;
}

void ResetSwipeCapture() { Capture().reset(); }

}  // namespace orlen
