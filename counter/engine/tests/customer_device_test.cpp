// The customer device against a simulated pad on COM3: opening, commands and replies, long
// commands, the signature capture and the printing of the signature.
#include "devices/customer_device.h"

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();  // the sanitizer's own count
#endif

#include <algorithm>

#include "device_test_support.h"
#include "devices/device_state.h"
#include "runtime/printer.h"

namespace zov::testing {
namespace {

using devicesim::Bytes;
using devicesim::DeviceCommand;
using devicesim::DeviceReply;

// A reply whose fourth byte acknowledges the command.
const std::string kAcknowledged = Bytes({0, 6, 0, 0x40});

struct CustomerDeviceTest : DeviceTest {
    static void Mode(std::int32_t mode, Str& text, std::int32_t value = 0) {
        CustomerDevice(mode, value, text);
    }
    static Str Send(const Str& command) {
        Str text = command;
        Mode(kDeviceSend, text);
        return text;
    }
    static void OpenDevice() {
        Str none;
        Mode(kDeviceOpen, none);
    }
};

TEST_F(CustomerDeviceTest, ConfigureGivesTheNextSlot) {
    auto& g = G();
    g.FieldValueArray[12] = "COM3";
    std::int32_t mode = kDeviceConfigure, highest = 1;
    Str flag = " 0";
    CustomerDevice(mode, highest, flag);
    EXPECT_EQ(2, mode);
    EXPECT_EQ(2, highest);
    g.FieldValueArray[12] = "0";
    mode = kDeviceConfigure;
    CustomerDevice(mode, highest, flag);
    EXPECT_EQ(0, mode);
}

TEST_F(CustomerDeviceTest, APortThatDoesNotOpenLeavesTheDeviceClosedForGood) {
    auto& g = G();
    g.DeviceType = 1;
    g.FieldValueArray[12] = "COM3";
    std::int32_t mode = kDeviceConfigure, highest = 1;
    Str flag = " 0";
    CustomerDevice(mode, highest, flag);
    serial::set_port_path(3, root + "no-such-device");
    OpenDevice();
    EXPECT_EQ(0, DeviceState().open);
    OpenDevice();  // later opens only select the port
    EXPECT_EQ(0, DeviceState().open);
    EXPECT_EQ("B", Send("B"));
}

TEST_F(CustomerDeviceTest, TypeOneStartsAndAnswersADataCommand) {
    Customer(1)
        .Expect(DeviceCommand("1"))
        .Answer(DeviceReply(0, ""))
        .Expect(DeviceCommand("\n"))
        .Expect(Bytes({0x05, 0x04, 'B', 0x43}))
        .Answer(DeviceReply(0, "PAD 1.0"));
    OpenDevice();
    EXPECT_EQ(-1, DeviceState().open);
    EXPECT_EQ("PAD 1.0", Send("B"));
    ExpectScriptDone(*customer);
}

TEST_F(CustomerDeviceTest, TypesZeroAndThreeGetNoStartNorResetAndTypeFourResetsWithOneByte) {
    for (std::int32_t type : {0, 3}) {
        devicesim::Device& d = Customer(type);
        DeviceState().open = 0;
        OpenDevice();
        Str text;
        Mode(kDeviceReset, text);
        ExpectScriptDone(d);
        EXPECT_EQ(-1, DeviceState().open);
    }
    G().DeviceType = 4;
    customer->Expect(Bytes({0xEA})).Answer(Bytes({0xEA}));
    Str text;
    Mode(kDeviceReset, text);
    ExpectScriptDone(*customer);
}

TEST_F(CustomerDeviceTest, ABadCheckByteGivesOneResend) {
    Customer(0)
        .Expect(DeviceCommand("B"))
        .Answer(DeviceReply(0, "DATA", false))
        .Expect(DeviceCommand("B"))
        .Answer(DeviceReply(0, "DATA"));
    OpenDevice();
    EXPECT_EQ("DATA", Send("B"));
    ExpectScriptDone(*customer);
}

TEST_F(CustomerDeviceTest, RepeatedBadRepliesGiveUpAndTwoSilentWaitsClose) {
    devicesim::Device& d = Customer(0);
    for (int i = 0; i < 4; ++i) d.Expect(DeviceCommand("B")).Answer(DeviceReply(0, "DATA", false));
    OpenDevice();
    Send("B");
    ExpectScriptDone(d);
    EXPECT_EQ(0, DeviceState().open);

    G().DeviceType = 1;
    DeviceState().open = 0;
    DeviceState().firstOpenBaud = 0;
    d.Expect(DeviceCommand("1"));
    OpenDevice();
    ExpectScriptDone(d);
    EXPECT_EQ(0, DeviceState().open);
    EXPECT_EQ(-1, ComPortDescriptor(2));
}

TEST_F(CustomerDeviceTest, LongCommandsGoInBlocksOfTwoHundredTwenty) {
    const std::string command = "X" + std::string(220, 'd');  // 221 characters
    Customer(0)
        .Expect(DeviceCommand("X" + Bytes({0}) + command.substr(2)))
        .Answer(kAcknowledged)
        .Expect(DeviceCommand("X" + Bytes({1})))
        .Answer(kAcknowledged);
    OpenDevice();
    Send(command);
    ExpectScriptDone(*customer);
}

TEST_F(CustomerDeviceTest, TypeFourTwoPartReplyRunsAgainWithOne) {
    Customer(4)
        .Expect(Bytes({0xEA}))
        .Answer(Bytes({0xEA}))
        .Expect(Bytes({0xE6, 2}))
        .Answer(devicesim::Type4Reply(0xE6, "FIRST"))
        .Expect(Bytes({0xE6, 1}))
        .Answer(devicesim::Type4Reply(0xE6, "SECOND"));
    OpenDevice();
    EXPECT_EQ("SECOND?;FIRST", Send(Bytes({0xE6, 2})));
    ExpectScriptDone(*customer);
}

TEST_F(CustomerDeviceTest, ErrorsShowMessageEightyAndTheirHeading) {
    SetMessage(25, "DEVICE");
    SetMessage(5, "ERROR");
    SetMessage(80, "NOT READY");
    G().TraceLevel = 1;  // the message line of the entry screen goes to standard output
    G().EntryScreenFlag = -1;
    ::testing::internal::CaptureStdout();
    std::int32_t kind = -1, code = -1;
    ShowDeviceError(kind, code);
    code = -42;
    ShowDeviceError(kind, code);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("DEVICE ERROR: NOT READY"));
    EXPECT_NE(std::string::npos, out.find("DEVICE ERROR:  42"));
}

// Three runs of one point and one step each: (10, 20) and a step of (4, -2).
const std::string kRun = Bytes({0x00, 0x02, 0x4A, 0x01, 0xEE, 0x00, 0x06, 0x30});
const std::string kPayload = std::string(4, 'x') + kRun + kRun + kRun;

std::string GoldenImage() {
    std::string band(300, '\0');
    band[9] = band[10] = '\x10';
    band[11] = band[12] = '\x20';
    band[13] = '\x40';
    const std::string command = Bytes({0x1B, 'L', 0x2C, 0x01});
    return "\x1b"
           "1" +
           command + band + "\r\n" + command + std::string(300, '\0') + "\r\n" +
           "\x1b"
           "2\r\n";
}

TEST_F(CustomerDeviceTest, SignatureCapturedOnATypeOnePadPrintsAsItsImage) {
    G().AnswerKeys = "YN";
    KeyScript("Y");
    Customer(1)
        .Expect(DeviceCommand("1"))
        .Answer(kAcknowledged)
        .Expect(Bytes({0x05, 0x05, 0x11, 0xFF, 0xEE}))
        .Answer(kAcknowledged)
        .Expect(Bytes({0x05, 0x04, 0x02, 0x03}))
        .Answer(devicesim::SignaturePacket(0x80, kPayload.substr(0, 10)))
        .Expect(Bytes({0x05, 0x04, 0x05, 0x04}))
        .Answer(devicesim::SignaturePacket(0x00, kPayload.substr(10)))
        .Expect(DeviceCommand("\x22\x06\x08"))
        .Answer(kAcknowledged);
    G().ExtensionValue5 = "SIGN HERE";
    Str scratch;
    Mode(kDeviceCapture, scratch);
    ExpectScriptDone(*customer);
    EXPECT_EQ(Bytes({0, 10, 20, 0x4A, 0, 10, 20, 0x4A, 0, 10, 20, 0x4A}), G().ExtensionValue5);

    std::int32_t open = 1, status = 0;
    PrinterOutput(open, root + "receipt.prn", status);
    ASSERT_EQ(-1, status);
    Str none;
    Mode(kDevicePrint, none, 0);  // value 0: nothing reaches the printer
    Mode(kDevicePrint, none, 1);
    std::int32_t close = 0;
    PrinterOutput(close, "", status);
    EXPECT_EQ(GoldenImage(), Read("receipt.prn"));
}

TEST_F(CustomerDeviceTest, ACaptureTheClerkDoesNotConfirmLeavesNoSignature) {
    G().AnswerKeys = "YN";
    KeyScript("N");
    G().ScrGraphicsOff = -1;
    Customer(1)
        .Expect(DeviceCommand("1"))
        .Answer(kAcknowledged)
        .Expect(Bytes({0x05, 0x05, 0x11, 0xFF, 0xEE}))
        .Answer(kAcknowledged);
    G().ExtensionValue5 = "SIGN HERE";
    Str scratch;
    Mode(kDeviceCapture, scratch);
    ExpectScriptDone(*customer);
    EXPECT_EQ("", G().ExtensionValue5);
}

TEST_F(CustomerDeviceTest, ASilentPadEndsTheCaptureUnsigned) {
    G().AnswerKeys = "YN";
    KeyScript("Y");
    G().ScrGraphicsOff = -1;
    Customer(1)
        .Expect(DeviceCommand("1"))
        .Answer(kAcknowledged)
        .Expect(Bytes({0x05, 0x05, 0x11, 0xFF, 0xEE}))
        .Answer(kAcknowledged)
        .Expect(Bytes({0x05, 0x04, 0x02, 0x03}))
        .Answer(devicesim::SignaturePacket(0x80, kPayload.substr(0, 10)))
        .Expect(Bytes({0x05, 0x04, 0x05, 0x04}));
    Str scratch;
    Mode(kDeviceCapture, scratch);
    ExpectScriptDone(*customer);
    EXPECT_EQ("", G().ExtensionValue5);
}

// The bytes the program has allocated and not freed.
std::size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

TEST_F(CustomerDeviceTest, APadSendingAMebibyteOfPacketsIsStoppedWithADeviceError) {
    G().AnswerKeys = "YN";
    KeyScript("Y");
    G().ScrGraphicsOff = -1;
    G().DeviceType = 1;
    G().FieldValueArray[12] = "COM3";
    std::int32_t configure = kDeviceConfigure, highest = 1;
    Str flag = " 0";
    CustomerDevice(configure, highest, flag);
    const std::size_t before = AllocatedBytes();
    std::size_t peak = before;
    devicesim::SignatureFloodPad flood(3, std::size_t{1} << 20,
                                       [&] { peak = std::max(peak, AllocatedBytes()); });
    G().ExtensionValue5 = "SIGN HERE";
    Str scratch;
    Mode(kDeviceCapture, scratch);
    flood.Poll();
    EXPECT_EQ("", G().ExtensionValue5);
    EXPECT_EQ(kDeviceSignatureTooLong, DeviceState().status);
    ASSERT_FALSE(flood.commands().empty());
    EXPECT_EQ("\n", flood.commands().back()) << "the pad is told to stop";
    EXPECT_LT(flood.sent(), DeviceState().signatureLimit + 1024) << "nothing read past the bound";
    EXPECT_LT(peak - before, std::size_t{1} << 20);
}

TEST_F(CustomerDeviceTest, TabletStrokesAreEncodedLiveUntilTheClerkSaysYes) {
    G().ScrGraphicsOff = -1;
    const std::string down = devicesim::TabletPacket(144, 160, true);
    Customer(3)
        .Expect(Bytes({0xC1}))
        .Answer(down + down + devicesim::TabletPacket(160, 170, true))
        .When([] { return G().ExtensionValue5.size() >= 4; }, [this] { KeyScript("Y", false); });
    G().ExtensionValue5 = "SIGN HERE";
    Str scratch;
    Mode(kDeviceCapture, scratch);
    ExpectScriptDone(*customer);
    // Pen down at (36, 16), the repeat dropped, then a step of (4, 1).
    EXPECT_EQ(Bytes({0x00, 36, 16, 0x41}), G().ExtensionValue5);
}

}  // namespace
}  // namespace zov::testing
