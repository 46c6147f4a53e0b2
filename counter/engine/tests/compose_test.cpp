#include "hostmsg/compose.h"

#include <gtest/gtest.h>

#include "files_test_support.h"
#include "hostmsg/framing.h"
#include "runtime/messages.h"

namespace zov {
namespace {

struct Compose : testing::FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        auto& g = G();
        SetMessage(102, "OPTION D ON");
        SetMessage(103, "NO DIAL TONE");
        SetMessage(104, "NO ANSWER");
        g.TraceBaseName = root + "T";
        g.TraceLevel = 2;
        g.LogFilePrefix = root;
        g.FileDirectory = "VANDRELL.";
        g.CurrentProcessorCode = 'A';
        g.OptionsField5Mode = 0;
        g.WorkString = "C1";
        g.RoleFieldIndexA = g.RoleFieldIndexB = g.SecondAmountFieldIndex = -1;
    }
    // Hands the exchange to the resident line driver ("Q CR"), so no line is needed.
    void ToLineDriver() {
        G().ResidentInterrupt = 172;
        G().KeyboardField0Mode = 4;
    }
    void Step(char entry) {
        G().ChainSubCode = static_cast<unsigned char>(entry);
        ComposeHostMessage();
    }
    Str Trace() { return Read("TDBG"); }
};

TEST_F(Compose, EntrySWithOptionDShowsMessage102AndSendsNothing) {
    auto& g = G();
    g.TrainingMode = -1;
    g.EntryScreenFlag = -1;
    g.TraceLevel = 1;  // the message line goes to standard output
    g.HostSessionBlock.RequestText = "untouched";
    ::testing::internal::CaptureStdout();
    Step('S');
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("OPTION D ON"), std::string::npos);
    EXPECT_EQ(g.HostSessionBlock.RequestText, "untouched");
    EXPECT_EQ(g.MessageKind, 0);
    EXPECT_EQ(g.ProgramChain, "");
}

TEST_F(Compose, SendMessageLineEndsInTheLength) {
    auto& g = G();
    ToLineDriver();
    g.MessageKind = 17;  // sent as prepared
    g.SendText = "ATZ MODEM 12";
    g.OutgoingLength = 12;
    g.ProgramChain = "u ";
    Step(' ');
    EXPECT_EQ(g.ProgramChain, "Q CRu ");
    EXPECT_EQ(g.HostSessionBlock.RequestText, "ATZ MODEM 12");
    const Str trace = Trace();
    EXPECT_NE(trace.find("SEND MESSAGE:ATZ MODEM 12 12"), Str::npos) << trace;
}

// Kinds 1 and 2 go out on the PIN pad's port: the port the set file's communication line gave.
TEST_F(Compose, SecondPortKindsTalkOnTheAuxiliaryPortOfTheSetFile) {
    auto& g = G();
    for (std::int32_t port : {2, 3}) {
        std::filesystem::remove(root + "TDBG");
        g.AuxPortSlot = port;
        g.HostSessionBlock.PortNumber = 1;
        g.MessageKind = 1;
        g.SendText = "PIN PAD";
        g.OutgoingLength = 7;
        Step(' ');
        EXPECT_NE(Trace().find("ActivePort: " + std::to_string(port)), Str::npos) << Trace();
    }
}

TEST_F(Compose, NormalCompositionFramesForTheProcessor) {
    auto& g = G();
    ToLineDriver();
    g.SettlementHeaderText = "H";
    g.SendText = "?SALE 100";
    g.OutgoingLength = 9;
    Step(' ');
    // Processor "A", keyed: code 64 ("@") after the header, then the usual frame.
    const Str body = "H@SALE 100\x03";
    unsigned char lrc = 0;
    for (unsigned char c : body) lrc ^= c;
    EXPECT_EQ(g.HostSessionBlock.RequestText, "\x02" + body + static_cast<char>(lrc));
    EXPECT_EQ(g.SendText, "");
}

TEST_F(Compose, AnEchoOfTheSentMessageIsNoReply) {
    auto& g = G();
    ToLineDriver();
    g.SendText = "?SALE 100";
    Step(' ');
    // The line driver ran the exchange and the line gave back the message itself.
    auto& b = g.HostSessionBlock;
    b.ResultCode = 0;
    b.Kind = 0;
    Step('R');
    EXPECT_EQ(g.ExtensionValue3, "NO ANSWER");
    EXPECT_EQ(g.ExtensionValue3Length, 9);
    EXPECT_EQ(b.ResultCode, -1);
}

TEST_F(Compose, SessionResultWithEmptyReplyNamesTheFailure) {
    auto& g = G();
    ToLineDriver();
    g.SendText = "?SALE 100";
    Step(' ');
    auto& b = g.HostSessionBlock;
    b.RequestText.clear();
    b.RequestLength = 0;
    b.ResultCode = 3;
    Step('R');
    EXPECT_EQ(g.ExtensionValue3, "NO ANSWER NO DIAL TONE");
    EXPECT_EQ(g.ExtensionValue3Length, 22);
}

