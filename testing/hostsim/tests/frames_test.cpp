#include "hostsim/frames.h"

#include <gtest/gtest.h>

#include "hostsim/checks.h"

namespace zov::hostsim {
namespace {

using namespace std::string_literals;

TEST(Checks, PublishedCheckValues) {
    EXPECT_EQ(Lrc("ABC\x03"), 0x43);
    EXPECT_EQ(Crc16Xmodem("123456789"), 0x31C3);
    EXPECT_EQ(Crc16Arc("123456789"), 0xBB3D);
    EXPECT_EQ(Crc16Umts("123456789"), 0xFEE8);
    EXPECT_EQ(Checksum8("\xFF\x02"s), 0x01);
    EXPECT_EQ(Crc16Xmodem("\x80\xFF"s), Crc16Xmodem(std::string{'\x80', '\xFF'}));
}

TEST(StxFrame, GoldenBlocks) {
    // The usual block: the check covers text and ETX, not the STX.
    EXPECT_EQ(WriteStxFrame("ABC"),
              "\x02"
              "ABC\x03"
              "C");
    EXPECT_EQ(WriteStxFrame("ABC", {Check::kLrcWithStart}),
              "\x02"
              "ABC\x03"
              "A");
    EXPECT_EQ(WriteStxFrame("AB", {Check::kNone, kStx, kEtx, "\r\n"}),
              "\x02"
              "AB\x03\r\n");
    // With "9" as the end byte the CRCs cover "123456789": their published values, in the byte
    // order of each form.
    EXPECT_EQ(BlockCheck("12345678", {Check::kCrc16Xmodem, kStx, '9'}), "\x31\xC3");
    EXPECT_EQ(BlockCheck("12345678", {Check::kCrc16Arc, kStx, '9'}), "\x3D\xBB");
    EXPECT_EQ(BlockCheck("12345678", {Check::kCrc16Umts, kStx, '9'}), "\xFE\xE8");
}

TEST(StxFrame, EveryFormReadsBackAndRefusesASpoiledCheck) {
    const StxFormat forms[] = {{Check::kLrc},
                               {Check::kLrcWithStart},
                               {Check::kCrc16Xmodem},
                               {Check::kCrc16Arc},
                               {Check::kCrc16Umts},
                               {Check::kLrc, kStx, kEtb},
                               {Check::kLrc, kStx, kEtx, "\r\n"}};
    const std::string text = "APPROVED 123456\x1C\x80\xFF"s;
    for (const StxFormat& f : forms) {
        SCOPED_TRACE(static_cast<int>(f.check));
        for (bool bad : {false, true}) {
            std::string bytes = WriteStxFrame(text, f, bad);
            StxFrameReader reader(f);
            EXPECT_EQ(reader.Feed(bytes), bytes.size());
            ASSERT_EQ(reader.state(), ReadState::kComplete);
            EXPECT_EQ(reader.frame().text, text);
            EXPECT_EQ(reader.frame().check_ok, !bad);
            EXPECT_TRUE(reader.frame().trailer_ok);
        }
    }
}

TEST(StxFrame, ReaderSkipsNoiseStopsAtTheFrameAndLimitsText) {
    std::string bytes = "\x01\x00\x00"s + WriteStxFrame("P1") + WriteStxFrame("next");
    StxFrameReader reader;
    std::size_t used = 0;
    while (reader.state() == ReadState::kNeedMore) reader.Push(bytes[used++]);
    EXPECT_EQ(reader.frame().skipped, "\x01\x00\x00"s);
    EXPECT_EQ(reader.frame().text, "P1");
    EXPECT_TRUE(reader.frame().check_ok);
    reader.Reset();
    EXPECT_EQ(reader.Feed(std::string_view(bytes).substr(used)), bytes.size() - used);
    EXPECT_EQ(reader.frame().text, "next");

    StxFrameReader small({}, 4);
    small.Feed(
        "\x02"
        "12345\x03");
    EXPECT_EQ(small.state(), ReadState::kError);

    StxFrameReader trailer({Check::kLrc, kStx, kEtx, "\r\n"});
    trailer.Feed(WriteStxFrame("X") + "\rX");
    EXPECT_EQ(trailer.state(), ReadState::kComplete);
    EXPECT_TRUE(trailer.frame().check_ok);
    EXPECT_FALSE(trailer.frame().trailer_ok);
}

TEST(BlockModeFrame, LengthCountsDataAndTrailer) {
    const std::string five =
        "X\x08\x00"
        "ABCDE\xFF\xFF\xFF"s;
    EXPECT_EQ(WriteBlockModeFrame("ABCDE"), five);
    std::string big(300, 'q');
    EXPECT_EQ(WriteBlockModeFrame(big).substr(0, 3), "X\x2F\x01");

    BlockModeFrameReader reader;
    EXPECT_EQ(reader.Feed("-=" + five + "tail"), 2 + five.size());
    ASSERT_EQ(reader.state(), ReadState::kComplete);
    EXPECT_EQ(reader.frame().data, "ABCDE");
    EXPECT_EQ(reader.frame().skipped, "-=");
    EXPECT_TRUE(reader.frame().trailer_ok);

    reader.Reset();
    reader.Feed(
        "X\x05\x00"
        "AB\xFF\xFF\x00"s);
    EXPECT_EQ(reader.state(), ReadState::kComplete);
    EXPECT_FALSE(reader.frame().trailer_ok);

    reader.Reset();
    reader.Feed("X\x02\x00"s);
    EXPECT_EQ(reader.state(), ReadState::kError);
}

TEST(ControlReader, SkipsOrRefusesOtherBytes) {
    ControlReader lenient("\x06\x15");
    EXPECT_EQ(lenient.Feed("\r-\x15\x06"), 3u);
    EXPECT_EQ(lenient.byte(), kNak);
    EXPECT_EQ(lenient.skipped(), "\r-");

    ControlReader strict("\x06", true);
    strict.Push(kNak);
    EXPECT_EQ(strict.state(), ReadState::kError);
    EXPECT_EQ(strict.byte(), kNak);
}

TEST(YmodemBlock, SizesPaddingAndCheck) {
    std::string data(100, 'd');
    std::string small = WriteYmodemBlock(2, data);
    ASSERT_EQ(small.size(), 133u);
    EXPECT_EQ(small.substr(0, 3), "\x01\x02\xFD");
    EXPECT_EQ(small.substr(103, 28), std::string(28, kSub));
    std::uint16_t crc = Crc16Xmodem(small.substr(3, 128));
    EXPECT_EQ(static_cast<unsigned char>(small[131]), crc >> 8);
    EXPECT_EQ(static_cast<unsigned char>(small[132]), crc & 0xFF);

    EXPECT_EQ(WriteYmodemBlock(1, std::string(129, 'd')).size(), 1029u);
    EXPECT_EQ(WriteYmodemBlock(1, std::string(129, 'd'), {YmodemCheck::kCrc16, false}).size(),
              133u);
    std::string sum = WriteYmodemBlock(1, "A", {YmodemCheck::kChecksum, true, ' '});
    EXPECT_EQ(sum.size(), 132u);
    EXPECT_EQ(static_cast<unsigned char>(sum.back()), (0x41 + 127 * 0x20) & 0xFF);

    // A header naming a ten-character file and no size: the name and 118 NUL characters.
    std::string header = WriteYmodemHeader("amex.doc12", -1);
    EXPECT_EQ(header.substr(0, 3), "\x01\x00\xFF"s);
    EXPECT_EQ(header.substr(3, 128), "amex.doc12" + std::string(118, kNul));
}

TEST(YmodemBlock, ReaderChecksNumberAndCrc) {
    std::string block = WriteYmodemHeader("transfer.dpi", 4242);
    YmodemBlockReader reader;
    EXPECT_EQ(reader.Feed("\r" + block), block.size() + 1);
    ASSERT_EQ(reader.state(), ReadState::kComplete);
    const YmodemBlock& b = reader.block();
    EXPECT_EQ(b.kind, YmodemBlock::Kind::kData);
    EXPECT_EQ(b.number, 0);
    EXPECT_TRUE(b.number_ok);
    EXPECT_TRUE(b.check_ok);
    EXPECT_EQ(b.skipped, "\r");
    std::string name;
    std::int64_t size;
    ParseYmodemHeader(b.data, name, size);
    EXPECT_EQ(name, "transfer.dpi");
    EXPECT_EQ(size, 4242);

    reader.Reset();
    reader.Feed(WriteYmodemBlock(7, std::string(1024, 'x'), {}, true));
    EXPECT_EQ(reader.block().data.size(), 1024u);
    EXPECT_FALSE(reader.block().check_ok);

    std::string wrong = WriteYmodemBlock(7, "x");
    wrong[2] = 0;
    reader.Reset();
    reader.Feed(wrong);
    EXPECT_FALSE(reader.block().number_ok);

    for (char c : {kEot, kCan}) {
        reader.Reset();
        EXPECT_EQ(reader.Push(c), ReadState::kComplete);
        EXPECT_EQ(reader.block().kind,
                  c == kEot ? YmodemBlock::Kind::kEot : YmodemBlock::Kind::kCan);
    }
}

}  // namespace
}  // namespace zov::hostsim
