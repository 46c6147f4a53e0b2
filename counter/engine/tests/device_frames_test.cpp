// The bytes of the PIN-pad link, the customer device and the signature formats, from buffers.
#include "devices/device_frames.h"

#include <gtest/gtest.h>

#include "devices/pin_pad_frames.h"
#include "devices/signature.h"
#include "devicesim.h"

namespace zov::testing {
namespace {

using devicesim::Bytes;

TEST(PinPadFrameBytes, MessagesGoOutFramedWithTheirCheck) {
    EXPECT_EQ(Bytes({0x02, 'A', 'B', 'C', 0x03, 0x43}), PinPadFrame("ABC"));
    EXPECT_EQ(Bytes({0x0F, '0', 'A', 'B', 0x0E, 0x3D}), PinPadFrame("0AB"));
}

TEST(PinPadFrameBytes, OnlyEtxGreaterAndAckAcknowledgeAndEotResends) {
    for (char c : {'\x06', '\x03', '>'})
        EXPECT_EQ(PadSendAnswer::kAcknowledged, ClassifyPadSendAnswer(c)) << int(c);
    EXPECT_EQ(PadSendAnswer::kResend, ClassifyPadSendAnswer('\x04'));
    for (char c : {'\x02', '<', '\x15', 'A'})
        EXPECT_EQ(PadSendAnswer::kIgnored, ClassifyPadSendAnswer(c)) << int(c);
}

struct ReceiveCase {
    std::int32_t kind, check;
    std::string bytes;  // given to Take one by one; Silence() after them when not done
    bool done;
    std::string text;     // when done
    std::string replies;  // every ACK or NAK the device got
};

TEST(PadReceiverBytes, CollectsFramesReaderDataAndEndMarks) {
    const ReceiveCase cases[] = {
        {0, 0, Bytes({2, '1', '2', 3, 0}), true, Bytes({2, '1', '2', 3}), "\x06"},
        {0, 0, Bytes({2, '1', '2', 3, 1}), false, "", "\x15"},
        {0, 0, Bytes({2, '1', '2', 3, 1, 2, 'Z', 3, 'Z' ^ 3}), true, Bytes({2, 'Z', 3}),
         "\x15\x06"},
        {3, 0, "1234=5678\r", true, "\x02xxx;1234=5678?", ""},
        {3, -1, "1234=5678\r", true, "\x02xxx1234=5678?", ""},
        {4, 0, "\x04", true, "\x04", ""},
        {0, 0, "A", true, "", ""},                  // no message starts with an ordinary character
        {5, 0, Bytes({2, 'A', 3}), false, "", ""},  // kind 5 collects no frames
        {0, 0, "\n", true, "", ""},
        // Reader data that ended with its end sentinel and then went quiet.
        {3, 0, ";1234=5678?", true, "\x02xxx;1234=5678?", ""},
    };
    for (const ReceiveCase& c : cases) {
        PadReceiver r(c.kind, c.check);
        bool done = false;
        std::string replies;
        for (char b : c.bytes) {
            done = r.Take(b) == PadReceiver::Step::kDone;
            replies += r.reply();
            if (done) break;
        }
        if (!done) done = r.Silence() == PadReceiver::Step::kDone;
        EXPECT_EQ(c.done, done) << devicesim::Hex(c.bytes);
        if (c.done) {
            EXPECT_EQ(c.text, r.text()) << devicesim::Hex(c.bytes);
        }
        EXPECT_EQ(c.replies, replies) << devicesim::Hex(c.bytes);
    }
}

TEST(PadReceiverBytes, CheckReaderTextTurnsSeparatorsIntoLineEnds) {
    EXPECT_EQ("\x02xxx\r123\r456xyz", CheckReaderText("\x02xxx T123 A456xyz"));
}

TEST(PinPadMasking, AccountAndKeyNeverShowInFull) {
    const std::string key = "0123456789ABCDEF";
    EXPECT_EQ("70.411111******1111\x1c****************DEBIT",
              MaskedPadMessage("70.4111111111111111\x1c" + key + "DEBIT", 0));
    EXPECT_EQ("70411111******1111\x1c*DEBIT", MaskedPadMessage("704111111111111111\x1c"
                                                               "CDEBIT",
                                                               4));
    EXPECT_EQ("08*", MaskedPadMessage("087", 0));
    EXPECT_EQ("Q40", MaskedPadMessage("Q40", 0));
    EXPECT_EQ("\x02**\x03*", MaskedDeviceBytes("\x02"
                                               "12\x03"
                                               "A"));
}

TEST(DeviceFrameBytes, FramedForEveryTypeButFour) {
    EXPECT_EQ(Bytes({0x05, 0x04, 'B', 0x43}), DeviceFrame("B", 1));
    EXPECT_EQ(Bytes({0xEA}), DeviceFrame(Bytes({0xEA}), 4));
    EXPECT_TRUE(DeviceReplyCheckOk(devicesim::DeviceReply(0, "DATA")));
    EXPECT_FALSE(DeviceReplyCheckOk(devicesim::DeviceReply(0, "DATA", false)));
}

TEST(SignaturePacketBytes, GoodAndBadChecks) {
    SignaturePacket p;
    SignaturePacket::Step step = SignaturePacket::Step::kMore;
    for (char c : devicesim::SignaturePacket(0x80, "abc")) step = p.Take(c);
    EXPECT_EQ(SignaturePacket::Step::kGood, step);
    EXPECT_EQ(0x80, p.status());
    EXPECT_EQ("abc", p.payload());
    p.Clear();
    for (char c : devicesim::SignaturePacket(0x00, "abc", false)) step = p.Take(c);
    EXPECT_EQ(SignaturePacket::Step::kBad, step);
}

TEST(StrokeSteps, ShortLongAndDroppedSteps) {
    EXPECT_EQ(Bytes({0x3A}), StrokeStep(3, -2));
    EXPECT_EQ(Bytes({0xF7}), StrokeStep(-7, 7));
    EXPECT_EQ(Bytes({0x80, 0x88, 0x80}), StrokeStep(8, 0));
    EXPECT_EQ(Bytes({0x80, 0x7F, 0x8A}), StrokeStep(-1, 10));
    EXPECT_EQ("", StrokeStep(128, 0));
    EXPECT_EQ("", StrokeStep(0, -130));
    EXPECT_EQ("", StrokeStep(0, 0));
}

TEST(PadSignatureConversion, RunsBecomeAbsolutePointsAndSteps) {
    const std::string lead(4, 'x');
    // Start (238, 330) raw is the point (10, 20); the one 12-bit value holds fields 3 and 3.
    const std::string run = Bytes({0x00, 0x02, 0x4A, 0x01, 0xEE, 0x00, 0x06, 0x30});
    EXPECT_EQ(Bytes({0x00, 10, 20, 0x4A}), ConvertPadSignature(lead + run, 1));
    // A run starting at x 0 gives no absolute record; its steps still come.
    const std::string atEdge = Bytes({0x00, 0x02, 0x4A, 0x01, 168, 0x00, 0x06, 0x30});
    EXPECT_EQ(Bytes({0x4A}), ConvertPadSignature(lead + atEdge, 1));
    // Two runs one after the other.
    EXPECT_EQ(Bytes({0x00, 10, 20, 0x4A, 0x00, 10, 20, 0x4A}),
              ConvertPadSignature(lead + run + run, 1));
}

TEST(TabletPackets, DecodeAndSkipRepeats) {
    const std::string packet = Bytes({0x90, 0x09, 0x10, 0x20, 0x00});
    const TabletPoint p = DecodeTabletPacket(packet);
    EXPECT_EQ(144, p.x);
    EXPECT_EQ(160, p.y);
    EXPECT_TRUE(p.penDown);
    TabletEncoder encoder;
    const std::string first = encoder.Take(packet, "");
    EXPECT_EQ(Bytes({0x00, 36, 16}), first);
    EXPECT_EQ("", encoder.Take(packet, first));
    // A pen-up packet before anything was drawn adds nothing.
    TabletEncoder idle;
    EXPECT_EQ("", idle.Take(devicesim::TabletPacket(200, 300, false), ""));
}

// Two dots at (10, 10) and (20, 10).
const std::string kTwoDots =
    Bytes({0x00, 0x0A, 0x0A, 0x80, 0x80, 0x80, 0x00, 0x14, 0x0A, 0x80, 0x80, 0x80});

TEST(SignaturePrinting, TwoDotsInTheDefaultLayout) {
    const SignatureImage image = RasteriseSignature(kTwoDots, 0);
    ASSERT_EQ(2, image.bands);
    std::string band1(300, '\0');
    band1[9] = band1[19] = '\x40';
    EXPECT_EQ(band1 + std::string(300, '\0'), image.raster);
    const auto out = SignaturePrinterOutput(image, 0);
    ASSERT_EQ(4u, out.size());
    EXPECT_EQ(
        "\x1b"
        "1",
        out[0].text);
    EXPECT_FALSE(out[0].lineEnd);
    EXPECT_EQ(Bytes({0x1B, 'L', 0x2C, 0x01}) + band1, out[1].text);
    EXPECT_TRUE(out[1].lineEnd);
    EXPECT_EQ(
        "\x1b"
        "2",
        out[3].text);
    EXPECT_TRUE(out[3].lineEnd);
}

TEST(SignaturePrinting, PrinterTypesChangeCommandsBitOrderAndWidth) {
    const auto type2 = SignaturePrinterOutput(RasteriseSignature(kTwoDots, 2), 2);
    ASSERT_EQ(3u, type2.size());  // spacing and two bands, nothing after
    EXPECT_EQ(Bytes({0x1B, '*', 0x2C, 0x01}), type2[1].text.substr(0, 4));
    EXPECT_EQ('\x02', type2[1].text[4 + 9]);  // top dot in bit 0
    EXPECT_FALSE(type2[1].lineEnd);
    const auto type5 = SignaturePrinterOutput(RasteriseSignature(kTwoDots, 5), 5);
    EXPECT_EQ(Bytes({0x1B, 'K', 0x58, 0x02}), type5[1].text.substr(0, 4));
    EXPECT_EQ("", type5[3].text);  // the empty line before the closing spacing
    // A raster byte of 26 goes out as 42.
    SignatureImage image = RasteriseSignature(kTwoDots, 0);
    image.raster[5] = '\x1a';
    EXPECT_EQ('\x2a', SignaturePrinterOutput(image, 0)[1].text[4 + 5]);
    EXPECT_EQ(0, RasteriseSignature(kTwoDots.substr(0, 8), 0).bands);
}

}  // namespace
}  // namespace zov::testing
