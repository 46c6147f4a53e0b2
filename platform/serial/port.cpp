#include "serial/port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace serial {
namespace {

std::error_code errno_code(int e) { return {e, std::generic_category()}; }
std::error_code last_errno() { return errno_code(errno); }

struct Speed {
    std::uint32_t baud;
    speed_t code;
};
constexpr Speed kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

bool speed_code(std::uint32_t baud, speed_t& code) {
    for (const auto& s : kSpeeds) {
        if (s.baud == baud) {
            code = s.code;
            return true;
        }
    }
    return false;
}

std::uint32_t speed_baud(speed_t code) {
    for (const auto& s : kSpeeds) {
        if (s.code == code) return s.baud;
    }
    return 0;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool equal_no_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

bool parse_number(std::string_view text, std::uint32_t& value) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool parse_line_settings(std::string_view text, LineSettings& settings) {
    LineSettings result = settings;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
        std::string_view item = text.substr(i, end - i);
        i = end;
        const auto equals = item.find('=');
        if (equals == std::string_view::npos) return false;
        std::string_view name = item.substr(0, equals);
        std::string_view value = item.substr(equals + 1);
        std::uint32_t number = 0;
        if (equal_no_case(name, "baud")) {
            if (!parse_number(value, number) || number == 0) return false;
            result.baud = number;
        } else if (equal_no_case(name, "parity")) {
            if (value.size() != 1) return false;
            const char letter = upper(value[0]);
            if (std::string_view("NEOMS").find(letter) == std::string_view::npos) return false;
            result.parity = letter;
        } else if (equal_no_case(name, "data")) {
            if (!parse_number(value, number) || number < 5 || number > 8) return false;
            result.data_bits = static_cast<int>(number);
        } else if (equal_no_case(name, "stop")) {
            if (!parse_number(value, number) || number < 1 || number > 2) return false;
            result.stop_bits = static_cast<int>(number);
        } else {
            return false;
        }
    }
    settings = result;
    return true;
}

std::error_code to_termios(const LineSettings& settings, termios& out) {
    speed_t speed;
    if (!speed_code(settings.baud, speed)) return errno_code(EINVAL);
    tcflag_t size;
    switch (settings.data_bits) {
        case 5:
            size = CS5;
            break;
        case 6:
            size = CS6;
            break;
        case 7:
            size = CS7;
            break;
        case 8:
            size = CS8;
            break;
        default:
            return errno_code(EINVAL);
    }
    if (settings.stop_bits != 1 && settings.stop_bits != 2) return errno_code(EINVAL);
    tcflag_t parity;
    switch (settings.parity) {
        case 'N':
            parity = 0;
            break;
        case 'E':
            parity = PARENB;
            break;
        case 'O':
            parity = PARENB | PARODD;
            break;
        case 'M':
            parity = PARENB | CMSPAR | PARODD;
            break;
        case 'S':
            parity = PARENB | CMSPAR;
            break;
        default:
            return errno_code(EINVAL);
    }
    termios t = out;
    ::cfmakeraw(&t);
    t.c_iflag &= ~(IXOFF | IXANY | INPCK);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= size | parity | CLOCAL | CREAD;
    if (settings.stop_bits == 2) t.c_cflag |= CSTOPB;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0) return last_errno();
    out = t;
    return {};
}

LineSettings from_termios(const termios& t) {
    LineSettings s;
    s.baud = speed_baud(::cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
        case CS5:
            s.data_bits = 5;
            break;
        case CS6:
            s.data_bits = 6;
            break;
        case CS7:
            s.data_bits = 7;
            break;
        default:
            s.data_bits = 8;
            break;
    }
    s.stop_bits = (t.c_cflag & CSTOPB) ? 2 : 1;
    if (!(t.c_cflag & PARENB)) {
        s.parity = 'N';
    } else if (t.c_cflag & CMSPAR) {
        s.parity = (t.c_cflag & PARODD) ? 'M' : 'S';
    } else {
        s.parity = (t.c_cflag & PARODD) ? 'O' : 'E';
    }
    return s;
}

Port::~Port() {
    if (is_open()) close();
}

std::error_code Port::open(const std::string& device_path) {
    if (is_open()) close();
    int fd;
    do {
        fd = ::open(device_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return last_errno();
    if (!::isatty(fd)) {
        ::close(fd);
        return errno_code(ENOTTY);
    }
    // The lock keeps out every other holder, also one that may ignore TIOCEXCL (root).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return errno_code(e);
    }
    ::ioctl(fd, TIOCEXCL);
    int lines = 0;
    modem_lines_ = ::ioctl(fd, TIOCMGET, &lines) == 0 || (errno != ENOTTY && errno != EINVAL);
    fd_ = fd;
    path_ = device_path;
    return {};
}

std::error_code Port::close() {
    if (!is_open()) return errno_code(EBADF);
    const int fd = fd_;
    fd_ = -1;
    path_.clear();
    ::ioctl(fd, TIOCNXCL);  // the flag would outlive us on a pseudo-terminal
    // Linux releases the descriptor even when close is interrupted.
    if (::close(fd) != 0 && errno != EINTR) return last_errno();
    return {};
}

std::error_code Port::set_buffer_sizes(std::size_t, std::size_t) {
    return is_open() ? std::error_code() : errno_code(EBADF);
}

std::error_code Port::set_reads_immediate() {
    if (!is_open()) return errno_code(EBADF);
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) return last_errno();
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::tcsetattr(fd_, TCSANOW, &t) != 0) return last_errno();
    // Canonical input ignores VMIN and VTIME; the descriptor is non-blocking for that case.
    return {};
}

