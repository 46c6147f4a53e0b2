#pragma once
// The hub status panel without a toolkit: the status and activity texts, the counters with their
// labels, and the hub log text the window shows. The window copies these into its controls after
// every call.
#include <cstddef>
#include <string>

namespace orlen {

class CHubStatusPanel {
  public:
    static constexpr int kIdd = 300, kIdStatus = 1002, kIdActivity = 1023, kIdCounters = 1003,
                         kIdLabels = 1049, kIdOpenCounts = 1026, kIdLog = 1004, kIdReset = 1050;
    // Past kTrimAbove characters the log's oldest text goes, so that kKeep remain.
    static constexpr std::size_t kTrimAbove = 28000, kKeep = 24000, kRecent = 31999;

    // The window is there: the recent hub log, the caret at its end, then Refresh(0).
    void Open();
    // The window has gone: later calls find none.
    void Close() { open_ = false; }
    bool IsOpen() const { return open_; }

    // Kinds 0 and 1: status and counters; kind 2 also the current activity text.
    void Refresh(int kind);
    // One line at the end; the selection is kept across a trim.
    void AppendLogText(const std::string& line);
    void OnResetStatistics();

    std::string statusText, activityText = "Idle", counters, labels, openCounts;
    std::string log;
    std::size_t selectionStart = 0, selectionEnd = 0;
    int lastStatus = -1;

  private:
    bool open_ = false;
};

}  // namespace orlen
