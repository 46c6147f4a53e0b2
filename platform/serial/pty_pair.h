#pragma once
// A pseudo-terminal pair seen from its far end: the near end (device_path()) is what a Port opens
// as if it were a COM port; tests and simulated devices talk through the far end. The waits take
// a limit only as a safety net, so that a fault fails a test instead of hanging it.
#include <cstddef>
#include <string>
#include <string_view>

namespace serial {

class PtyPair {
  public:
    // Throws std::system_error when the system has no pseudo-terminal left.
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // The path of the near end, e.g. /dev/pts/3.
    const std::string& device_path() const { return path_; }
    bool far_open() const { return fd_ >= 0; }
    // The far end's descriptor (non-blocking), -1 after close_far: for a loop that polls it.
    int far_fd() const { return fd_; }

    // Writes every byte to the far end; false after close_far or a failure.
    bool write(std::string_view bytes);
    // What has arrived at the far end, without waiting.
    std::string read_available();
    // Waits until `count` bytes have arrived (or the limit passes) and returns what came.
    std::string read_exact(std::size_t count, int limit_ms = 10000);
    // True while the near end is held open by someone.
    bool near_open() const;
    // Closes the far end: the near end sees a hang-up (no carrier).
    void close_far();

  private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace serial
