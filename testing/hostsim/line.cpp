#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "hostsim/control.h"
#include "hostsim/runner.h"

namespace zov::hostsim::detail {

Shared::Shared()
    : stop_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      wake_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Shared::~Shared() {
    if (stop_fd >= 0) close(stop_fd);
    if (wake_fd >= 0) close(wake_fd);
}

Line::Line(int master_fd, Shared& shared) : master_(master_fd), shared_(shared) {
    char name[128];
    struct stat s {};
    if (ptsname_r(master_fd, name, sizeof name) == 0 && stat(name, &s) == 0) {
        slave_path_ = name;
        slave_device_ = s.st_rdev;
    }
}

void Line::Event(std::string text) {
    std::lock_guard lock(shared_.mutex);
    shared_.log.AddEvent(std::move(text));
    shared_.changed.notify_all();
}

void Line::SetCarrier(bool on) {
    std::lock_guard lock(shared_.mutex);
    shared_.carrier = on;
}

std::uint64_t Line::IdleRequest() {
    std::lock_guard lock(shared_.mutex);
    return shared_.idle_request;
}

void Line::AckIdle(std::uint64_t request) {
    Deliver();
    std::lock_guard lock(shared_.mutex);
    if (request > shared_.idle_done) shared_.idle_done = request;
    shared_.changed.notify_all();
}

// Bytes written on the master reach the slave's input queue through a deferred flip as well,
// which a read or poll on the slave runs when that queue is empty and FIONREAD never runs. A
// descriptor of the slave polls it first, so that the count is true.
//
// The program under test holds the slave exclusively, which keeps out every opener but a
// privileged one. When it runs in this process its own descriptor is looked at, whoever we are;
// the path is opened only when none is here. Its descriptor is not duplicated: a copy would keep
// its lock after it closed the line, and its next open would find the line busy.
int Line::SlaveQueue() {
    if (slave_path_.empty()) return -1;
    const auto is_slave = [this](int fd) {
        struct stat s {};
        return fstat(fd, &s) == 0 && S_ISCHR(s.st_mode) && s.st_rdev == slave_device_;
    };
    // -1 unless `fd` was the slave before and after: any descriptor of it counts the same queue.
    const auto count = [&is_slave](int fd) {
        if (!is_slave(fd)) return -1;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 0);
        int waiting = 0;
        if (ioctl(fd, FIONREAD, &waiting) != 0 || !is_slave(fd)) return -1;
        return waiting;
    };
    if (looked_at_ >= 0) {
        if (const int n = count(looked_at_); n >= 0) return n;
        looked_at_ = -1;
    }
    if (DIR* dir = opendir("/proc/self/fd")) {
        int n = -1;
        while (const dirent* entry = readdir(dir)) {
            char* end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            if (end == entry->d_name || *end != '\0' || fd == dirfd(dir)) continue;
            if ((n = count(static_cast<int>(fd))) >= 0) {
                looked_at_ = static_cast<int>(fd);
                break;
            }
        }
        closedir(dir);
        if (n >= 0) return n;
    }
    const int fd = open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    const int n = count(fd);
    close(fd);
    return n;
}

// An idle answer promises that what was sent is there to be read, not still on its way. With
// bytes unread in the queue the later ones may stay on their way, but the program's read of the
// earlier ones brings them.
void Line::Deliver() {
    if (!undelivered_ || !open_) return;
    undelivered_ = SlaveQueue() > 0;
}

// A read on the master first moves whatever the slave has written into the master's input
// (the kernel's deferred flip), so "nothing to read" here means that every byte written before
// this call has been consumed. WaitIdle relies on that.
Line::Probe Line::ProbeOnce() {
    for (;;) {
        char buf[512];
        ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) {
            raw_.append(buf, static_cast<std::size_t>(n));
            if (shared_.real_time) {
                const std::uint32_t baud = SlaveBaud();
                const auto now = std::chrono::steady_clock::now();
                if (baud > 0) {
                    wire_free_ =
                        std::max(now, wire_free_) +
                        std::chrono::microseconds(static_cast<std::int64_t>(n) * 10'000'000 / baud);
                }
            }
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // nothing waiting
        } else {
            return Probe::kClosed;  // EIO: no slave descriptor is open
        }
        if (!open_) {
            open_ = true;
            Event("line opened");
        }
        return n > 0 ? Probe::kData : Probe::kEmpty;
    }
}

