#pragma once
// Card swipes typed by a keyboard-wedge reader: every key of the program passes the capture
// first; a start sentinel opens a capture, and keys fast enough that end in an end key make a
// track; anything slower is typed text and goes back into the edit it was meant for. Times come
// from the platform clock.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace station {

inline constexpr std::int64_t kSwipeWindowMs = 4000, kSwipeKeyGapMs = 1000, kSwipeTimerMs = 2000;
inline constexpr std::size_t kSwipeMinRecords = 21, kKeyRecordGrowth = 10;
inline constexpr std::uint32_t kVkReturn = 0x0D, kVkShift = 0x10, kKeyReleased = 0x80000000u;
inline constexpr int kSwipeTimerId = 1;
inline constexpr unsigned kHookNotInstalled = 11264, kDemoTrack1 = 11282, kDemoTrack2 = 11283;
inline constexpr const char* kDemoAccountFile = "DEMOACT.DEM";

// The edit that had the focus when a key came: its id (0: the focus was in no edit), its
// selection and the window holding it.
struct WedgeFocus {
    std::uint32_t controlId = 0;
    std::uint32_t selectionStart = 0, selectionEnd = 0;
    const void* parent = nullptr;
};

// A key as the UI layer's key filter sees it.
struct WedgeKey {
    std::uint32_t virtualKey = 0;
    std::uint32_t keyData = 1;    // repeat count in the low 16 bits, kKeyReleased on release
    std::uint32_t character = 0;  // what the key types with the keyboard's state, 0 for none
    WedgeFocus focus;
};

// One captured key.
struct KeyRecord {
    std::uint32_t virtualKey = 0, keyData = 0, character = 0, printable = 0;
    std::uint32_t controlId = 0, selectionStart = 0, selectionEnd = 0;
    const void* parent = nullptr;
};

class CWedgeCapture {
  public:
    // What the capture needs of the form.
    struct Host {
        std::function<void()> startTimer;
        // A complete swipe: its printable text; fresh when it began a new swipe.
        std::function<void(const std::string& text, bool fresh)> complete;
        // Typed text for one edit: replaces the selection it had when the keys came.
        std::function<void(const WedgeFocus& edit, const std::string& text)> replay;
    };

    // True when the key is taken; as a flush check, true when no capture is open any more.
    bool Filter(const WedgeKey& key, bool flushCheck, const Host& host);
    bool Capturing() const { return capturing_; }
    bool SwipeSeen() const { return swipeSeen_; }
    std::size_t RecordCount() const { return count_; }
    // Every record the capture has room for, used or not.
    const std::vector<KeyRecord>& Storage() const { return records_; }

    // The next line of the demo-card file, kept for the life of the process.
    int m_nDemoLine = 0;

  private:
    void Append(const WedgeKey& key);
    void Complete(const Host& host);
    void Replay(const Host& host);
    // Card tracks must not stay in memory once a capture ended.
    void ZeroRecords();

    std::vector<KeyRecord> records_;
    std::size_t count_ = 0;
    bool capturing_ = false, fresh_ = false, swipeSeen_ = false;
    // Far in the past at start: the first swipe is a fresh one.
    std::int64_t startMs_ = INT64_MIN / 2, lastKeyMs_ = INT64_MIN / 2;
};

// The capture of the process.
CWedgeCapture& WedgeCapture();
// A fresh capture (tests).
void ResetWedgeCapture();

// Tracks 1-3 of a card reader's raw data (characters outside 32-126 dropped, trimmed).
struct SwipeTracks {
    std::string track1, track2, track3;
};
SwipeTracks SplitSwipeData(const std::string& raw);

// Track text of a demo-card line ("...","...","track"): false when the line fails its checks.
bool ParseDemoLine(const std::string& line, std::string& tracks);

// The hook procedure: every key but Shift, with a non-negative code, goes to the active
// transaction form; nonzero when the key must not reach its window.
int KeyboardHookProc(int code, const WedgeKey& key);

// Installs the UI thread's key filter for the active form (install answers whether it could);
// message 11264 when there is no form or it could not be installed.
bool InstallKeyboardHook(const std::function<bool()>& install);

}  // namespace station
