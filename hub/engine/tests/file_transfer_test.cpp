// The block file transfer against a scripted receiver: the blocks on the wire, the answers that
// resend, skip or cancel, and the progress the call shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/orlen_io.h"
#include "tests/script_fixture.h"

namespace orlen::testing {
namespace {

const std::string kAck = "\x06", kNak = "\x15", kCan = "\x18", kStart = "C";

std::string Data(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
    return s;
}

// The block as the receiver must see it: marker, number, complement, data padded to the
// size, CRC-16 high byte first.
std::string Block(char marker, int number, std::string data, std::size_t size, char pad) {
    data.resize(size, pad);
    const std::uint16_t crc = dllCalculateBlockCRC16(int(size), 0, data.data());
    return std::string{marker, char(number), char(255 - number)} + data +
           std::string{char(crc >> 8), char(crc & 0xFF)};
}

class FileTransferTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        const Byte empty[1] = {0};
        ShowProgressWindow(nullptr, empty, 1);
    }
    bool Begin(const std::string& header) {
        return line().BeginTransfer(reinterpret_cast<const Byte*>(header.data()),
                                    std::int32_t(header.size()));
    }
    bool Send(const std::string& data) {
        return line().TransferData(reinterpret_cast<const Byte*>(data.data()),
                                   std::int32_t(data.size()));
    }
};

TEST(FileTransferCrc, IsTheXmodemCrc) {
    EXPECT_EQ(dllCalculateBlockCRC16(9, 0, "123456789"), 0x31C3);
}

TEST_F(FileTransferTest, AReceiverStartingWithCGetsShortBlocksForAShortFile) {
    const std::string header = std::string("REPORT.DAT") + '\0' + "300";
    const std::string data = Data(300);
    line().SetSendLength(300);
    line().arrived = kStart;
    // Header: ACK and the start of the data; blocks 1-3; EOT; the next file's start; the
    // closing empty block.
    line().replies = {kAck + kStart, kAck, kAck, kAck, kNak, kAck + kStart, kAck};
    ASSERT_TRUE(Begin(header));
    ASSERT_TRUE(Send(data.substr(0, 100)));
    ASSERT_TRUE(Send(data.substr(100)));
    ASSERT_TRUE(line().TransferData(nullptr, 0));
    EXPECT_FALSE(line().IsTransferring());

    const std::vector<std::string> expected = {
        Block(0x01, 0, header, 128, '\0'),
        Block(0x01, 1, data.substr(0, 128), 128, 0x1A),
        Block(0x01, 2, data.substr(128, 128), 128, 0x1A),
        Block(0x01, 3, data.substr(256), 128, 0x1A),
        "\x04",
        "\x04",
        Block(0x01, 0, "", 128, '\0'),
    };
    EXPECT_EQ(line().writes, expected);
    const std::vector<std::string> progress = {
        "Holding for Start...", "Successful Start", "Sending Block #1",
        "Sending Block #2",     "Sending Block #3", "File transfer completed",
        "Holding for Start...", "Successful Start",
    };
    EXPECT_EQ(host.texts, progress);
}

TEST_F(FileTransferTest, TheAnswersToABlock) {
    struct Case {
        const char* name;
        std::string start;
        std::vector<std::string> replies;  // header first when one is sent
        bool header;
        bool sent;
        int blockOneWrites;  // copies of block 1 on the wire
    };
    const Case cases[] = {
        // After a header the receiver's start reaches the sender as block 1's answer.
        {"start after the header is skipped", kStart, {kAck, kStart + kAck}, true, true, 1},
        {"start without a header resends", kStart, {kStart + kAck, kAck}, false, true, 2},
        {"a second start after the header resends",
         kStart,
         {kAck, kStart + kStart, kAck},
         true,
         true,
         2},
        {"NAK resends", kNak, {kNak, kAck}, false, true, 2},
        {"three CAN in a row resend", kNak, {kCan, kCan, kCan, kAck}, false, true, 4},
        {"four CAN in a row cancel", kNak, {kCan, kCan, kCan, kCan}, false, false, 4},
        {"ten other answers fail", kNak, std::vector<std::string>(10, "x"), false, false, 10},
        {"silence counts twice", kNak, {}, false, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        line().arrived = c.start;
        line().replies.assign(c.replies.begin(), c.replies.end());
        ASSERT_TRUE(c.header ? Begin("NAME") : line().BeginTransfer(nullptr, 0));
        EXPECT_EQ(Send(Data(128)), c.sent);
        int copies = 0;
        for (const std::string& w : line().writes) copies += w.size() > 2 && w[1] == 1 ? 1 : 0;
        EXPECT_EQ(copies, c.blockOneWrites);
        EXPECT_EQ(line().IsTransferring(), c.sent);
    }
}

TEST_F(FileTransferTest, TheStart) {
    // NAK: short blocks; "C" with a long send: 1024-byte STX blocks.
    line().arrived = kNak;
    line().SetSendLength(4096);
    line().replies = {kAck};
    ASSERT_TRUE(line().BeginTransfer(nullptr, 0));
    ASSERT_TRUE(Send(Data(128)));
    ASSERT_EQ(line().writes.size(), 1u);
    EXPECT_EQ(line().writes[0][0], 0x01);

    TearDown();
    SetUp();
    line().arrived = kStart;
    line().SetSendLength(4096);
    line().replies = {kAck};
    ASSERT_TRUE(line().BeginTransfer(nullptr, 0));
    ASSERT_TRUE(Send(Data(1024)));
    ASSERT_EQ(line().writes.size(), 1u);
    EXPECT_EQ(line().writes[0], Block(0x02, 1, Data(1024), 1024, 0x1A));

    // Two CAN: the host cancels; noise and silence: ten counts.
    for (const std::string& start : {kCan + "x" + kCan, std::string(10, 'x'), std::string()}) {
        TearDown();
        SetUp();
        line().arrived = start;
        EXPECT_FALSE(line().BeginTransfer(nullptr, 0));
        EXPECT_FALSE(line().IsTransferring());
        EXPECT_TRUE(line().writes.empty());
        EXPECT_EQ(host.LastText(), start.empty() || start[0] == 'x'
                                       ? "Holding for Start..."
                                       : "Network Host is cancelling transmission");
    }
    EXPECT_FALSE(Send("data")) << "no transfer started";
}

TEST_F(FileTransferTest, TheEndSucceedsWhateverFollowsTheLastBlock) {
    line().arrived = kNak;
    line().replies = {kAck};
    ASSERT_TRUE(line().BeginTransfer(nullptr, 0));
    ASSERT_TRUE(Send("abc"));
    EXPECT_TRUE(line().writes.empty()) << "a partial block waits for the end";
    EXPECT_TRUE(line().TransferData(nullptr, 0));
    ASSERT_GE(line().writes.size(), 2u);
    EXPECT_EQ(line().writes[0], Block(0x01, 1, "abc", 128, 0x1A));
    EXPECT_EQ(line().writes[1], "\x04");
    EXPECT_FALSE(line().IsTransferring());
}

}  // namespace
}  // namespace orlen::testing
