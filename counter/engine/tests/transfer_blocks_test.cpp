#include "host/transfer_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine_fixture.h"
#include "runtime/engine_globals.h"

namespace zov {
namespace {

struct TransferBlocks : testing::EngineTest {};

// CRC-16/XMODEM written out bit by bit, apart from the runtime's table.
std::string Crc16Xmodem(const std::string& bytes) {
    std::uint16_t crc = 0;
    for (unsigned char c : bytes) {
        crc ^= static_cast<std::uint16_t>(c << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return {static_cast<char>(crc >> 8), static_cast<char>(crc & 0xFF)};
}

std::string Data(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('A' + i % 26);
    return s;
}

struct CrcCase {
    std::int32_t previous;
    std::size_t bytes;
    char start;
    std::int32_t number;
    std::size_t size;
};

TEST(Crc16Reference, MatchesTheKnownCheckValue) {
    EXPECT_EQ(std::string("\x31\xC3"), Crc16Xmodem("123456789"));
}

TEST_F(TransferBlocks, CrcModeBlocksFollowTheUploadLayout) {
    const CrcCase cases[] = {
        {1, 100, '\x01', 2, 128},    // an ordinary short block
        {0, 128, '\x02', 1, 1024},   // the first data block is always a long one
        {-1, 60, '\x01', 0, 128},    // the header block of a transfer
        {255, 100, '\x01', 0, 128},  // the number wraps
        {7, 129, '\x02', 8, 1024},   // more than 128 bytes
        {8, 1024, '\x02', 9, 1024},  // a full long block gets no padding
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.previous << " / " << c.bytes);
        const std::string data = Data(c.bytes);
        Str block = data;
        std::int32_t length = static_cast<std::int32_t>(c.bytes), number = c.previous, crc = 1;
        YmodemBuildBlock(block, length, number, crc);

        std::string padded = data + std::string(c.size - c.bytes, '\x1a');
        std::string expected = std::string(1, c.start) + static_cast<char>(c.number) +
                               static_cast<char>(255 - c.number) + padded;
        EXPECT_EQ(expected, block);
        EXPECT_EQ(static_cast<std::int32_t>(c.size + 3), length);
        EXPECT_EQ(c.number, number);
        EXPECT_EQ(Crc16Xmodem(padded), G().BlockCheckText);
        EXPECT_TRUE(G().BlockHeaderText.empty());
    }
}

TEST_F(TransferBlocks, CrcBlockOfAHundredBytesAfterBlockOne) {
    Str block = Data(100);
    std::int32_t length = 100, number = 1, crc = -1;
    YmodemBuildBlock(block, length, number, crc);
    ASSERT_EQ(131, length);
    EXPECT_EQ(std::string("\x01\x02\xFD"), block.substr(0, 3));
    EXPECT_EQ(Data(100), block.substr(3, 100));
    EXPECT_EQ(std::string(28, '\x1a'), block.substr(103));
}

TEST_F(TransferBlocks, ChecksumModePadsWithBlanksAndSumsTheBlock) {
    const std::string data(100, '\xF0');  // the sum overflows a byte many times
    Str block = data;
    std::int32_t length = 100, number = 3, crc = 0;
    YmodemBuildBlock(block, length, number, crc);
    const std::string padded = data + std::string(28, ' ');
    unsigned sum = 0;
    for (unsigned char c : padded) sum += c;
    EXPECT_EQ(std::string("\x01\x04\xFB") + padded, block);
    EXPECT_EQ(131, length);
    EXPECT_EQ(std::string(1, static_cast<char>(sum & 0xFF)), G().BlockCheckText);
}

TEST_F(TransferBlocks, ChecksumModeWithPadModeSendsTheDataAsItIs) {
    G().PadMode = 1;
    Str block = "\x01\x02\x03";
    std::int32_t length = 3, number = 9, crc = 0;
    YmodemBuildBlock(block, length, number, crc);
    EXPECT_EQ(std::string("\x01\x0A\xF5\x01\x02\x03"), block);
    EXPECT_EQ(6, length);
    EXPECT_EQ(std::string("\x06"), G().BlockCheckText);
}

TEST_F(TransferBlocks, OneByteOrLessBuildsNoBlock) {
    for (std::int32_t n : {0, 1}) {
        Str block = n == 0 ? "" : "x";
        std::int32_t length = n, number = 4, crc = 1;
        G().BlockCheckText = "kept";
        YmodemBuildBlock(block, length, number, crc);
        EXPECT_EQ(n == 0 ? "" : "x", block);
        EXPECT_EQ(n, length);
        EXPECT_EQ(4, number);
        EXPECT_EQ("kept", G().BlockCheckText);
    }
}

TEST_F(TransferBlocks, DelayedStartTakesTheTimeOnlyWhenAsked) {
    struct Case {
        const char* del;
        const char* tim;
        std::int32_t minutes;
    } cases[] = {
        {"Y", "0830", 510}, {"Y", "1730", 1050}, {"Y", "0", 0},   {"Y", "", 0},
        {"Y", "LATE", 0},   {"N", "0830", 0},    {"", "0830", 0},  // default: the no letter
    };
    auto& g = G();
    g.YesLetter = "Y";
    g.NoLetter = "N";
    g.FieldCodeList = "DEL|TIM|";
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.del << " " << c.tim);
        g.FieldValueArray[0] = c.del;
        g.FieldValueArray[1] = c.tim;
        std::int32_t result = 99;
        DelayedStartMinutes(result);
        EXPECT_EQ(c.minutes, result);
    }
}

}  // namespace
}  // namespace zov
