#include "shared/serial_line.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>

#include <string>
#include <vector>

#include "hostsim/checks.h"
#include "serial/port_names.h"
#include "serial/pty_pair.h"
#include "win32/clock.h"

namespace orlen {
namespace {

struct Owner : SerialLineOwner {
    bool open = false;
    std::vector<std::string> calls;
    std::string received, sent;
    bool IsMarkedOpen() const override { return open; }
    void OpenConnection() override {
        open = true;
        calls.push_back("open");
    }
    void MarkClosed() override {
        open = false;
        calls.push_back("closed");
    }
    void LineWait(int ticks) override { calls.push_back("wait " + std::to_string(ticks)); }
    void ReportPortError(std::int32_t status) override {
        calls.push_back(status < 0 ? "port error"
                                   : "port error with status " + std::to_string(status));
    }
    void LogReceived(const std::uint8_t* data, int len) override {
        received.append(reinterpret_cast<const char*>(data), len);
    }
    void LogSent(const std::uint8_t* data, int len, bool mask) override {
        sent.append(mask ? std::string(len, '0')
                         : std::string(reinterpret_cast<const char*>(data), len));
    }
};

TEST(LineWord, FoldsIntoTheConfiguration) {
    struct Case {
        std::uint16_t word;
        int baud_index, data_bits, stop_bits, parity;
    };
    // From the default: index 2, 7 bits (0x0400), one stop (0x4000), even (0x3000).
    const Case cases[] = {
        {380, 1, 0x0400, 0x4000, 0},
        {94 | 0x3000, 2, 0x0400, 0x4000, 0x3000},
        {46 | 0x0C00 | 0x1000, 3, 0x0C00, 0x4000, 0x1000},
        {22 | 0xC000, 4, 0x0400, static_cast<std::int16_t>(0xC000), 0},
        {10 | 0x0800 | 0x8000, 5, 0x0800, static_cast<std::int16_t>(0x8000), 0},
        {4 | 0x3000, 7, 0x0400, 0x4000, 0x3000},
        {0, 2, 0x0400, 0x4000, 0},             // nothing but the parity changes
        {1023, 2, 0x0400, 0x4000, 0},          // an unknown code keeps the speed
        {380 | 0x0C00, 1, 0x0C00, 0x4000, 0},  // the code takes ten bits, the data bits two more
    };
    for (const auto& c : cases) {
        SerialConfig config;
        FoldLineWord(config, c.word);
        EXPECT_EQ(config.baudIndex, c.baud_index) << c.word;
        EXPECT_EQ(config.dataBits, c.data_bits) << c.word;
        EXPECT_EQ(config.stopBits, c.stop_bits) << c.word;
        EXPECT_EQ(config.parity, c.parity) << c.word;
    }
}

TEST(LineWord, SpeedsOfTheConfiguration) {
    SerialConfig config;
    LineSpeed s{};
    ASSERT_TRUE(LineSpeedOf(config, s));
    EXPECT_EQ(s.baud, 1200);
    EXPECT_EQ(s.parity, 'E');
    EXPECT_EQ(s.data_bits, 7);
    EXPECT_EQ(s.stop_bits, 1);
    config = {1, 1, 0, 0x0C00, static_cast<std::int16_t>(0x8000), 0x1000};
    ASSERT_TRUE(LineSpeedOf(config, s));
    EXPECT_EQ(s.baud, 300);
    EXPECT_EQ(s.parity, 'O');
    EXPECT_EQ(s.data_bits, 8);
    EXPECT_EQ(s.stop_bits, 2);
    config = {1, 1, 7, 0, 0, 0};
    ASSERT_TRUE(LineSpeedOf(config, s));
    EXPECT_EQ(s.baud, 19200);
    EXPECT_EQ(s.parity, 'N');
    EXPECT_EQ(s.data_bits, 5);
    for (std::int16_t index : {6, 8, -1}) {
        config.baudIndex = index;
        EXPECT_FALSE(LineSpeedOf(config, s)) << index;
    }
}

TEST(BlockCheck, LibraryCrcWithItsBytesSwapped) {
    const std::string block = "123456789";
    EXPECT_EQ(dllCalculateBlockCRC16(9, 0, block.data()), 0x31C3);
    const std::string packet =
        "\x02"
        "4111111111111111\x1C"
        "1227\x03";
    const std::uint16_t crc = zov::hostsim::Crc16Xmodem(packet);
    EXPECT_EQ(CalcBlockCRC16(nullptr, packet.data(), static_cast<int>(packet.size())),
              static_cast<std::uint16_t>((crc >> 8) | (crc << 8)));
}

class LineOnPty : public ::testing::Test {
  protected:
    void SetUp() override {
        win32::clock::use_manual({2026, 12, 29, 12, 0, 0, 2});
        ASSERT_TRUE(serial::set_port_path(1, pair.device_path()));
    }
    void TearDown() override {
        line.Close();
        serial::clear_port_paths();
        win32::clock::use_real();
    }
    // The speed the line runs at, as the far end sees it.
    std::uint32_t FarBaud() {
        termios t{};
        int fd = line.handle()->port().native_handle();
        if (tcgetattr(fd, &t) != 0) return 0;
        return serial::from_termios(t).baud;
    }
    // Waits (on real I/O, with a safety limit) until bytes have arrived at the line.
    void AwaitInput() {
        pollfd p{line.handle()->port().native_handle(), POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 10000), 1);
    }

