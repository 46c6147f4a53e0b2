// The hub request object against a hub on a loopback port: the record it sends, the reply keys
// it reads, and the errors of each way the exchange can fail.
#include "auth_xapi.h"

#include <gtest/gtest.h>

#include <thread>

#include "fake_hub.h"
#include "win32/clock.h"

namespace hubpay::testing {
namespace {

std::string Prefixed(const std::string& text) { return std::string(kErrorPrefix) + text; }

CAuthXAPI Sale(std::uint16_t port) {
    CAuthXAPI api;
    api.host = "127.0.0.1";
    api.port = port;
    api.request["TYPE"] = "NA";
    api.request["PANN"] = "4111111111111111";
    api.request["AMNT"] = "19.99";
    return api;
}

TEST(AuthXApi, SendsTheFieldsSetAndReadsTheFirstMatchOfEachReplyKey) {
    FakeHub hub;
    hub.Answer({"KifaRT002011\tXAUTH=9\tAUTH=1\tSTAT=A\tRSPT=APPROVED\x1E"});
    CAuthXAPI api = Sale(hub.Port());
    api.request["MRCH"] = "M1";
    api.reply["CTYP"] = "kept";
    ASSERT_TRUE(api.SendTransaction()) << api.errorText;
    EXPECT_EQ(hub.Received(),
              std::vector<std::string>{
                  "KifaIT002011\tTYPE=NA\tPANN=4111111111111111\tAMNT=19.99\tMRCH=M1\x1E"});
    EXPECT_EQ(api.reply["AUTH"], "9");
    EXPECT_EQ(api.reply["STAT"], "A");
    EXPECT_EQ(api.reply["RSPT"], "APPROVED");
    EXPECT_EQ(api.reply["CTYP"], "kept") << "a key the reply lacks stays as it was";
    EXPECT_EQ(api.errorCode, 0);
    EXPECT_EQ(api.lastReply, "KifaRT002011\tXAUTH=9\tAUTH=1\tSTAT=A\tRSPT=APPROVED\x1E");
}

TEST(AuthXApi, FailuresGiveTheirCodeAndText) {
    struct Case {
        std::optional<std::string> answer;
        int code;
        std::string text;
    } const cases[] = {
        {std::nullopt, -1, "WinSock: Empty string returned!"},
        {"KifaRT002011\tAUTH=1", -1, "WinSock: Empty string returned!"},
        {std::string(2048, 'x'), -1, "WinSock: Message too long"},
    };
    for (const Case& c : cases) {
        FakeHub hub;
        hub.Answer({c.answer});
        CAuthXAPI api = Sale(hub.Port());
        EXPECT_FALSE(api.SendTransaction());
        EXPECT_EQ(api.errorCode, c.code);
        EXPECT_EQ(api.errorText, Prefixed(c.text));
    }
    // Nobody listens on the port of a hub that has gone.
    std::uint16_t gone = 0;
    {
        FakeHub hub;
        gone = hub.Port();
    }
    CAuthXAPI refused = Sale(gone);
    EXPECT_FALSE(refused.SendTransaction());
    EXPECT_EQ(refused.errorCode, 10061);
    EXPECT_EQ(refused.errorText,
              Prefixed("WinSock: Connection refused, server application may not be available"));
    EXPECT_EQ(WinSockText(99999), "WinSock: Unrecognizable Socket error");
    EXPECT_EQ(WinSockText(11001), "WinSock: Host not found");
}

TEST(AuthXApi, AValueThatWouldCutTheRecordIsNotSent) {
    for (const std::string& bad :
         {std::string("1\tMain"), std::string("A\x1E"), std::string("A\0B", 3)}) {
        FakeHub hub;
        CAuthXAPI api = Sale(hub.Port());
        api.request["AVSA"] = bad;
        EXPECT_FALSE(api.SendTransaction());
        EXPECT_EQ(api.errorCode, -1);
        EXPECT_EQ(api.errorText, Prefixed("Invalid character in AVSA"));
        EXPECT_TRUE(hub.Received().empty());
    }
}

TEST(AuthXApi, AHubThatNeverAnswersTimesOutByThePlatformClock) {
    win32::clock::use_manual({2026, 12, 30, 10, 0, 0, 0});
    {
        FakeHub hub;
        hub.Hold();
        CAuthXAPI api = Sale(hub.Port());
        bool sent = true;
        std::thread exchange([&] { sent = api.SendTransaction(); });
        hub.WaitReceived();
        win32::clock::advance_ms(kExchangeTimeoutMs);
        exchange.join();
        EXPECT_FALSE(sent);
        EXPECT_EQ(api.errorCode, 10060);
        EXPECT_EQ(api.errorText, Prefixed("WinSock: Connection timed out"));
    }
    win32::clock::use_real();
}

}  // namespace
}  // namespace hubpay::testing