std::error_code Port::get_line(LineSettings& settings) const {
    if (!is_open()) return errno_code(EBADF);
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) return last_errno();
    settings = from_termios(t);
    return {};
}

std::error_code Port::set_line(const LineSettings& settings, LineSettings& applied) {
    if (!is_open()) return errno_code(EBADF);
    termios current{};
    if (::tcgetattr(fd_, &current) != 0) return last_errno();
    termios wanted = current;
    if (auto e = to_termios(settings, wanted)) return e;
    if (::tcsetattr(fd_, TCSANOW, &wanted) != 0) {
        const int e = errno;
        // A pseudo-terminal takes no character size or parity of its own; once the speed is
        // what it already runs, asking for them is refused whole. What it can take still goes.
        const bool framing = settings.data_bits != 8 || settings.parity != 'N';
        if (e != EINVAL || modem_lines_ || !framing) return errno_code(e);
        LineSettings takeable = settings;
        takeable.data_bits = 8;
        takeable.parity = 'N';
        wanted = current;
        if (auto refused = to_termios(takeable, wanted)) return refused;
        if (::tcsetattr(fd_, TCSANOW, &wanted) != 0) return last_errno();
    }
    termios now{};
    if (::tcgetattr(fd_, &now) != 0) return last_errno();
    applied = from_termios(now);
    return {};
}

std::error_code Port::set_line(const LineSettings& settings) {
    LineSettings applied;
    return set_line(settings, applied);
}

std::error_code Port::read(void* buffer, std::size_t count, std::size_t& got) {
    got = 0;
    if (!is_open()) return errno_code(EBADF);
    if (count == 0) return {};
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, count);
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return {};
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return {};
        return last_errno();
    }
}

std::error_code Port::write(const void* buffer, std::size_t count, std::size_t& written) {
    written = 0;
    if (!is_open()) return errno_code(EBADF);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    while (written < count) {
        const ssize_t n = ::write(fd_, bytes + written, count - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return last_errno();
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, -1) < 0) {
            if (errno == EINTR) continue;
            return last_errno();
        }
        if (!(p.revents & POLLOUT) && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            return errno_code(EIO);
        }
    }
    return {};
}

std::error_code Port::write_some(const void* buffer, std::size_t count, std::size_t& written) {
    written = 0;
    if (!is_open()) return errno_code(EBADF);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    while (written < count) {
        const ssize_t n = ::write(fd_, bytes + written, count - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return last_errno();
        break;
    }
    return {};
}

std::error_code Port::input_queued(std::size_t& count) const {
    count = 0;
    if (!is_open()) return errno_code(EBADF);
    int n = 0;
    if (::ioctl(fd_, TIOCINQ, &n) != 0) return last_errno();
    count = static_cast<std::size_t>(n);
    return {};
}

std::error_code Port::output_queued(std::size_t& count) const {
    count = 0;
    if (!is_open()) return errno_code(EBADF);
    int n = 0;
    if (::ioctl(fd_, TIOCOUTQ, &n) != 0) return last_errno();
    count = static_cast<std::size_t>(n);
    return {};
}

std::error_code Port::flush_input() {
    if (!is_open()) return errno_code(EBADF);
    return ::tcflush(fd_, TCIFLUSH) == 0 ? std::error_code() : last_errno();
}

std::error_code Port::flush_output() {
    if (!is_open()) return errno_code(EBADF);
    return ::tcflush(fd_, TCOFLUSH) == 0 ? std::error_code() : last_errno();
}

std::error_code Port::set_modem_line(int line, bool on) {
    if (!is_open()) return errno_code(EBADF);
    if (!modem_lines_) return {};
    return ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &line) == 0 ? std::error_code() : last_errno();
}

std::error_code Port::set_dtr(bool on) { return set_modem_line(TIOCM_DTR, on); }
std::error_code Port::set_rts(bool on) { return set_modem_line(TIOCM_RTS, on); }

std::error_code Port::modem_status(ModemStatus& status) const {
    if (!is_open()) return errno_code(EBADF);
    ModemStatus s;
    if (modem_lines_) {
        int lines = 0;
        if (::ioctl(fd_, TIOCMGET, &lines) != 0) return last_errno();
        s.cts = lines & TIOCM_CTS;
        s.dsr = lines & TIOCM_DSR;
        s.ring = lines & TIOCM_RI;
        s.dcd = lines & TIOCM_CAR;
    } else {
        // A pseudo-terminal hangs up when its far end closes; while that end is open the
        // "modem" answers as connected.
        pollfd p{fd_, 0, 0};
        int r;
        do {
            r = ::poll(&p, 1, 0);
        } while (r < 0 && errno == EINTR);
        if (r < 0) return last_errno();
        const bool far_end_open = !(p.revents & (POLLHUP | POLLERR | POLLNVAL));
        s.cts = s.dsr = s.dcd = far_end_open;
    }
    status = s;
    return {};
}

bool Port::carrier() const {
    ModemStatus s;
    return !modem_status(s) && s.dcd;
}

}  // namespace serial
