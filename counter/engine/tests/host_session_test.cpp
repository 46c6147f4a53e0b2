#include <gtest/gtest.h>

#include "host/session.h"
#include "host_test_support.h"
#include "shared/scramble.h"

namespace zov::testing {
namespace {

struct Session : HostTest {
    static void Configure(const Str& connect, const Str& numbers, const Str& request, int kind = 0,
                          char host = 'A', int wait = 90) {
        ConfigureSession(connect, numbers, request, kind, host, wait);
    }
};

Str Framed(const Str& text, char check) { return "\x02" + text + "\x03" + Str(1, check); }

TEST_F(Session, GoodBlockIsAcknowledgedAndReturned) {
    Peer peer([](Peer& p) {
        if (p.Got("REQ")) p.Write(Framed("ABC", 0x43));
    });
    Configure("XQ", "", "REQ");
    Run();
    auto& b = G().HostSessionBlock;
    EXPECT_EQ(peer.received, "REQ\x06");
    EXPECT_EQ(b.RequestText, "ABC");
    EXPECT_EQ(b.RequestLength, 3);
    EXPECT_EQ(b.Kind, 3);  // a request went out
    EXPECT_EQ(b.ResultCode, -1);
    EXPECT_NE(TraceText().find("ENQed"), Str::npos);
}

TEST_F(Session, BadCheckGetsNakAndTraceThenTheRepeatIsTaken) {
    int sent = 0;
    Peer peer([&](Peer& p) {
        if (sent == 0 && p.Got("REQ")) {
            p.Write(Framed("ABC", 'D'));
            ++sent;
        }
        if (sent == 1 && p.Got("\x15")) {
            p.Write(Framed("ABC", 'C'));
            ++sent;
        }
    });
    Configure("XQ", "", "REQ");
    Run();
    EXPECT_EQ(peer.received, "REQ\x15\x06");
    EXPECT_EQ(G().HostSessionBlock.RequestText, "ABC");
    const Str trace = TraceText();
    EXPECT_NE(trace.find("LABEL10" + Str(29, ' ') + "|C <> D| 68"), Str::npos) << trace;
}

TEST_F(Session, ThirdBadBlockFails) {
    Peer peer([](Peer& p) {
        if (p.Got("REQ") || p.Got("\x15")) p.Write(Framed("ABC", 'D'));
    });
    Configure("XQ", "", "REQ");
    Run();
    EXPECT_EQ(peer.received, "REQ\x15\x15");
    EXPECT_NE(TraceText().find("retrys"), Str::npos);
    EXPECT_EQ(G().HostSessionBlock.RequestText, "");
    EXPECT_GE(G().HostSessionBlock.ResultCode, 0);
}

TEST_F(Session, BlockModeLineFramesTheRequest) {
    Peer peer(nullptr);
    Configure("X8", "", "HELLO", 0, 'A', 0);
    Run();
    peer.Poll();
    EXPECT_EQ(peer.received, Bytes({'X', 8, 0, 'H', 'E', 'L', 'L', 'O', 255, 255, 255}));
}

TEST_F(Session, AnswerWaitZeroReturnsAtOnce) {
    Peer peer(nullptr);
    Configure("XQ", "", "REQ", 0, 'A', 0);
    Run();
    peer.Poll();
    auto& b = G().HostSessionBlock;
    EXPECT_EQ(peer.received, "REQ");
    EXPECT_EQ(b.RequestText, "");
    EXPECT_EQ(b.RequestLength, 0);
    EXPECT_EQ(b.ResultCode, -1);
    EXPECT_EQ(b.Kind, 0);
    EXPECT_EQ(b.LineUp, -1);  // the line stays up
}

// Answers every modem command with "0" CR, and the dial with the given numeric result.
std::function<void(Peer&)> Modem(std::vector<Str>& dials, const Str& dialResult) {
    return [&dials, dialResult](Peer& p) {
        for (;;) {
            const std::size_t cr = p.received.find('\r', p.seen);
            if (cr == Str::npos) return;
            const Str line = p.received.substr(p.seen, cr - p.seen);
            p.seen = cr + 1;
            const std::size_t at = line.find("AT");
            if (at == Str::npos) continue;
            const Str command = line.substr(at);
            if (command.rfind("ATD", 0) == 0 || command == "ATS0=1") {
                dials.push_back(command);
                p.Write(dialResult + "\r");
            } else {
                p.Write("0\r");
            }
        }
    };
}

TEST_F(Session, AnswerModeAndNoCarrier) {
    std::vector<Str> dials;
    Peer peer(Modem(dials, "3"));
    Configure("", "5551234", "", 4);
    G().HostSessionBlock.ModemCommand = "ATZ~ATDT";
    Run();
    ASSERT_EQ(dials, std::vector<Str>{"ATS0=1"});
    EXPECT_NE(peer.received.find("ATZ\rATS0=1\r"), Str::npos);
    EXPECT_EQ(G().HostSessionBlock.ResultCode, 18);
    EXPECT_NE(TraceText().find("LABEL18"), Str::npos);
}

TEST_F(Session, NumberListRedialsFromTheFirstEntry) {
    std::vector<Str> dials;
    Peer peer(Modem(dials, "3"));
    Configure("", "5551111A55B2D222", "REQ");
    G().HostSessionBlock.RedialLimit = 2;
    Run();
    ASSERT_GE(dials.size(), 3u);
    EXPECT_EQ(dials[0], "ATDT5551111");
    EXPECT_EQ(dials[1], "ATDT55W2,222");
    EXPECT_EQ(dials[2], "ATDT5551111");
    EXPECT_EQ(dials.size(), 6u);  // the limit ends it
    EXPECT_NE(TraceText().find("ZqComQuit:"), Str::npos);
    EXPECT_EQ(G().HostSessionBlock.Kind, 9);  // abandoned before the request went out
}

TEST_F(Session, LoginScriptSendsExpectsPausesAndHidesTheSend) {
    bool prompted = false;
    Peer peer([&](Peer& p) {
        if (!prompted && p.Got("abc")) {
            p.Write("..xyz");
            prompted = true;
        }
        if (prompted && p.Got("REQ")) p.Write(Framed("OK", 'O' ^ 'K' ^ 3));
    });
    Configure("XLSabc|Rxyz|P5", "", "REQ");
    Run();
    EXPECT_EQ(G().HostSessionBlock.RequestText, "OK");
    const Str trace = TraceText();
    EXPECT_EQ(trace.find("abc"), Str::npos) << trace;
    EXPECT_NE(trace.find("login:S*"), Str::npos);
    EXPECT_NE(trace.find("login:Rxyz"), Str::npos);
}

TEST_F(Session, ScrambledLoginCommandIsNotTracedAndTheLevelComesBack) {
    Str scrambled;
    std::int32_t key = G().LoginScriptKey;
    StrScrambleHex(scrambled, key, "Ssecret");
    Peer peer([](Peer& p) {
        if (p.Got("REQ")) p.Write(Framed("OK", 'O' ^ 'K' ^ 3));
    });
    Configure("XLX" + scrambled + "|P1", "", "REQ");
    Run();
    EXPECT_EQ(peer.received.substr(0, 6), "secret");
    EXPECT_EQ(G().TraceLevel, 2);
    const Str trace = TraceText();
    EXPECT_EQ(trace.find("secret"), Str::npos) << trace;
    EXPECT_NE(trace.find("login:P1"), Str::npos);  // tracing resumes after the command
}

TEST_F(Session, ResendingKindStopsAtItsLimit) {
    Peer peer(nullptr);
    Configure("XQ", "", "R", 2);
    Run();
    peer.Poll();
    EXPECT_EQ(peer.received, Str(1 + kMaxTimeoutResends, 'R'));
    EXPECT_EQ(G().HostSessionBlock.RequestText, "");
}

TEST_F(Session, CloseOnlyReturnsKindZero) {
    Peer peer(nullptr);
    Configure("XQ", "", "REQ", 0, 'A', 0);
    Run();  // leaves the line up
    Configure("XQ", "", "", 15);
    Run();
    EXPECT_EQ(G().HostSessionBlock.Kind, 0);
    EXPECT_EQ(G().HostSessionBlock.PortOpen, 0);
}

}  // namespace
}  // namespace zov::testing
