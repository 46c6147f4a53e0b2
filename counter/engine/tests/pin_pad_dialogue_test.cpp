// Arming the PIN pad and the card-and-PIN dialogue against simulated devices.
#include "devices/pin_pad_dialogue.h"

#include "device_test_support.h"
#include "runtime/messages.h"

namespace zov::testing {
namespace {

using devicesim::Bytes;
using devicesim::PadFrame;

const std::string kAckByte = Bytes({6});

TEST(CenterLine40, ThreeCarriageReturnsThenTheCentredText) {
    Str line;
    CenterLine40(line, "SWIPE CARD");
    EXPECT_EQ("\r\r\r" + std::string(15, ' ') + "SWIPE CARD", line);
    CenterLine40(line, std::string(45, 'x'));
    EXPECT_EQ("\r\r\r" + std::string(45, 'x'), line);
}

struct PinPadDialogue : DeviceTest {
    static constexpr std::int32_t kCount = 4;  // fields of the debit form
    const std::string key = "0123456789ABCDEF";
    const std::string card = "71.;4111111111111111=2512101000000?";

    void SetUp() override {
        DeviceTest::SetUp();
        auto& g = G();
        g.StrStore5x12Tables[0][0] = "VISA";
        g.AuthProcessorLetters[0] = 'V';
        SetMessage(1, "OK");
        SetMessage(360, "VI");
        SetMessage(29, "DEBIT");
        SetMessage(32, "AMOUNT");
        SetMessage(558, key);
        g.WorkString = "DS";
        g.FormFieldTotal = kCount;
        g.FormKindD = -1;
        g.AmountFieldIndex = 1;
        g.CurrentField = 0;
    }
    // The pad as the completion step leaves it: open and at rest.
    devicesim::Device& ReadyPad() {
        devicesim::Device& d = Pad();
        d.Expect(PadFrame("72")).Answer(kAckByte);
        Open();
        PinPadRest();
        return d;
    }
    static void Arm(devicesim::Device& d) {
        d.Expect(PadFrame("Q40")).Answer(kAckByte).Expect(PadFrame("Q1")).Answer(kAckByte);
    }
    std::string PinCommand() const { return "70.4111111111111111" + Bytes({28}) + key + "DEBIT"; }
    // The confirmation of the amount, answered with reply.
    static void Confirmation(devicesim::Device& d, const std::string& reply) {
        d.Expect(PadFrame("72"))
            .Answer(kAckByte)
            .Expect(PadFrame("Z2\x1a"
                             "AMOUNTDEBIT"))
            .Answer(kAckByte)
            .Expect(PadFrame("Z42255"))
            .Answer(kAckByte)
            .Send(PadFrame(reply))
            .Expect(kAckByte);
    }
    static void Close(devicesim::Device& d) {
        d.Expect(PadFrame("Q2")).Answer(kAckByte).Expect(PadFrame("72")).Answer(kAckByte);
    }
    static std::int32_t Run(Str options = "") {
        std::int32_t result = 99;
        PinPadCardAndPin(options, result);
        return result;
    }
    static const Str& Field(std::int32_t i) {
        return G().FieldValueArray[static_cast<std::size_t>(i)];
    }
};

TEST_F(PinPadDialogue, ArmingSendsTheCardReadCommandsOnceWhileArmed) {
    devicesim::Device& d = ReadyPad();
    Arm(d);
    G().AccountFieldIndex = G().CurrentField = 2;
    std::int32_t flag = 0;
    PinPadArm(flag);
    EXPECT_EQ(-1, G().PinPadArmed);
    PinPadArm(flag);
    ExpectScriptDone(d);
}

TEST_F(PinPadDialogue, APortTheArmingOpensIsRestedAndPutIntoCardReadMode) {
    devicesim::Device& d = Pad();  // closed: the reset of the request before closed it
    G().PinPadAtRest = -1;
    d.Expect(PadFrame("72")).Answer(kAckByte);
    Arm(d);
    G().AccountFieldIndex = G().CurrentField = 2;
    std::int32_t flag = 0;
    PinPadArm(flag);
    ExpectScriptDone(d);
    EXPECT_EQ(-1, G().PinPadArmed);
}

TEST_F(PinPadDialogue, KindTwoIsNeverArmedButTheTypeFourBannerGoesOut) {
    G().AuxDeviceMode = 2;
    SetMessage(26, "SWIPE CARD");
    devicesim::Device& device = Customer(4);
    device.Expect(Bytes({0xEA}))
        .Answer(Bytes({0xEA}))
        .Expect(Bytes({0xE4}))
        .Answer(Bytes({0xE4}))
        .Expect(Bytes({0xE7, 0x13, 0x00, 0x01, 0, 0, 0, 0, 0, 0}) + "SWIPE CARD")
        .Answer(Bytes({0xE7}))
        .Expect(Bytes({0xEB}))
        .Answer(Bytes({0xEB}));
    Pad();
    Open();
    G().PinPadAtRest = -1;
    G().AccountFieldIndex = G().CurrentField = 2;
    std::int32_t flag = 0;
    PinPadArm(flag);
    ExpectScriptDone(device);
    ExpectScriptDone(*pad);
    EXPECT_EQ(-1, G().PinPadArmed);
}

TEST_F(PinPadDialogue, DebitSaleReadsTheCardTakesThePinAndHasTheAmountConfirmed) {
    devicesim::Device& d = ReadyPad();
    Arm(d);
    d.Send(PadFrame(card))
        .Expect(kAckByte)
        .Expect(PadFrame("Q41"))
        .Answer(kAckByte)
        .Expect(PadFrame(PinCommand()))
        .Answer(kAckByte)
        .Send(PadFrame("71.00000FEDCBA9876543210"))
        .Expect(kAckByte);
    Confirmation(d, "Z43#");
    Close(d);
    EXPECT_EQ(kPinDone, Run());
    ExpectScriptDone(d);
    EXPECT_EQ("4111111111111111", Field(kCount + 1));
    EXPECT_EQ("4111111111111111=2512101000000", Field(kCount + 3));
    EXPECT_EQ("FEDCBA9876543210", Field(kCount + 4));
    EXPECT_EQ(0, G().DeviceBusyFlag);
}

TEST_F(PinPadDialogue, APinBlockAlreadyThereIsNeitherAskedNorConfirmed) {
    devicesim::Device& d = ReadyPad();
    Arm(d);
    d.Send(PadFrame(card)).Expect(kAckByte).Expect(PadFrame("Q41")).Answer(kAckByte);
    Close(d);
    G().FieldValueArray[kCount + 4] = std::string(16, 'P');
    EXPECT_EQ(kPinDone, Run());
    ExpectScriptDone(d);
}

TEST_F(PinPadDialogue, AnyOtherConfirmationRefusesTheSale) {
    devicesim::Device& d = ReadyPad();
    Arm(d);
    d.Send(PadFrame(card))
        .Expect(kAckByte)
        .Expect(PadFrame("Q41"))
        .Answer(kAckByte)
        .Expect(PadFrame(PinCommand()))
        .Answer(kAckByte)
        .Send(PadFrame("71.00000FEDCBA9876543210"))
        .Expect(kAckByte);
    Confirmation(d, "Z43N");
    EXPECT_EQ(kPinEndedOrRefused, Run());
    ExpectScriptDone(d);
}

TEST_F(PinPadDialogue, AShortCardTextIsRefusedAndEndOfTransmissionEndsTheDialogue) {
    {
        devicesim::Device& d = ReadyPad();
        Arm(d);
        d.Send(PadFrame("71." + std::string(22, '4'))).Expect(kAckByte);  // 25 characters
        EXPECT_EQ(kPinCardRefused, Run());
        ExpectScriptDone(d);
    }
    G().PinPadArmed = 0;
    Pad().Send(Bytes({4}));
    EXPECT_EQ(kPinEndedOrRefused, Run());
}

TEST_F(PinPadDialogue, KindFourTakesTheLastCharactersOfItsReplyAsPinBlock) {
    G().AuxDeviceMode = 4;
    devicesim::Device& d = ReadyPad();
    Arm(d);
    const std::string block = std::string(10, 'B') + std::string(16, 'C');
    d.Send(PadFrame(card))
        .Expect(kAckByte)
        .Expect(PadFrame("Q41"))
        .Answer(kAckByte)
        .Expect(PadFrame("704111111111111111" + Bytes({28}) + "CDEBIT"))
        .Answer(kAckByte)
        .Send(PadFrame("71" + block))
        .Expect(kAckByte);
    Confirmation(d, "Z43#");
    Close(d);
    EXPECT_EQ(kPinDone, Run());
    ExpectScriptDone(d);
    EXPECT_EQ(block, Field(kCount + 4));
}

TEST(PinPadWorkingKey, KeysByProcessorLetter) {
    ResetEngineGlobals();
    auto& g = G();
    g.StrStore5x12Tables[1][0] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    struct Case {
        char letter;
        const char* key;
    } cases[] = {{'4', "ABCDEFGHIJKLMNOPQ"},
                 {'Q', "GHIJKLMNOPQRSTUV"},
                 {'o', "KLMNOPQRSTUVWXYZ"},
                 {'u', "KLMNOPQRSTUVWXYZ"},
                 {'r', "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"}};
    for (const Case& c : cases) {
        g.AuthProcessorLetters[0] = c.letter;
        Str key;
        std::int32_t slot = 0;
        PinPadWorkingKey(key, slot);
        EXPECT_EQ(c.key, key) << c.letter;
    }
    g.AuthProcessorLetters[0] = 'E';
    Str key;
    std::int32_t slot = 0;
    PinPadWorkingKey(key, slot);
    EXPECT_EQ(MsgText(550), key);
    ResetEngineGlobals();
}

}  // namespace
}  // namespace zov::testing
