#pragma once
// The keyboard card reader: a reader that types its track as keystrokes is told from a clerk by
// its start character and its pace. Characters go to FeedSwipeChar before their window; a
// completed track is then applied to a transaction.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace orlen {

// What the capture needs of the engine: the track format a start character begins (16 bytes:
// start character, end character, ...; null when none) and the tick count (1/60 s).
struct SwipeHooks {
    std::function<const std::uint8_t*(std::uint8_t)> findTrackFormat;
    std::function<std::uint32_t()> ticks;
};
void SetSwipeHooks(SwipeHooks hooks);

// The transaction a track is applied to.
class SwipeTarget {
  public:
    virtual ~SwipeTarget() = default;
    // The captured text: the start character through the end character.
    virtual void StoreTrack(const std::uint8_t* text, std::size_t length) = 0;
    virtual void ParseTrackData(const std::uint8_t* format) = 0;
};

class CSwipeCapture {
  public:
    static constexpr std::uint32_t kCharTimeout = 30, kCaptureTimeout = 1200,
                                   kTrailingWindow = 30;
    static constexpr std::size_t kMaxText = 255;

    explicit CSwipeCapture(const SwipeHooks& hooks) : hooks_(hooks) {}
    ~CSwipeCapture() { Clear(); }
    CSwipeCapture(const CSwipeCapture&) = delete;
    CSwipeCapture& operator=(const CSwipeCapture&) = delete;

    // 0 not part of a swipe, 1 taken, 2 completed a track.
    int Feed(std::uint8_t c);
    void Apply(SwipeTarget& target);
    bool UnderWay() const { return captureDeadline_ != 0; }

  private:
    void End();
    void Clear();
    std::uint32_t Now() const { return hooks_.ticks ? hooks_.ticks() : 0; }
    const std::uint8_t* Find(std::uint8_t c) const {
        return hooks_.findTrackFormat ? hooks_.findTrackFormat(c) : nullptr;
    }

    const SwipeHooks& hooks_;
    std::uint32_t captureDeadline_ = 0, charDeadline_ = 0, trailingDeadline_ = 0;
    std::int16_t trailingCount_ = 0;
    std::array<std::uint8_t, 16> format_{};
    std::array<std::uint8_t, kMaxText> text_{};
    std::size_t length_ = 0;
};

// The program's capture, made on the first character that starts a track.
int FeedSwipeChar(std::uint8_t c);
// Applies the captured track to the target, or to makeNew()'s when there is none, and ends the
// capture; without a capture the target is returned unchanged.
SwipeTarget* ApplySwipe(SwipeTarget* target, const std::function<SwipeTarget*()>& makeNew);
// Tests: forgets the program's capture.
void ResetSwipeCapture();

}  // namespace orlen