void Line::WaitFds(bool with_master, int timeout_ms) {
    pollfd fds[3] = {
        {shared_.stop_fd, POLLIN, 0}, {shared_.wake_fd, POLLIN, 0}, {master_, POLLIN, 0}};
    poll(fds, with_master ? 3 : 2, timeout_ms);
    if (fds[1].revents & POLLIN) {
        std::uint64_t v;
        [[maybe_unused]] ssize_t r = read(shared_.wake_fd, &v, sizeof v);
    }
}

Line::Fill Line::FillRaw() {
    for (;;) {
        if (shared_.stop) return Fill::kStop;
        std::uint64_t request = IdleRequest();
        Probe p = ProbeOnce();
        if (p == Probe::kData) return Fill::kData;
        if (p == Probe::kClosed && open_) {
            open_ = false;
            Event("line closed");
            return Fill::kClosed;
        }
        AckIdle(request);
        // While no slave is open the master reports a hang-up at once, so it is looked at again
        // after a short pause instead of being polled.
        if (p == Probe::kEmpty) {
            WaitFds(true, -1);
        } else {
            WaitFds(false, 2);
        }
    }
}

bool Line::WaitOpen() {
    for (;;) {
        if (shared_.stop) return false;
        std::uint64_t request = IdleRequest();
        Probe p = ProbeOnce();
        if (p != Probe::kClosed) return true;
        if (open_) {
            open_ = false;
            Event("line closed");
        }
        AckIdle(request);
        WaitFds(false, 2);
    }
}

bool Line::WaitProgramWait() { return WaitProgramAnew(false) == Wake::kWait; }

Line::Wake Line::WaitProgramWaitOrData() { return WaitProgramRead(true); }

bool Line::WaitProgramReadAndWait() { return WaitProgramRead(false) == Wake::kWait; }

// Only a wait that begins after this call counts: one already waiting may not have read yet. A
// program on the real clock says nothing of its waits: it listens once it has read everything
// and sent nothing for a host's turnaround.
Line::Wake Line::WaitProgramAnew(bool or_data) {
    constexpr auto kTurnaround = std::chrono::milliseconds(200);
    std::uint64_t seen = 0;
    auto quiet_since = std::chrono::steady_clock::now();
    for (bool first = true;; first = false) {
        if (shared_.stop) return Wake::kClosed;
        if (or_data && (ready_pos_ < ready_.size() || raw_pos_ < raw_.size())) return Wake::kData;
        const Probe p = ProbeOnce();
        if (p == Probe::kClosed) {
            if (open_) {
                open_ = false;
                Event("line closed");
            }
            return Wake::kClosed;
        }
        if (or_data && p == Probe::kData) return Wake::kData;
        const auto now = std::chrono::steady_clock::now();
        if (p == Probe::kData) quiet_since = now;
        if (first) {
            seen = IdleRequest();
            AckIdle(seen);
        } else if (IdleRequest() > seen) {
            return Wake::kWait;
        } else if (shared_.real_time && now - quiet_since >= kTurnaround && SlaveQueue() <= 0) {
            return Wake::kWait;
        }
        WaitFds(or_data, 2);
    }
}

// While what was sent waits unread, the program's waits are answered, so that it goes on to
// read; a wait it began before reading must not count as waiting anew.
Line::Wake Line::WaitProgramRead(bool or_data) {
    for (;;) {
        if (shared_.stop) return Wake::kClosed;
        if (or_data && (ready_pos_ < ready_.size() || raw_pos_ < raw_.size())) return Wake::kData;
        const std::uint64_t request = IdleRequest();
        const Probe p = ProbeOnce();
        if (p == Probe::kClosed) return WaitProgramAnew(or_data);
        if (or_data && p == Probe::kData) return Wake::kData;
        if (SlaveQueue() <= 0) return WaitProgramAnew(or_data);
        if (p == Probe::kEmpty) AckIdle(request);
        WaitFds(or_data, 2);
    }
}

