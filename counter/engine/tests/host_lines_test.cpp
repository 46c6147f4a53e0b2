#include <gtest/gtest.h>

#include "host/file_transfer.h"
#include "host/session.h"
#include "host_test_support.h"
#include "hostmsg/compose.h"
#include "runtime/str_runtime.h"

namespace zov::testing {
namespace {

// A dialled session on COM1: the peer plays the modem until the dial is answered with a numeric
// connect, then the host through the script.
struct Lines : HostTest {
    static void Configure(const Str& connect, const Str& numbers, const Str& request,
                          char host = 'A') {
        ConfigureSession(connect, numbers, request, 0, host, 90);
    }
};

std::function<void(Peer&)> DialThen(std::function<void(Peer&)> host) {
    auto connected = std::make_shared<bool>(false);
    return [connected, host](Peer& p) {
        if (!*connected) {
            if (!p.Got("ATDT") || !p.Got("\r")) return;
            *connected = true;
            p.Write("1\r");
        }
        host(p);
    };
}

Str Block(const Str& text) {
    char lrc = 3;
    for (char c : text) lrc ^= c;
    return "\x02" + text + "\x03" + Str(1, lrc);
}

TEST_F(Lines, NetworkLinePollsWithItsIdAndRepeatsABadBlockAfterTheRepeatPoll) {
    int stage = 0;
    Peer peer(DialThen([&](Peer& p) {
        if (stage == 0 && p.Got(".\r")) {
            p.Write("\r\nDATAPAC: 3020 0117\r");
            ++stage;
        }
        if (stage == 1 && p.Got("41\r")) {
            p.Write("A");  // the poll with the network id
            ++stage;
        }
        if (stage == 2 && p.Got("REQ")) {
            p.Write("\x02OK\x03" + Str(1, 'X'));  // bad check
            ++stage;
        }
        if (stage == 3 && p.Got("\x15")) {
            // The repeat poll (id with bit 4) starts the block without STX.
            p.Write("QOK\x03" + Str(1, static_cast<char>(2 ^ 'O' ^ 'K')));
            ++stage;
        }
    }));
    Configure("N41", "555", "REQ");
    Run();
    EXPECT_EQ(stage, 4);
    EXPECT_EQ(G().HostSessionBlock.RequestText, "OK");
    EXPECT_NE(peer.received.find("REQ\x15\x06"), Str::npos);
    EXPECT_NE(TraceText().find("Netid: 65"), Str::npos);
}

TEST_F(Lines, NetworkBannerWithoutTheNetworkNameFails) {
    Peer peer(DialThen([](Peer& p) {
        if (p.Got(".\r")) p.Write("\r\nWELCOME TO NOWHERE\r");
    }));
    Configure("N41", "555", "REQ");
    Run();
    EXPECT_EQ(peer.received.find("41\r"), Str::npos);
    EXPECT_EQ(G().HostSessionBlock.Kind, 9);
    EXPECT_GE(G().HostSessionBlock.ResultCode, 0);
}

TEST_F(Lines, FileServiceDialogueAnswersEachPromptThenTakesTheStart) {
    int stage = 0;
    Peer peer(DialThen([&](Peer& p) {
        const char* prompts[] = {"Your name?", "Press return to continue?", "File:", "upload now."};
        const char* answers[] = {"\r", "SHOP7\r", "\r", "C\r"};
        if (stage < 4 && p.Got(answers[stage])) {
            p.Write(prompts[stage]);
            ++stage;
        }
        if (stage == 4) {
            p.Write("C");
            ++stage;
        }
        if (stage == 5 && p.Got("REQ")) {
            p.Write(Block("OK"));
            ++stage;
        }
    }));
    Configure("YSHOP7", "555", "REQ");
    Run();
    EXPECT_EQ(stage, 6);
    EXPECT_EQ(G().HostSessionBlock.RequestText, "OK");
}

struct TypeCase {
    Str connect;
    Str banner;
    Str expected;  // what the terminal sends in answer, in order
};

TEST_F(Lines, PromptDialoguesOfLineTypes) {
    const TypeCase cases[] = {
        {"BPW", "abcd:", "A\bPW\r"},
        {"IPW", "abcd:", "A\rPW\r\r"},
        {"UPW", "xT", "\r\r\nCX\r"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.connect);
        TearDown();
        SetUp();
        int stage = 0;
        Peer peer(DialThen([&](Peer& p) {
            if (stage == 0) {
                p.Write(tc.banner);
                ++stage;
            }
            if (stage == 1 && p.Got(tc.expected)) {
                p.Write("\x05");
                ++stage;
            }
            if (stage == 2 && p.Got("REQ")) {
                p.Write(Block("OK"));
                ++stage;
            }
        }));
        Configure(tc.connect, "555", "REQ");
        Run();
        EXPECT_EQ(stage, 3);
        EXPECT_EQ(G().HostSessionBlock.RequestText, "OK");
    }
}

TEST_F(Lines, QLineOperationsExpectSendAndEnd) {
    int stage = 0;
    Peer peer(DialThen([&](Peer& p) {
        if (stage == 0) {
            p.Write("zX");
            ++stage;
        }
        if (stage == 1 && p.Got("AB")) {
            p.Write("\x05");
            ++stage;
        }
        if (stage == 2 && p.Got("REQ")) {
            p.Write(Block("OK"));
            ++stage;
        }
    }));
    // Lead-in, "0" expect "X", "2" send 41 42, "F" end.
    Configure(
        "Q-0X0924142"
        "9F",
        "1555", "REQ");
    Run();
    EXPECT_EQ(stage, 3);
    EXPECT_EQ(G().HostSessionBlock.RequestText, "OK");
}

TEST_F(Lines, ModemResetAfterTheHangUp) {
    int stage = 0;
    Peer peer(DialThen([&](Peer& p) {
        if (stage == 0) {
            p.Write("\x05");
            ++stage;
        }
        if (stage == 1 && p.Got("REQ")) {
            p.Write(Block("OK"));
            ++stage;
        }
        if (stage == 2 && p.Got("ATZ\r")) {
            p.Write("OK\r");
            ++stage;
        }
    }));
    Configure("", "555", "REQ");
    G().HostSessionBlock.ModemCommand = "ATDT|ATZ";
    Run();
    EXPECT_EQ(stage, 3);
    EXPECT_EQ(G().HostSessionBlock.RequestText, "OK");
    EXPECT_NE(peer.received.find("AT\rATZ\r"), Str::npos);
    EXPECT_EQ(peer.received.find("ATZ\r", peer.received.find("ATZ\r") + 1), Str::npos);  // once
    EXPECT_EQ(G().HostSessionBlock.PortOpen, 0);
}

// A poll session on a line left up: with nothing waiting from the host, the terminal answers the
// poll with EOT at once and ends the exchange, without a time-out.
TEST_F(Lines, PollSessionAnswersAPassWithoutACharacterWithEot) {
    Peer peer(nullptr);
    Configure("XQ", "", "REQ");
    G().HostSessionBlock.AnswerWait = 0;  // no answer expected: the line stays up
    Run();
    peer.Poll();
    ASSERT_EQ(G().HostSessionBlock.LineUp, -1);
    ASSERT_EQ(peer.received, "REQ");

    auto& b = G().HostSessionBlock;
    b.Kind = 5;
    b.RequestText.clear();
    b.RequestLength = 0;
    b.AnswerWait = 90;
    const std::size_t traced = TraceText().size();
    Run();
    peer.Poll();
    EXPECT_EQ(peer.received, "REQ\x04");
    EXPECT_EQ(b.Kind, 5);  // no request went out
    EXPECT_EQ(b.RequestText, "");
    EXPECT_EQ(b.LineUp, -1);
    EXPECT_EQ(TraceText().find("timewait", traced), Str::npos);
}

// The close step ("CE") that ends a file transfer hangs up the line that the transfer's sessions
// left up: the host-exchange step keeps the session's line-up mark for it.
TEST_F(Lines, CloseStepAfterAFileTransferClosesTheLine) {
    auto& g = G();
    SetMessage(5, "HOST REFUSED");
    SetMessage(104, "NO ANSWER");
    SetMessage(106, "CANCELLED");
    g.LogFilePrefix = root;
    g.FileDirectory = "VANDRELL.";
    g.CurrentProcessorCode = 'A';
    g.RoleFieldIndexA = g.RoleFieldIndexB = g.SecondAmountFieldIndex = -1;
    g.HostPortSlot = 1;
    g.LineConnectTexts[1] = "XQ";  // a transfer runs on the alternate line
    auto& b = g.HostSessionBlock;
    b.AnswerWait = 90;
    b.LineBaudRates = {2400, 2400};
    g.BatchProcessorCode = 'D';  // a plain sender: no control records
    Peer peer([](Peer& p) {
        if (p.Got("C")) p.Write("\x04");  // the sender has nothing to send
    });
    auto step = [&](char letter, char sub) {
        ASSERT_EQ(StrLeft(g.ProgramChain, 2), Str(1, letter) + sub);
        g.ProgramChain = StrMidFrom(g.ProgramChain, 3);
        g.ChainSubCode = static_cast<unsigned char>(sub);
        if (letter == 'C')
            ComposeHostMessage();
        else
            SpecialFileTransfer();
    };
    g.ChainSubCode = 'R';
    SpecialFileTransfer();
    step('C', ' ');  // the real exchange: "C" out, EOT back
    ASSERT_EQ(g.ExtensionValue3, "\x04");
    EXPECT_EQ(g.SessionLineState, -1);
    EXPECT_NE(b.PortOpen, 0);
    step('X', '1');
    // The rest of the closing handshake is played without the line.
    const Str emptyHeader =
        "\x01" + Str(1, '\0') + "\xff" + Str(128, '\0') + StrCrc16(Str(128, '\0'));
    const Str answers[] = {"\x04", "\x04", emptyHeader, ""};
    for (const Str& answer : answers) {
        ASSERT_EQ(g.ProgramChain, "C X1");
        g.ProgramChain = "X1";
        g.ExtensionValue3 = answer;
        g.ExtensionValue3Length = StrLen(answer);
        step('X', '1');
    }
    ASSERT_EQ(g.ProgramChain, "CE");
    EXPECT_EQ(g.AnswerText, "OK");
    step('C', 'E');
    EXPECT_EQ(b.PortOpen, 0);
    EXPECT_EQ(g.SessionLineState, 0);
    EXPECT_NE(TraceText().find("Port CLOSE"), Str::npos);
    peer.Poll();
    EXPECT_EQ(peer.received, "C");  // the close step sends nothing
}

}  // namespace
}  // namespace zov::testing
