#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "acq_serv_if.h"
#include "front_serv.h"
#include "jw_listening_socket.h"
#include "jw_talking_socket.h"
#include "mime_frame.h"
#include "service_fixture.h"
#include "setacquirer/set_peers.h"
#include "win32/events.h"

namespace {

using namespace svctest;
using namespace std::string_literals;
using Party = setpeers::MimeParty;

// A payment service in the test: answers "ANS:" and the SET message, once `release` is set.
struct FakePaymentService {
    JwListeningSocket listener;
    win32::Event release{true, true};
    win32::Event stop{true, false};
    std::thread thread;

    FakePaymentService() {
        EXPECT_TRUE(listener.Open("127.0.0.1", 0));
        thread = std::thread([this] { Serve(); });
    }
    ~FakePaymentService() {
        stop.Set();
        release.Set();
        thread.join();
    }
    void Serve() {
        win32::Event accept(false, false);
        listener.BindEvent(accept);
        win32::Waitable* objects[] = {&stop, &accept};
        while (win32::wait_for_any(objects, win32::kInfinite) == 1) {
            const int fd = listener.Accept();
            if (fd < 0) continue;
            JwTalkingSocket socket(fd, nullptr);
            std::string buffer(5000, '\0');
            unsigned long got = 0;
            if (socket.nReadIPC(buffer.data(), 5000, got, 10) != JwTalkingSocket::kReadDone) continue;
            const AcqServPayload request = ReadAcqServPayload(buffer.substr(0, got), nullptr);
            win32::wait_for_one(release, win32::kInfinite);
            const std::string answer = "ANS:" + request.set;
            const std::string text =
                AcqServIPCMsg(nullptr, reinterpret_cast<const std::uint8_t*>(answer.data()),
                              static_cast<unsigned>(answer.size()))
                    .Text();
            socket.bWriteIPC(text.data(), static_cast<unsigned long>(text.size()));
        }
        listener.Close();
    }
};

class FrontServ : public ServiceFolder {
  protected:
    struct Service : InProcess<frontserv::CFrontServService> {
        Service() : InProcess("FrontServ") {}
    };
    void Settings(std::uint16_t payment_port,
                  std::initializer_list<std::pair<const char*, std::int64_t>> changes = {}) {
        Numbers(frontserv::kServiceKey, {{"ListenPortNo", 0},
                                         {"MaxConnThreadsAllowed", 4},
                                         {"MaxMsgThreadsAllowed", 4},
                                         {"AcceptTimeOut", 30},
                                         {"InActivityTimeOut", 30},
                                         {"CloseTimeOut", 30},
                                         {"ConnThreadsToDieTimeOut", 2},
                                         {"PaymentServicePortNo", payment_port},
                                         {"PaymentServiceTimeOut", 10},
                                         {"PaymentServiceMaxResponseLen", 40000},
                                         {"DebugLoopbackIfNoResponse", 0}});
        for (const auto& [name, value] : changes)
            ASSERT_TRUE(registry::write_integer(kHive, frontserv::kServiceKey, name, value));
        Texts(frontserv::kServiceKey, {{"GreetingNoChallengeMsg", "+OK|FrontServ ready|"},
                                       {"PaymentServiceHostName", "127.0.0.1"},
                                       {"ListenAddress", "127.0.0.1"},
                                       {"LogGroup", "LOGDEBUG"}});
    }
};

TEST_F(FrontServ, GreetsEchoesForwardsAndClosesOnRequest) {
    FakePaymentService payment;
    Settings(payment.listener.GetPort());
    HoldClock();
    Service service;
    const std::uint16_t port = service.Port();
    ASSERT_NE(0, port);
    Party party(port);
    EXPECT_EQ("+OK|FrontServ ready|\0"s, party.greeting);

    ASSERT_TRUE(party.Control("echo", "ping"));
    CMimeFramerObj reply;
    ASSERT_TRUE(party.Receive(reply));
    EXPECT_STREQ("echo-reply", reply.pszGetControl());
    EXPECT_EQ("ping", reply.Body());
    EXPECT_STREQ("7bit", reply.pszGetContentTransferEncoding());

    ASSERT_TRUE(party.Payment("Auth\0Req"s, "T7"));
    ASSERT_TRUE(party.Receive(reply));
    EXPECT_STREQ("set-payment", reply.pszGetContentType());
    EXPECT_STREQ("t7", reply.pszGetMsgTag());
    EXPECT_STREQ("binary", reply.pszGetContentTransferEncoding());
    EXPECT_EQ("ANS:Auth\0Req"s, reply.Body());

    ASSERT_TRUE(party.Control("close", "bye"));
    ASSERT_TRUE(party.Receive(reply));
    EXPECT_STREQ("close-reply", reply.pszGetControl());
    EXPECT_EQ("bye", reply.Body());
    ASSERT_TRUE(party.Payment("late", "T8"));
    ASSERT_TRUE(party.Receive(reply));
    EXPECT_STREQ("status", reply.pszGetControl());
    EXPECT_STREQ("t8", reply.pszGetMsgTag());
    EXPECT_EQ("Socket Connection is closing, resend on another connection", reply.Body());
    ASSERT_TRUE(party.Control("close-reply", "bye"));
    EXPECT_TRUE(party.Closed());
    EXPECT_TRUE(Has(1030));
    // A party still connected when the service stops is told so.
    Party staying(port);
    service.Stop();
    ASSERT_TRUE(staying.Receive(reply));
    EXPECT_STREQ("close", reply.pszGetControl());
    EXPECT_EQ("User stopping this service", reply.Body());
}

TEST_F(FrontServ, StopsOnItsSignalTellingThePartiesStillConnected) {
    FakePaymentService payment;
    Settings(payment.listener.GetPort());
    Child service(FRONTSERV_PROGRAM, {"run"});
    const std::uint16_t port = service.Port();
    ASSERT_NE(0, port);
    Party staying(port);
    EXPECT_EQ("+OK|FrontServ ready|\0"s, staying.greeting);
    ::kill(service.pid, SIGTERM);
    CMimeFramerObj reply;
    ASSERT_TRUE(staying.Receive(reply));
    EXPECT_STREQ("close", reply.pszGetControl());
    EXPECT_EQ("User stopping this service", reply.Body());
    EXPECT_EQ(0, service.Wait());
}

TEST_F(FrontServ, TimersEndSilentAndIdleConnections) {
    FakePaymentService payment;
    Settings(payment.listener.GetPort(), {{"AcceptTimeOut", 30}, {"InActivityTimeOut", 60}});
    HoldClock();
    Service service;
    const std::uint16_t port = service.Port();
    ASSERT_NE(0, port);
    {
        Party silent(port);
        EXPECT_EQ('\0', silent.greeting.back());
        const std::int64_t start = win32::clock::elapsed_ms();
        ASSERT_TRUE(StepUntilReadable(silent.socket.sGetSockID()));
        EXPECT_GE(win32::clock::elapsed_ms() - start, 30000);
        EXPECT_TRUE(silent.Closed());
    }
    EXPECT_TRUE(Has(1034));
    EXPECT_FALSE(Has(1026));  // no "close" for a party that never spoke

    Party idle(port);
    ASSERT_TRUE(idle.Control("echo", "x"));
    CMimeFramerObj reply;
    ASSERT_TRUE(idle.Receive(reply));
    const std::int64_t spoke = win32::clock::elapsed_ms();
    ASSERT_TRUE(StepUntilReadable(idle.socket.sGetSockID()));
    EXPECT_GE(win32::clock::elapsed_ms() - spoke, 60000);
    ASSERT_TRUE(idle.Receive(reply));
    EXPECT_STREQ("close", reply.pszGetControl());
    EXPECT_EQ("Socket Connection will close due to inactivity", reply.Body());
}

TEST_F(FrontServ, DropsAMessageWithNoFreeSlotAndLoopsBackWithoutAPaymentService) {
    FakePaymentService payment;
    payment.release.Reset();
    Settings(payment.listener.GetPort(), {{"MaxMsgThreadsAllowed", 1}});
    HoldClock();
    auto service = std::make_unique<Service>();
    const std::uint16_t port = service->Port();
    ASSERT_NE(0, port);
    Party party(port);
    ASSERT_TRUE(party.Payment("first", "1"));
    ASSERT_TRUE(party.Payment("second", "2"));
    // The echo is read after both: once it is answered, the second has met the full table.
    ASSERT_TRUE(party.Control("echo", "sync"));
    CMimeFramerObj reply;
    ASSERT_TRUE(party.Receive(reply));
    EXPECT_STREQ("echo-reply", reply.pszGetControl());
    EXPECT_TRUE(Has(1012, "1"));
    payment.release.Set();
    ASSERT_TRUE(party.Receive(reply));
    EXPECT_EQ("ANS:first", reply.Body());
    service.reset();

    // Nothing listens on the payment service's port now.
    std::uint16_t down = 0;
    {
        JwListeningSocket probe;
        ASSERT_TRUE(probe.Open("127.0.0.1", 0));
        down = probe.GetPort();
    }
    Settings(down, {{"DebugLoopbackIfNoResponse", 1}});
    Service again;
    Party loop(again.Port());
    ASSERT_TRUE(loop.Payment("mine\0"s, "L1"));
    ASSERT_TRUE(loop.Receive(reply));
    EXPECT_EQ("mine\0"s, reply.Body());
    EXPECT_STREQ("l1", reply.pszGetMsgTag());
    EXPECT_TRUE(Has(1052));
    EXPECT_TRUE(Has(1045, "127.0.0.1"));
}

}  // namespace
