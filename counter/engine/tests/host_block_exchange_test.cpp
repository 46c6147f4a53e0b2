#include <gtest/gtest.h>

#include "host/block_exchange.h"
#include "host_test_support.h"
#include "runtime/str_runtime.h"

namespace zov::testing {
namespace {

TEST(HostBlock, XorLrcAndSignedBytes) {
    struct Case {
        Str text;
        std::int32_t count, lrc;
    } cases[] = {{"ABC\x03", 4, 0x43}, {"ABC", 0, 0}, {"A", 5, 'A'}, {"", -1, 0}};
    for (auto c : cases) {
        std::int32_t result = 99;
        StrXorLrc(c.text, c.count, result);
        EXPECT_EQ(result, c.lrc) << c.text;
    }
    EXPECT_EQ(ByteToSigned(200), -56);
    EXPECT_EQ(ByteToSigned(65), 65);
    EXPECT_EQ(ByteToSigned(128), -128);
}

TEST(HostBlock, BlockModeFrameHoldsLengthAndTrailer) {
    EXPECT_EQ(BlockModeFrame("HELLO", 5),
              Bytes({'X', 8, 0, 'H', 'E', 'L', 'L', 'O', 255, 255, 255}));
    const Str big(300, 'a');
    const Str frame = BlockModeFrame(big, 300);
    EXPECT_EQ(frame.substr(0, 3), Bytes({'X', 303 & 255, 1}));
    EXPECT_EQ(frame.size(), 306u);
}

TEST(HostBlock, CheckOfReceivedBlocks) {
    BlockCheckInput in;
    in.text = "ABC";
    in.received = 'C';
    EXPECT_TRUE(CheckBlock(in).good);
    in.received = 'D';
    const auto bad = CheckBlock(in);
    EXPECT_FALSE(bad.good);
    EXPECT_EQ(BadBlockTraceText(bad.computed, 'D'), "|C <> D| 68");
    in.received = 'C';
    in.parityError = true;  // a parity error spoils a block whose LRC matches
    EXPECT_FALSE(CheckBlock(in).good);
    in.parityError = false;
    in.network = true;  // STX counted, ETX not: STX ^ A ^ B ^ C
    in.received = static_cast<char>(2 ^ 'A' ^ 'B' ^ 'C');
    EXPECT_TRUE(CheckBlock(in).good);
}

TEST(HostBlock, ReaderCutsBlocksFromAByteStream) {
    StxBlockReader r;
    const Str stream = Bytes({'x', 2, 'A', 'B', 'C', 3, 'C'});
    int complete = 0;
    for (char c : stream)
        if (r.Feed(c) == StxBlockReader::Event::kComplete) ++complete;
    EXPECT_EQ(complete, 1);
    EXPECT_EQ(r.text(), "ABC");
    EXPECT_EQ(r.check(), 'C');
    r.Reset();
    r.Feed(2);
    StxBlockReader::Event last{};
    for (int i = 0; i < kMaxBlockText + 1; ++i) last = r.Feed('a');
    EXPECT_EQ(last, StxBlockReader::Event::kOverflow);
}

TEST(HostBlock, EvenParity) {
    EXPECT_EQ(static_cast<unsigned char>(WithEvenParity('A')), 'A');   // two ones
    EXPECT_EQ(static_cast<unsigned char>(WithEvenParity('C')), 0xC3);  // three ones
    EXPECT_EQ(static_cast<unsigned char>(WithEvenParity('\x01')), 0x81);
    EXPECT_TRUE(OddParity(0x01));
    EXPECT_FALSE(OddParity(0x81));
}

}  // namespace
}  // namespace zov::testing
