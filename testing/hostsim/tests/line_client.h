#pragma once
// The near end of the line in the simulator's tests: what the program under test would do with
// the slave device, written out by hand. Reads wait with poll under a safety limit only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

#include "hostsim/frames.h"

namespace zov::hostsim::testing {

class LineClient {
  public:
    explicit LineClient(const std::string& path) : path_(path) { Open(); }
    ~LineClient() { Close(); }
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;

    bool Open() {
        Close();
        fd_ = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return false;
        termios t{};
        tcgetattr(fd_, &t);
        cfmakeraw(&t);
        tcsetattr(fd_, TCSANOW, &t);
        return true;
    }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        buffer_.clear();
    }
    bool ok() const { return fd_ >= 0; }
    // Whether the line has been hung up under this descriptor (as a lost carrier shows).
    bool HungUp() const {
        pollfd p{fd_, 0, 0};
        return poll(&p, 1, 0) > 0 && (p.revents & POLLHUP);
    }

    void Write(std::string_view bytes) {
        std::size_t off = 0;
        while (off < bytes.size()) {
            ssize_t w = write(fd_, bytes.data() + off, bytes.size() - off);
            if (w > 0) {
                off += static_cast<std::size_t>(w);
            } else {
                pollfd p{fd_, POLLOUT, 0};
                if (poll(&p, 1, kSafetyMs) <= 0) {
                    ADD_FAILURE() << "line not writable";
                    return;
                }
            }
        }
    }
    void Write(char c) { Write(std::string_view(&c, 1)); }

    // Everything up to and including `needle`; the rest stays for the next read.
    std::string ReadUntil(std::string_view needle) {
        std::size_t at;
        while ((at = buffer_.find(needle)) == std::string::npos) {
            if (!Fill()) return Take(buffer_.size());
        }
        return Take(at + needle.size());
    }
    std::string ReadCount(std::size_t n) {
        while (buffer_.size() < n) {
            if (!Fill()) return Take(buffer_.size());
        }
        return Take(n);
    }
    // What has arrived so far, without waiting. After Simulator::WaitIdle() that is all the
    // simulator has sent.
    std::string Drain() {
        char buf[4096];
        ssize_t n;
        while ((n = read(fd_, buf, sizeof buf)) > 0)
            buffer_.append(buf, static_cast<std::size_t>(n));
        return Take(buffer_.size());
    }

    // The bytes in the slave's input queue, unread; FIONREAD does not count what is still on its
    // way from the master.
    int Queued() const {
        int n = 0;
        return ioctl(fd_, FIONREAD, &n) == 0 ? n : -1;
    }

    // Feeds bytes from the line into a frame reader until it finishes.
    template <typename Reader>
    bool ReadInto(Reader& reader) {
        for (;;) {
            std::size_t used = reader.Feed(buffer_);
            buffer_.erase(0, used);
            if (reader.state() != ReadState::kNeedMore)
                return reader.state() == ReadState::kComplete;
            if (!Fill()) return false;
        }
    }
    StxFrame ReadFrame(StxFormat format = {}) {
        StxFrameReader reader(std::move(format));
        EXPECT_TRUE(ReadInto(reader));
        return reader.frame();
    }
    YmodemBlock ReadBlock() {
        YmodemBlockReader reader;
        EXPECT_TRUE(ReadInto(reader));
        return reader.block();
    }

  private:
    static constexpr int kSafetyMs = 10000;

    bool Fill() {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, kSafetyMs) <= 0 || !(p.revents & POLLIN)) {
            ADD_FAILURE() << "nothing more from the simulator; have \"" << buffer_ << "\"";
            return false;
        }
        char buf[4096];
        ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) return false;
        buffer_.append(buf, static_cast<std::size_t>(n));
        return true;
    }
    std::string Take(std::size_t n) {
        std::string out = buffer_.substr(0, n);
        buffer_.erase(0, n);
        return out;
    }

    std::string path_;
    int fd_ = -1;
    std::string buffer_;
};

}  // namespace zov::hostsim::testing
