#include "serial/port.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>

#include <functional>
#include <string>
#include <thread>

#include "serial/pty_pair.h"

namespace serial {
namespace {

// Everything that reached the port, waiting (with a safety limit) until `count` bytes are there.
std::string ReadExact(Port& port, std::size_t count) {
    std::string out;
    while (out.size() < count) {
        pollfd p{port.native_handle(), POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) break;
        char buffer[256];
        std::size_t got = 0;
        if (port.read(buffer, sizeof buffer, got) || got == 0) break;
        out.append(buffer, got);
    }
    return out;
}

TEST(LineSettingsText, ItemsInAnyOrderAndCase) {
    struct Case {
        const char* text;
        bool ok;
        LineSettings expected;
    } cases[] = {
        {"baud=2400 parity=E data=7 stop=1", true, {2400, 'E', 7, 1}},
        {"stop=2 DATA=8 Parity=n BAUD=1200", true, {1200, 'N', 8, 2}},
        {"baud=14400 parity=o", true, {14400, 'O', 8, 1}},  // speed checked when applied
        {"parity=m", true, {9600, 'M', 8, 1}},
        {"  parity=S  ", true, {9600, 'S', 8, 1}},
        {"", true, {9600, 'N', 8, 1}},
        {"baud=", false, {}},
        {"baud=0", false, {}},
        {"baud=24x0", false, {}},
        {"parity=Q", false, {}},
        {"parity=EE", false, {}},
        {"data=4", false, {}},
        {"data=9", false, {}},
        {"stop=3", false, {}},
        {"xon=on", false, {}},
        {"baud 2400", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LineSettings s;  // 9600 N 8 1
        ASSERT_EQ(c.ok, parse_line_settings(c.text, s));
        const LineSettings& want = c.ok ? c.expected : LineSettings{};
        EXPECT_EQ(want.baud, s.baud);
        EXPECT_EQ(want.parity, s.parity);
        EXPECT_EQ(want.data_bits, s.data_bits);
        EXPECT_EQ(want.stop_bits, s.stop_bits);
    }
}

TEST(LineSettingsText, ZeroByteInsideIsRefused) {
    const std::string text("baud=2400 parity=\0 data=7", 25);
    LineSettings s;
    EXPECT_FALSE(parse_line_settings(text, s));
    EXPECT_EQ(9600u, s.baud);
}

struct PortOnPty : ::testing::Test {
    PtyPair pair;
    Port port;

    void SetUp() override { ASSERT_FALSE(port.open(pair.device_path())); }
};

TEST_F(PortOnPty, TalksBothWays) {
    ASSERT_FALSE(port.set_line({2400, 'E', 7, 1}));
    std::size_t written = 0;
    ASSERT_FALSE(port.write("ATZ\r", 4, written));
    EXPECT_EQ(4u, written);
    EXPECT_EQ("ATZ\r", pair.read_exact(4));

    ASSERT_TRUE(pair.write(std::string("OK\r\n\0\xff", 6)));
    EXPECT_EQ(std::string("OK\r\n\0\xff", 6), ReadExact(port, 6));
}

TEST_F(PortOnPty, ReadReturnsAtOnceWithNothing) {
    char buffer[8];
    std::size_t got = 99;
    // Before the line is set the device is still in line mode; the read must not wait either.
    EXPECT_FALSE(port.read(buffer, sizeof buffer, got));
    EXPECT_EQ(0u, got);
    ASSERT_FALSE(port.set_line({9600, 'N', 8, 1}));
    ASSERT_FALSE(port.set_reads_immediate());
    got = 99;
    EXPECT_FALSE(port.read(buffer, sizeof buffer, got));
    EXPECT_EQ(0u, got);
}

TEST(LineSettingsTermios, RawLineWithTheSettings) {
    struct Case {
        LineSettings line;
        speed_t speed;
        tcflag_t cflags;  // of CSIZE, PARENB, PARODD, CMSPAR, CSTOPB
    } cases[] = {
        {{2400, 'E', 7, 1}, B2400, CS7 | PARENB},
        {{9600, 'N', 8, 1}, B9600, CS8},
        {{1200, 'O', 7, 2}, B1200, CS7 | PARENB | PARODD | CSTOPB},
        {{19200, 'M', 8, 1}, B19200, CS8 | PARENB | PARODD | CMSPAR},
        {{300, 'S', 5, 1}, B300, CS5 | PARENB | CMSPAR},
        {{115200, 'N', 6, 2}, B115200, CS6 | CSTOPB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.baud);
        termios t{};  // a line in line mode with echo and flow control, as a terminal starts
        t.c_iflag = ICRNL | IXON | IXOFF | ISTRIP;
        t.c_oflag = OPOST | ONLCR;
        t.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
        t.c_cflag = CS8 | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL;
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 5;
        ASSERT_FALSE(to_termios(c.line, t));
        EXPECT_EQ(c.speed, ::cfgetospeed(&t));
        EXPECT_EQ(c.speed, ::cfgetispeed(&t));
        EXPECT_EQ(c.cflags, t.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB));
        EXPECT_EQ(tcflag_t(CLOCAL | CREAD), t.c_cflag & (CLOCAL | CREAD | CRTSCTS));
        EXPECT_EQ(0u, t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
        EXPECT_EQ(0u, t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP));
        EXPECT_EQ(0u, t.c_oflag & OPOST);
        EXPECT_EQ(0, t.c_cc[VMIN]);
        EXPECT_EQ(0, t.c_cc[VTIME]);

        const LineSettings back = from_termios(t);
        EXPECT_EQ(c.line.baud, back.baud);
        EXPECT_EQ(c.line.parity, back.parity);
        EXPECT_EQ(c.line.data_bits, back.data_bits);
        EXPECT_EQ(c.line.stop_bits, back.stop_bits);
    }
}

TEST(LineSettingsTermios, RefusesWhatTheSystemCannotRun) {
    for (const LineSettings& bad : {LineSettings{14400, 'N', 8, 1}, LineSettings{1234, 'N', 8, 1},
                                    LineSettings{2400, 'X', 8, 1}, LineSettings{2400, 'e', 8, 1},
                                    LineSettings{2400, 'N', 9, 1}, LineSettings{2400, 'N', 8, 3}}) {
        termios t{};
        t.c_lflag = ICANON;
        EXPECT_EQ(std::errc::invalid_argument, to_termios(bad, t));
        EXPECT_EQ(tcflag_t(ICANON), t.c_lflag);  // unchanged
    }
}

TEST_F(PortOnPty, LineSettingsReachTheDevice) {
    ASSERT_FALSE(port.set_line({1200, 'O', 7, 2}));
    termios t{};
    ASSERT_EQ(0, ::tcgetattr(port.native_handle(), &t));
    EXPECT_EQ(speed_t(B1200), ::cfgetospeed(&t));
    EXPECT_EQ(0u, t.c_lflag & (ICANON | ECHO));
    LineSettings back;
    ASSERT_FALSE(port.get_line(back));
    EXPECT_EQ(1200u, back.baud);
    EXPECT_EQ(2, back.stop_bits);

    EXPECT_EQ(std::errc::invalid_argument, port.set_line({14400, 'N', 8, 1}));
    ASSERT_FALSE(port.get_line(back));
    EXPECT_EQ(1200u, back.baud);  // a refused setting leaves the line as it was
}

// A line used call after call: the same 7E1 at the same speed on every open. The pseudo-terminal
// keeps its 8 data bits without parity (it refuses them whole once the speed no longer changes);
// the open and the setting still succeed, the rest of the request is applied, and what it kept
// is told.
TEST(PortOnPtyAgain, SevenEvenOneAtTheSameSpeedOnEveryOpen) {
    PtyPair pair;
    const LineSettings asked{2400, 'E', 7, 2};
    for (int call = 1; call <= 3; ++call) {
        SCOPED_TRACE("open " + std::to_string(call));
        Port port;
        ASSERT_FALSE(port.open(pair.device_path()));
        ASSERT_FALSE(port.set_reads_immediate());
        for (int again = 0; again < 2; ++again) {  // and set again while open
            LineSettings applied;
            ASSERT_FALSE(port.set_line(asked, applied));
            EXPECT_EQ(2400u, applied.baud);
            EXPECT_EQ(2, applied.stop_bits);
            EXPECT_EQ('N', applied.parity);  // kept by the pseudo-terminal
            EXPECT_EQ(8, applied.data_bits);
            EXPECT_FALSE(port.set_line(asked));
        }
        termios t{};
        ASSERT_EQ(0, ::tcgetattr(port.native_handle(), &t));
        EXPECT_EQ(speed_t(B2400), ::cfgetospeed(&t));
        EXPECT_EQ(0u, t.c_lflag & (ICANON | ECHO));
        std::size_t written = 0;
        ASSERT_FALSE(port.write("AT\r", 3, written));
        EXPECT_EQ("AT\r", pair.read_exact(3));
        ASSERT_TRUE(pair.write("OK\r"));
        EXPECT_EQ("OK\r", ReadExact(port, 3));
    }
}

// What a pseudo-terminal cannot take never hides a setting that is wrong on any device.
TEST_F(PortOnPty, RefusedFramingStillRefusesAnUnknownSpeed) {
    ASSERT_FALSE(port.set_line({2400, 'E', 7, 1}));
    LineSettings applied{1, 'X', 5, 2};
    EXPECT_EQ(std::errc::invalid_argument, port.set_line({14400, 'E', 7, 1}, applied));
    EXPECT_EQ(1u, applied.baud);  // untouched by a failure
    LineSettings back;
    ASSERT_FALSE(port.get_line(back));
    EXPECT_EQ(2400u, back.baud);
    // 8 data bits without parity are the pseudo-terminal's own: asked for, they are all there is.
    ASSERT_FALSE(port.set_line({2400, 'N', 8, 1}, applied));
    EXPECT_EQ('N', applied.parity);
    EXPECT_EQ(8, applied.data_bits);
    EXPECT_EQ(1, applied.stop_bits);
}

TEST_F(PortOnPty, FlushInputDiscardsWhatArrived) {
    ASSERT_FALSE(port.set_line({9600, 'N', 8, 1}));
    ASSERT_TRUE(pair.write("stale"));
    ASSERT_FALSE(port.flush_input());
    ASSERT_TRUE(pair.write("new"));
    EXPECT_EQ("new", ReadExact(port, 3));
    ASSERT_FALSE(port.flush_output());
}

TEST_F(PortOnPty, WriteWaitsWhileTheQueueIsFull) {
    ASSERT_FALSE(port.set_line({9600, 'N', 8, 1}));
    std::string block(300000, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7);
    std::string received;
    std::thread reader([&] { received = pair.read_exact(block.size()); });
    std::size_t written = 0;
    const auto error = port.write(block.data(), block.size(), written);
    reader.join();
    EXPECT_FALSE(error);
    EXPECT_EQ(block.size(), written);
    EXPECT_TRUE(received == block);
}

TEST_F(PortOnPty, WriteSomeTakesWhatFitsAndReturns) {
    ASSERT_FALSE(port.set_line({9600, 'N', 8, 1}));
    std::string block(300000, 'x');
    std::size_t written = 0;
    ASSERT_FALSE(port.write_some(block.data(), block.size(), written));
    // The far end reads nothing: the queue fills and the call returns with part of the block.
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, block.size());
    // The terminal moves bytes on between its buffers in its own time, so a few more may fit
    // at first; a full queue then takes none.
    std::size_t more = 1;
    for (int i = 0; i < 100 && more != 0; ++i) {
        ASSERT_FALSE(port.write_some(block.data(), block.size(), more));
        written += more;
    }
    EXPECT_EQ(more, 0u);
    EXPECT_LT(written, block.size());
    std::size_t queued = 1;
    EXPECT_FALSE(port.output_queued(queued));
    EXPECT_EQ(queued, 0u);
    ASSERT_TRUE(pair.write("abc"));
    for (int i = 0; i < 1000 && queued < 3; ++i) {
        pollfd p{port.native_handle(), POLLIN, 0};
        ::poll(&p, 1, 10);
        ASSERT_FALSE(port.input_queued(queued));
    }
    EXPECT_EQ(queued, 3u);
}

TEST_F(PortOnPty, CarrierIsTheFarEndBeingOpen) {
    EXPECT_FALSE(port.has_modem_lines());
    EXPECT_FALSE(port.set_dtr(true));
    EXPECT_FALSE(port.set_rts(true));
    EXPECT_FALSE(port.set_dtr(false));
    EXPECT_TRUE(port.carrier());
    ModemStatus status;
    ASSERT_FALSE(port.modem_status(status));
    EXPECT_TRUE(status.dcd);
    EXPECT_FALSE(status.ring);

    pair.close_far();
    EXPECT_FALSE(port.carrier());
    ASSERT_FALSE(port.modem_status(status));
    EXPECT_FALSE(status.dcd);
    std::size_t written = 0;
    EXPECT_TRUE(port.write("x", 1, written));  // nobody is there
    EXPECT_FALSE(port.close());
}

TEST_F(PortOnPty, HeldExclusivelyUntilClosed) {
    Port second;
    EXPECT_EQ(std::errc::device_or_resource_busy, second.open(pair.device_path()));
    EXPECT_FALSE(second.is_open());
    EXPECT_TRUE(pair.near_open());

    ASSERT_FALSE(port.close());
    EXPECT_FALSE(port.is_open());
    EXPECT_EQ(-1, port.native_handle());
    EXPECT_FALSE(pair.near_open());

    ASSERT_FALSE(second.open(pair.device_path()));
    EXPECT_TRUE(pair.near_open());
}

TEST(PtyPairFarEnd, NearEndOpenOnlyWhileHeld) {
    PtyPair pair;
    EXPECT_FALSE(pair.near_open());
    {
        Port port;
        ASSERT_FALSE(port.open(pair.device_path()));
        EXPECT_TRUE(pair.near_open());
    }
    EXPECT_FALSE(pair.near_open());
    pair.close_far();
    EXPECT_FALSE(pair.near_open());
    EXPECT_FALSE(pair.write("x"));
}

TEST(Port, OpensOnlyExistingTerminals) {
    Port port;
    EXPECT_EQ(std::errc::no_such_file_or_directory, port.open("/nonexistent/ttyS9"));
    EXPECT_EQ(std::errc::no_such_file_or_directory, port.open(""));
    EXPECT_EQ(std::errc::inappropriate_io_control_operation, port.open("/dev/null"));
    EXPECT_FALSE(port.is_open());
}

TEST(Port, ClosedPortRefusesEverything) {
    Port port;
    char buffer[4];
    std::size_t count = 7;
    LineSettings line;
    ModemStatus status;
    const std::function<std::error_code()> operations[] = {
        [&] { return port.close(); },
        [&] { return port.read(buffer, 4, count); },
        [&] { return port.write(buffer, 4, count); },
        [&] { return port.write_some(buffer, 4, count); },
        [&] { return port.input_queued(count); },
        [&] { return port.output_queued(count); },
        [&] { return port.set_line(line); },
        [&] { return port.get_line(line); },
        [&] { return port.set_reads_immediate(); },
        [&] { return port.set_buffer_sizes(4096, 4096); },
        [&] { return port.flush_input(); },
        [&] { return port.flush_output(); },
        [&] { return port.set_dtr(true); },
        [&] { return port.set_rts(false); },
        [&] { return port.modem_status(status); },
    };
    for (const auto& operation : operations) {
        EXPECT_EQ(std::errc::bad_file_descriptor, operation());
    }
    EXPECT_EQ(0u, count);
    EXPECT_FALSE(port.carrier());
}

}  // namespace
}  // namespace serial
