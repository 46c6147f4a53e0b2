// The PIN-pad link against a simulated pad on COM2.
#include "devices/pin_pad_link.h"

#include "device_test_support.h"
#include "devices/device_state.h"

namespace zov::testing {
namespace {

using devicesim::Bytes;
using devicesim::PadFrame;

using PinPadLink = DeviceTest;

TEST_F(PinPadLink, SendIgnoresStrayBytesResendsOnEotAndEndsOnGreaterThan) {
    Pad()
        .Expect(PadFrame("ABC"))
        .Answer(Bytes({2}) + "<" + Bytes({21, 4}))
        .Expect(PadFrame("ABC"))
        .Answer(">");
    Open();
    ASSERT_EQ(-1, G().DeviceBusyFlag);
    SendToPad("ABC");
    ExpectScriptDone(*pad);
    EXPECT_EQ(-1, G().DeviceBusyFlag);
    EXPECT_EQ(0, G().PinPadAtRest);
}

TEST_F(PinPadLink, SilentKindFourPadIsClosedAfterTheSecondSilentPoll) {
    G().AuxDeviceMode = 4;
    Pad().Expect(PadFrame("Q40"));
    Open();
    SendToPad("Q40");
    ExpectScriptDone(*pad);
    EXPECT_EQ(0, G().DeviceBusyFlag);
    EXPECT_EQ(-1, ComPortDescriptor(1));
}

TEST_F(PinPadLink, SilentKindMinusOnePadIsGivenUpAfterTheWaitSetting) {
    G().AuxDeviceMode = -1;
    G().PinPadWaitTicks = 200;
    Pad().Expect(PadFrame("Q40"));
    Open();
    SendToPad("Q40");
    ExpectScriptDone(*pad);
    EXPECT_EQ(-1, G().DeviceBusyFlag);  // such a pad keeps its port
}

TEST_F(PinPadLink, KindFiveFramesOnlyMessagesBeginningWithZero) {
    G().AuxDeviceMode = 5;
    Pad().Expect(PadFrame("0AB")).Answer(Bytes({6}));
    Open();
    SendToPad("ABC");
    SendToPad("0AB");
    ExpectScriptDone(*pad);
}

TEST_F(PinPadLink, ReceivedFrameIsCheckedAndAnswered) {
    Pad()
        .Send(Bytes({2, '1', '2', 3, 1}))
        .Expect(Bytes({21}))
        .Answer(Bytes({2, '1', '2', 3, 0}))
        .Expect(Bytes({6}));
    Open();
    EXPECT_EQ(Bytes({2, '1', '2', 3}), Receive());
    ExpectScriptDone(*pad);
}

TEST_F(PinPadLink, KindThreeReaderDataGetsItsSentinels) {
    G().AuxDeviceMode = 3;
    Pad().Send("1234=5678\r");
    Open();
    EXPECT_EQ("\x02xxx;1234=5678?", Receive());
    ExpectScriptDone(*pad);
}

TEST_F(PinPadLink, KindTwoReceivesNothing) {
    G().AuxDeviceMode = 2;
    Pad().Send("ABC");
    Open();
    Str text = "kept";
    std::int32_t mode = kPadReceive;
    PinPadExchange(text, mode);
    EXPECT_EQ("kept", text);
}

TEST_F(PinPadLink, ReadMessageStripsFramingAndReportsEotAndSilence) {
    G().PinPadWaitTicks = 100;
    Pad()
        .Send(PadFrame("Z"))
        .Expect(Bytes({6}))
        .Send(Bytes({4}))
        .Expect(PadFrame("72"))
        .Answer(Bytes({6}));
    Open();
    Str message;
    std::int32_t status = 9;
    PinPadReadMessage(message, status);
    EXPECT_EQ("Z", message);
    EXPECT_EQ(0, status);
    PinPadReadMessage(message, status);
    EXPECT_EQ(-1, status);
    // A pad that stays silent past the wait setting counts as cancelled: reset and closed.
    G().AccountFieldIndex = 3;
    PinPadReadMessage(message, status);
    EXPECT_EQ(1, status);
    EXPECT_EQ(-1, G().AccountFieldIndex);
    EXPECT_EQ(0, G().DeviceBusyFlag);
    ExpectScriptDone(*pad);
}

TEST_F(PinPadLink, CancelEndsAReceive) {
    Pad();
    Open();
    G().CancelRequested = 1;
    EXPECT_EQ("\x1b", Receive());
}

TEST_F(PinPadLink, RestSendsTheResetOnceAndDisplayPromptFollowsIt) {
    Pad()
        .Expect(PadFrame("72"))
        .Answer(Bytes({6}))
        .Expect(PadFrame("Z2\x1aHELLO"))
        .Answer(Bytes({6}))
        .Expect(PadFrame("Z42255"))
        .Answer(Bytes({6}));
    Open();
    G().PinPadArmed = -1;
    PinPadRest();
    EXPECT_EQ(0, G().PinPadArmed);
    PinPadRest();
    Str shown = "HELLO", command = "42";
    PinPadDisplayPrompt(shown, command);
    ExpectScriptDone(*pad);
}

TEST_F(PinPadLink, NothingHappensWhileThePadIsNotActive) {
    G().AuxDeviceActive = 0;
    Pad();
    Open();
    EXPECT_EQ(0, G().DeviceBusyFlag);
}

}  // namespace
}  // namespace zov::testing