    serial::PtyPair pair;
    SerialConfig config;
    Owner owner;
    SerialLine line{config, owner};
};

TEST_F(LineOnPty, OpensAtTheConfiguredSpeedAndTakesLineWords) {
    ASSERT_NE(line.Open(), nullptr);
    EXPECT_EQ(owner.calls, std::vector<std::string>{"open"});
    EXPECT_EQ(line.IsOpen(), 1);
    EXPECT_EQ(FarBaud(), 1200u);
    EXPECT_TRUE(line.SetLineParameters(380));
    EXPECT_EQ(FarBaud(), 300u);
    EXPECT_TRUE(line.SetLineParameters(94));
    EXPECT_EQ(FarBaud(), 1200u);
    EXPECT_TRUE(line.SetLineParameters(4 | 0x0C00));
    EXPECT_EQ(FarBaud(), 19200u);
    // Opening what is open already gives nothing and changes nothing.
    EXPECT_EQ(line.Open(), nullptr);
    EXPECT_EQ(line.IsOpen(), 1);
    line.Close();
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"open", "closed"}));
    EXPECT_EQ(line.IsOpen(), 0);
    EXPECT_FALSE(line.SetLineParameters(46));  // no port: folded only
    EXPECT_EQ(config.baudIndex, 3);
}

TEST_F(LineOnPty, PortsThatDoNotOpenAreReported) {
    ASSERT_TRUE(serial::set_port_path(1, "/nonexistent/tty-for-orlen"));
    EXPECT_EQ(line.Open(), nullptr);
    ASSERT_TRUE(serial::set_port_path(1, pair.device_path()));
    config.baudIndex = 6;  // 14400 has no speed here
    EXPECT_EQ(line.Open(), nullptr);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"port error", "port error"}));
    EXPECT_EQ(line.IsOpen(), 0);
    // Without a port nothing happens.
    std::uint8_t buffer[4];
    int len = 4;
    EXPECT_EQ(line.Read(buffer, &len, 60, {}), 1);
    line.Write(buffer, 4, false);
    line.DropLine();
    EXPECT_EQ(owner.calls.size(), 2u);
}

TEST_F(LineOnPty, ReadsReturnWithWhatCameOrAfterTheTimeOut) {
    ASSERT_NE(line.Open(), nullptr);
    std::uint8_t buffer[16] = {};
    int len = 10;
    const auto start = win32::clock::elapsed_ms();
    EXPECT_EQ(line.Read(buffer, &len, 30, {}), 0);
    EXPECT_EQ(len, 0);
    EXPECT_GE(win32::clock::elapsed_ms() - start, 500);

    ASSERT_TRUE(pair.write("HELLO"));
    AwaitInput();
    len = 10;
    EXPECT_EQ(line.Read(buffer, &len, 600, {}), 0);
    EXPECT_EQ(len, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "HELLO");
    EXPECT_EQ(owner.received, "HELLO");

    // The keep-waiting test ends the wait early.
    int asked = 0;
    len = 10;
    EXPECT_EQ(line.Read(buffer, &len, 600, [&] { return ++asked < 3; }), 0);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(asked, 3);

    // A line whose far end is gone is in error.
    pair.close_far();
    len = 10;
    EXPECT_EQ(line.Read(buffer, &len, 60, {}), 1);
    EXPECT_EQ(len, 10);
}

TEST_F(LineOnPty, WritesReachTheFarEndAndTheLog) {
    ASSERT_NE(line.Open(), nullptr);
    const std::string packet =
        "\x02"
        "4111111111111111\x03";
    line.Write(reinterpret_cast<const std::uint8_t*>(packet.data()),
               static_cast<int>(packet.size()), false);
    EXPECT_EQ(pair.read_exact(packet.size()), packet);
    EXPECT_EQ(owner.sent, packet);
    line.Write(reinterpret_cast<const std::uint8_t*>("1234"), 4, true);
    EXPECT_EQ(pair.read_exact(4), "1234");
    EXPECT_EQ(owner.sent, packet + "0000");
    line.Write(reinterpret_cast<const std::uint8_t*>(""), 0, false);
    EXPECT_EQ(owner.sent, packet + "0000");
}

TEST_F(LineOnPty, AWriteTheFarEndNeverReadsFailsWithinItsBound) {
    ASSERT_NE(line.Open(), nullptr);
    ASSERT_TRUE(line.SetLineParameters(4 | 0x0C00));  // 19200 baud
    const std::string block(64 * 1024, 'x');
    const auto start = win32::clock::elapsed_ms();
    line.Write(reinterpret_cast<const std::uint8_t*>(block.data()), static_cast<int>(block.size()),
               false);
    const auto took = win32::clock::elapsed_ms() - start;
    const std::int64_t bound = std::int64_t{64 * 1024} * 10 * 1000 / 19200 + 2000;
    EXPECT_LE(took, bound + 20);
    EXPECT_GE(took, bound);
    // Part of it went into the pseudo-terminal's queue before it filled.
    EXPECT_GT(owner.sent.size(), 0u);
    EXPECT_LT(owner.sent.size(), block.size());
    // The failure cleared the port's error state: the line still reads.
    std::uint8_t buffer[4];
    int len = 4;
    EXPECT_EQ(line.Read(buffer, &len, 1, {}), 0);
}

TEST_F(LineOnPty, DropLineWaitsOneSecondOnAnOpenLine) {
    line.DropLine();
    EXPECT_TRUE(owner.calls.empty());
    ASSERT_NE(line.Open(), nullptr);
    line.DropLine();
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"open", "wait 60"}));
}

}  // namespace
}  // namespace orlen