LineEvent Line::Next(bool online) {
    for (;;) {
        if (ready_pos_ < ready_.size()) {
            char c = ready_[ready_pos_++];
            if (ready_pos_ == ready_.size()) {
                ready_.clear();
                ready_pos_ = 0;
            }
            return {LineEvent::Kind::kByte, c};
        }
        if (raw_pos_ < raw_.size()) {
            char c = raw_[raw_pos_++];
            if (raw_pos_ == raw_.size()) {
                raw_.clear();
                raw_pos_ = 0;
            }
            {
                std::lock_guard lock(shared_.mutex);
                shared_.log.AddReceived(c);
            }
            if (even_parity_) {
                auto u = static_cast<unsigned char>(c);
                if (std::popcount(u) % 2 != 0) Event("parity error " + Describe(std::string(1, c)));
                c = static_cast<char>(u & 0x7F);
            }
            if (!online) {
                if (plus_run_ > 0) {  // left online mode with a run open: it was data
                    ready_.append(static_cast<std::size_t>(plus_run_), '+');
                    plus_run_ = 0;
                    ready_ += c;
                    continue;
                }
                return {LineEvent::Kind::kByte, c};
            }
            if (c == '+') {
                if (++plus_run_ == 3) {
                    plus_run_ = 0;
                    return {LineEvent::Kind::kEscape};
                }
                continue;
            }
            if (plus_run_ > 0) {
                ready_.append(static_cast<std::size_t>(plus_run_), '+');
                plus_run_ = 0;
                ready_ += c;
                continue;
            }
            return {LineEvent::Kind::kByte, c};
        }
        switch (FillRaw()) {
            case Fill::kStop:
                return {LineEvent::Kind::kStop};
            case Fill::kClosed:
                plus_run_ = 0;
                return {LineEvent::Kind::kClosed};
            case Fill::kData:
                break;
        }
    }
}

// A modem's last words reach the caller before its carrier goes: what was sent is read first
// (for a while at most, should the program not read). The hang-up gives the slave the system's
// first settings (echo, line editing), under which the simulator's next words would come back to
// it, so the slave is made raw again at once, while nothing is on its way.
void Line::HangUpNearEnd() {
    for (int i = 0; i < 1000 && SlaveQueue() > 0; ++i) WaitFds(false, 2);
    auto open_slave = [this] {
        return slave_path_.empty()
                   ? -1
                   : open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    };
    int fd = open_slave();
    const bool done = fd >= 0 && ioctl(fd, TIOCVHANGUP) == 0;
    const int e = errno;
    if (fd >= 0) close(fd);
    if (done && (fd = open_slave()) >= 0) {
        termios t{};
        if (tcgetattr(fd, &t) == 0) {
            cfmakeraw(&t);
            t.c_cc[VMIN] = 1;
            t.c_cc[VTIME] = 0;
            tcsetattr(fd, TCSANOW, &t);
        }
        close(fd);
    }
    Event(done ? std::string("near end hung up")
               : std::string("near end not hung up: ") + std::strerror(e));
}

bool Line::MasterHungUp() {
    pollfd fd{master_, POLLIN, 0};
    return poll(&fd, 1, 0) > 0 && (fd.revents & POLLHUP);
}

std::uint32_t Line::SlaveBaud() {
    static constexpr std::pair<speed_t, std::uint32_t> kSpeeds[] = {
        {B300, 300},   {B600, 600},     {B1200, 1200},   {B2400, 2400},   {B4800, 4800},
        {B9600, 9600}, {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200},
    };
    // The master's settings are the slave's: no descriptor of the slave is needed.
    termios t{};
    if (tcgetattr(master_, &t) != 0) return 0;
    for (const auto& [code, baud] : kSpeeds)
        if (cfgetospeed(&t) == code) return baud;
    return 0;
}

void Line::Write(std::string_view text) {
    // In real time, what the program sent is all there before the answer goes.
    while (shared_.real_time && !shared_.stop) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              wire_free_ - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        pollfd stop{shared_.stop_fd, POLLIN, 0};
        poll(&stop, 1, static_cast<int>(left));
    }
    std::string wire(text);
    if (even_parity_) {
        for (char& c : wire) {
            auto low = static_cast<unsigned char>(c & 0x7F);
            c = static_cast<char>(std::popcount(low) % 2 ? low | 0x80 : low);
        }
    }
    std::string_view bytes = wire;
    {
        std::lock_guard lock(shared_.mutex);
        shared_.log.AddSent(bytes);
    }
    std::size_t off = 0;
    while (off < bytes.size()) {
        ssize_t w = write(master_, bytes.data() + off, bytes.size() - off);
        if (w > 0) {
            off += static_cast<std::size_t>(w);
            undelivered_ = true;
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno == EAGAIN) {
            // The program under test is not reading; keep waiting unless it has gone.
            if (shared_.stop) return;
            if (MasterHungUp()) {
                Event("write dropped: line closed");
                return;
            }
            pollfd fds[2] = {{shared_.stop_fd, POLLIN, 0}, {master_, POLLOUT, 0}};
            poll(fds, 2, 2);
            continue;
        }
        Event(std::string("write failed: ") + std::strerror(errno));
        return;
    }
}

}  // namespace zov::hostsim::detail