TEST_F(Compose, ReplyIsHandedOnAndTheSentMessageKept) {
    auto& g = G();
    ToLineDriver();
    g.SendText = "?SALE 100";
    Step(' ');
    const Str sent = g.HostSessionBlock.RequestText;
    g.HostSessionBlock.RequestText = "APPROVED 123456";
    g.HostSessionBlock.RequestLength = 8;
    g.HostSessionBlock.ResultCode = 0;
    Step('R');
    EXPECT_EQ(g.ExtensionValue3, "APPROVED");
    EXPECT_EQ(g.ExtensionValue3Length, 8);
    EXPECT_EQ(g.SendText, sent);
    EXPECT_EQ(g.OutgoingLength, 0);
}

TEST_F(Compose, NoCardDataInTheTraceOrTheMessageLog) {
    auto& g = G();
    ToLineDriver();
    g.MessageLogOption = -1;
    g.SendText = "?4111111111111111 1225 SALE";
    Step(' ');
    const Str trace = Trace();
    EXPECT_EQ(trace.find("4111111111111111"), Str::npos) << trace;
    EXPECT_NE(trace.find("411111******1111"), Str::npos) << trace;
    const Str log = Read("VA261226.LOG");
    EXPECT_EQ(log.find("4111111111111111"), Str::npos) << log;
    EXPECT_NE(log.find("411111******1111"), Str::npos) << log;
    // What goes on the line is the full message.
    EXPECT_NE(g.HostSessionBlock.RequestText.find("4111111111111111"), Str::npos);
}

TEST_F(Compose, OverLongMessagesAreNotSent) {
    auto& g = G();
    g.MessageKind = 16;
    g.SendText = Str(1001, 'A');
    g.OutgoingLength = 1001;
    g.TrainingMode = 0;
    Step(' ');
    EXPECT_EQ(g.HostSessionBlock.RequestLength, 0);
}

// Option D is the start-up switch D: the demonstration (-1) and the training mode (1).
TEST_F(Compose, OptionDComposesTheReplyLocallyWithoutASession) {
    auto& g = G();
    for (std::int32_t mode : {-1, 1}) {
        g.TrainingMode = mode;
        g.SendText = "?SALE 100";
        g.HostSessionBlock.PortNumber = 0;
        g.ExtensionValue3.clear();
        g.ProgramChain.clear();
        Step(' ');
        // No session ran (no line was opened); a local reply stands in the host's place.
        EXPECT_EQ(g.HostSessionBlock.LineUp, 0) << mode;
        EXPECT_EQ(g.ProgramChain, "") << mode;
        EXPECT_FALSE(g.ExtensionValue3.empty()) << mode;
    }
}

Str Framed(const Str& body) {
    unsigned char lrc = 0;
    for (unsigned char c : body + "\x03") lrc ^= c;
    return "\x02" + body + "\x03" + static_cast<char>(lrc);
}

TEST_F(Compose, ParameterDownloadAsksForTheSettingsAndSendsTheTransactionAgain) {
    auto& g = G();
    ToLineDriver();
    g.CurrentProcessorCode = 'Y';
    g.SettlementHeaderText = "HDR";
    g.FieldSeparatorText = "\x1c";
    g.SendText = "?SALE 100";
    Step(' ');
    auto& b = g.HostSessionBlock;
    const Str transaction = b.RequestText;
    EXPECT_EQ(transaction, Framed("HDRSALE 100"));  // "Y": no code byte
    g.ProgramChain.clear();

    // The host announces new settings: the engine asks for them with "960".
    b.RequestText = "00018 NEW SETTINGS";
    b.RequestLength = static_cast<std::int32_t>(b.RequestText.size());
    b.ResultCode = 0;
    Step('R');
    EXPECT_EQ(b.RequestText, Framed("HDR960"));
    EXPECT_EQ(g.ProgramChain, "Q CR");
    g.ProgramChain.clear();

    // The settings arrive: the transaction goes again.
    b.RequestText = "HDR960xxxx5551000\x1c";
    b.RequestLength = static_cast<std::int32_t>(b.RequestText.size());
    b.ResultCode = 0;
    Step('R');
    EXPECT_EQ(b.RequestText, transaction);
    EXPECT_EQ(g.ProgramChain, "Q CR");
}

TEST_F(Compose, ParityIsEvenUnlessTheLineWantsNone) {
    auto& g = G();
    ToLineDriver();
    g.SendText = "?X";
    Step(' ');
    EXPECT_EQ(g.HostSessionBlock.ParityText, "E");
    g.OneKBlockSwitch = -1;
    g.SendText = "?X";
    Step(' ');
    EXPECT_EQ(g.HostSessionBlock.ParityText, "N");
    g.OneKBlockSwitch = 0;
    g.CurrentProcessorCode = 'I';
    g.SettlementPhase = -1;
    g.SendText = "?X";
    Step(' ');
    EXPECT_EQ(g.HostSessionBlock.ParityText, "N");
}

TEST_F(Compose, ProcessorPWhileSettlingSetsTheMessageAsideForStepCr) {
    auto& g = G();
    ToLineDriver();
    g.CurrentProcessorCode = 'P';
    g.SettlementPhase = 2;
    g.SendText = "?BATCH";
    g.ProgramChain = "u ";
    Step(' ');
    EXPECT_EQ(g.ProgramChain, "A Cru ");
    g.ProgramChain.clear();
    Step('r');  // the saved message is built and sent now
    EXPECT_EQ(g.ProgramChain, "Q CR");
    EXPECT_FALSE(g.HostSessionBlock.RequestText.empty());
}

}  // namespace
}  // namespace zov
