#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "forward_db/data_source.h"
#include "jlt_msg.h"
#include "jw_listening_socket.h"
#include "jw_talking_socket.h"
#include "mime_frame.h"
#include "odbc/database.h"
#include "pgwy_svc.h"
#include "service_fixture.h"
#include "setacquirer/set_peers.h"
#include "win32/events.h"

namespace {

using namespace svctest;
using namespace std::string_literals;
using FakeGateway = setpeers::ScriptedGateway;

class PgwySvc : public ServiceFolder {
  protected:
    void SetUp() override {
        ServiceFolder::SetUp();
        forward_db::DataSourceOptions options;
        options.name = "JltPgwy";
        ASSERT_TRUE(forward_db::WriteDataSource(folder_.string(), (folder_ / "jlt.db").string(), options));
        ASSERT_TRUE(db_.OpenEx("DSN=JltPgwy"));
        db_.ExecuteSQL(
            "CREATE TABLE jlt_acquirer (nAcquirerID integer NOT NULL, szBankName varchar(255), "
            "szFQDN varchar(255), szIPAddress varchar(255), nPortNo integer, bInterleavedMsgs bit, "
            "nTransport integer, szHTTP_URL varchar(255), nBatchAdminFunc integer, "
            "PRIMARY KEY (nAcquirerID))");
        Numbers(pgwy::kServiceKey, {{"ListeningPort", 0},
                                    {"MaxNoOfOutgoingConnections", 4},
                                    {"MaxNoOfIncomingConnections", 4},
                                    {"GreetingTimeout", 10},
                                    {"AuthenticatingTimeout", 10},
                                    {"ClosingTimeout", 2},
                                    {"IncomingMaxTimeOut", 30},
                                    {"IncomingMaxRetries", 5},
                                    {"SocketReadTimeOut", 10},
                                    {"RetryTimeOut", 30}});
        Texts(pgwy::kServiceKey, {{"SQLString", *protect::SealText("DSN=JltPgwy")},
                                  {"LogGroup", "LOGDEBUG"}});
    }
    void TearDown() override {
        db_.Close();
        ServiceFolder::TearDown();
    }
    void Acquirer(int id, std::uint16_t port, int interleaved, int transport = 0,
                  const std::string& url = "") {
        db_.ExecuteSQL("INSERT INTO jlt_acquirer VALUES (" + std::to_string(id) +
                       ", 'Bank', 'bank.example', ' 127.0.0.1 ', " + std::to_string(port) + ", " +
                       std::to_string(interleaved) + ", " + std::to_string(transport) + ", '" + url +
                       "', 0)");
    }
    // The merchant service's side: type 52 out, type 53 back.
    struct Merchant {
        JwTalkingSocket socket;
        explicit Merchant(std::uint16_t port) : socket("127.0.0.1", port) { EXPECT_TRUE(socket.Open()); }
        void Request(const std::string& acquirer, const std::string& set) {
            CMessage message(52, pstVersion1);
            ASSERT_TRUE(message.bSetSubMessage(10, acquirer.data(), acquirer.size()));
            ASSERT_TRUE(message.bSetSubMessage(1, set.data(), set.size()));
            std::string bytes(message.ulGetTotalCMessageLen(), '\0');
            unsigned long length = 0;
            message.vWrite(bytes.data(), length);
            ASSERT_TRUE(socket.bWriteIPC(bytes.data(), length));
        }
        // Sub-message 1 of the answer, waited for with the held clock standing: the service's
        // answer needs no time to pass, however long its threads take to give it.
        std::string Answer() {
            const int fd = socket.sGetSockID();
            WaitUntil([fd] { return Readable(fd); }, {fd});
            return Read();
        }
        // "none" when nothing has come while the held clock was moved on `seconds`.
        std::string Answer(int seconds) {
            if (!StepUntilReadable(socket.sGetSockID(), seconds * 1000)) return "none";
            return Read();
        }
        std::string Read() {
            unsigned char* frame = nullptr;
            unsigned long length = 0;
            // The clock is held: the frame's rest is waited for, never timed out.
            if (socket.nReadIPC(&frame, &length, 1) != JwTalkingSocket::kReadDone) return "none";
            std::unique_ptr<unsigned char[]> owned(frame);
            CMessage message(pstVersion1);
            message.vRead(reinterpret_cast<const char*>(frame), length);
            EXPECT_EQ(53u, message.GetMessageA());
            const SubMessage* sub = message.pstGetSubMessage(1);
            return sub && sub->pcData ? std::string(sub->pcData.get(), sub->ulDataLen) : "";
        }
    };

    struct Service : InProcess<pgwy::CPgwyService> {
        Service() : InProcess("PGWY_SET") {}
    };

    gwodbc::CDatabase db_;
};

TEST(PgwyParts, MsgTagsWrapAndTheResponseIsAKeyedHash) {
    EXPECT_EQ(1, pgwy::NextMsgTag(9999));
    EXPECT_EQ(2, pgwy::NextMsgTag(1));
    EXPECT_EQ(1, pgwy::NextMsgTag(0));
    // RFC 4231, case 2.
    EXPECT_EQ("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843",
              pgwy::AuthenticationResponse("Jefe", "what do ya want for nothing?"));
}

TEST(PgwyParts, GatewayLinesAreGreetingsRepliesOrNeither) {
    struct Case {
        const char* line;
        pgwy::GatewayLine::Kind kind;
        const char* text;
        const char* challenge;
    } cases[] = {
        {"+OK|Gateway ready|\n", pgwy::GatewayLine::kOk, "Gateway ready", ""},
        {"+ok|hi|c-1\r\n", pgwy::GatewayLine::kOk, "hi", "c-1"},
        {"+OK|welcome\n", pgwy::GatewayLine::kOk, "welcome", ""},
        {"-ERR|busy\n", pgwy::GatewayLine::kError, "busy", ""},
        {"-err|\n", pgwy::GatewayLine::kError, "", ""},
        {"HELLO\n", pgwy::GatewayLine::kOther, "", ""},
        {"+OK", pgwy::GatewayLine::kOther, "", ""},
    };
    for (const auto& c : cases) {
        const auto parsed = pgwy::ParseGatewayLine(c.line);
        EXPECT_EQ(c.kind, parsed.kind) << c.line;
        EXPECT_EQ(c.text, parsed.text) << c.line;
        EXPECT_EQ(c.challenge, parsed.challenge) << c.line;
    }
}

TEST_F(PgwySvc, CarriesRequestsOverOwnOrSharedConnections) {
    FakeGateway gateway;
    gateway.Start();
    Acquirer(1, gateway.listener.GetPort(), 0);
    Acquirer(2, gateway.listener.GetPort(), 1);
    HoldClock();
    Service service;
    const std::uint16_t port = service.Port();
    ASSERT_NE(0, port);
    Merchant merchant(port);

    merchant.Request("1", "AuthReq\0A"s);
    EXPECT_EQ("ANS:AuthReq\0A"s, merchant.Answer());
    merchant.Request("1", "AuthReq B");
    EXPECT_EQ("ANS:AuthReq B", merchant.Answer());
    EXPECT_EQ(2, gateway.connections.load());
    merchant.Request("2", "one");
    EXPECT_EQ("ANS:one", merchant.Answer());
    merchant.Request("2", "two");
    EXPECT_EQ("ANS:two", merchant.Answer());
    EXPECT_EQ(3, gateway.connections.load());
    merchant.Request("77", "nobody");
    WaitUntil([&] { return Has(1031, "77"); });
    EXPECT_EQ("none", merchant.Answer(1));
    service.Stop();
    const auto received = gateway.Received();
    auto has = [&](const std::string& line) {
        return std::find(received.begin(), received.end(), line) != received.end();
    };
    EXPECT_TRUE(has("1: set-payment 1 binary AuthReq\0A"s));
    // Not interleaved: closed after its answer.
    EXPECT_TRUE(has("1: close Closing Outgoing Socket connection 7bit"));
    EXPECT_TRUE(has("2: set-payment 2 binary AuthReq B"));
    EXPECT_TRUE(has("3: set-payment 3 binary one"));
    EXPECT_TRUE(has("3: set-payment 4 binary two"));
    EXPECT_TRUE(Has(1031, "77"));
}

TEST_F(PgwySvc, AuthenticatesAChallengeWithTheAcquirersSecret) {
    FakeGateway gateway;
    gateway.greeting = "+ok|Gateway ready|c-123\n";
    gateway.reply = "+OK|welcome\n";
    gateway.Start();
    Acquirer(5, gateway.listener.GetPort(), 0);
    Texts("SOFTWARE\\Vostrane\\JLT\\PGWY\\CurrentVersion\\Acquirers\\5",
          {{"Secret", *protect::SealText("s3cret")}});
    HoldClock();
    Service service;
    Merchant merchant(service.Port());
    merchant.Request("5", "req");
    EXPECT_EQ("ANS:req", merchant.Answer());
    service.Stop();
    const auto received = gateway.Received();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ("1: auth " + pgwy::AuthenticationResponse("s3cret", "c-123") + '\0', received[0]);
}

TEST_F(PgwySvc, ARefusedGreetingAndASilentGatewayGetNoAnswer) {
    Numbers(pgwy::kServiceKey, {{"RetryTimeOut", 10}, {"IncomingMaxTimeOut", 35}});
    FakeGateway refusing;
    refusing.greeting = "-ERR|busy\n";
    refusing.Start();
    FakeGateway silent;
    silent.answer = [](const std::string&, const std::string&) { return std::string(); };
    silent.Start();
    Acquirer(1, refusing.listener.GetPort(), 1);
    Acquirer(2, silent.listener.GetPort(), 0);
    HoldClock();
    Service service;
    const std::uint16_t port = service.Port();
    // The merchant service has one request in flight per connection.
    Merchant first(port), second(port);
    const std::int64_t start = win32::clock::elapsed_ms();
    first.Request("1", "r1");
    second.Request("2", "r2");
    const auto sent = [&] {
        const auto received = silent.Received();
        return std::count(received.begin(), received.end(), "1: set-payment 2 binary r2");
    };
    // Resent every RetryTimeOut seconds until given up after IncomingMaxTimeOut; the clock
    // moves once the first copy is out.
    WaitUntil([&] { return sent() >= 1; });
    for (const int copies : {2, 3}) {
        ASSERT_TRUE(StepUntil([&] { return sent() >= copies; }, {}, 60000)) << copies;
        EXPECT_GE(win32::clock::elapsed_ms() - start, (copies - 1) * 10000) << copies;
    }
    EXPECT_EQ("none", second.Answer(60));
    EXPECT_GE(win32::clock::elapsed_ms() - start, 35000);
    EXPECT_TRUE(Has(1040, "35"));
    EXPECT_LE(sent(), 4);
    EXPECT_EQ("none", first.Answer(0));
    service.Stop();
    EXPECT_TRUE(Has(1058));
    EXPECT_EQ(1, refusing.connections.load());
}

// Status answers by class: none answers the request.
TEST_F(PgwySvc, StatusClassesOfTheGateway) {
    struct Case {
        const char* kind;
        const char* delay;
        int id;
    } cases[] = {{"retry", "0", 1080}, {"closing", "", 1078}, {"failed", "", 1076}};
    for (const auto& c : cases) {
        fs::remove(folder_ / "events");
        db_.ExecuteSQL("DELETE FROM jlt_acquirer");
        FakeGateway gateway;
        gateway.answer = [&c](const std::string& tag, const std::string&) {
            CMimeFramerObj mime;
            mime.bSetSETTransportFields("later", "status", "7bit", tag.c_str(), c.kind,
                                        *c.delay ? c.delay : nullptr);
            mime.bMimeEncode();
            return mime.RawMessage();
        };
        gateway.Start();
        Acquirer(1, gateway.listener.GetPort(), 1);
        HoldClock();
        Service service;
        Merchant merchant(service.Port());
        merchant.Request("1", "r");
        // The status is taken when its record is written; no answer follows it.
        WaitUntil([&] { return Has(c.id); });
        EXPECT_EQ("none", merchant.Answer(2)) << c.kind;
        service.Stop();
    }
}

TEST_F(PgwySvc, AnswersTheGatewaysEchoAndItsClose) {
    Numbers(pgwy::kServiceKey, {{"ClosingTimeout", 1}});
    FakeGateway gateway;
    gateway.answer = [](const std::string& tag, const std::string& body) {
        CMimeFramerObj echo, answer, close;
        echo.bSetSETTransportFields("ping", "echo", "7bit", tag.c_str());
        echo.bMimeEncode();
        answer.bSetSETPaymentFields(body.data(), body.size(), "binary", tag.c_str());
        answer.bMimeEncode();
        close.bSetSETTransportFields("bye", "close", "7bit");
        close.bMimeEncode();
        return echo.RawMessage() + answer.RawMessage() + close.RawMessage();
    };
    gateway.Start();
    Acquirer(3, gateway.listener.GetPort(), 1);
    HoldClock();
    Service service;
    Merchant merchant(service.Port());
    merchant.Request("3", "r");
    EXPECT_EQ("r", merchant.Answer());
    // The close-reply goes when the closing time is over (counted from the close's record);
    // the gateway then sees the end.
    WaitUntil([&] { return Has(1070); });
    std::vector<pollfd> ended;
    gateway.ended.AddPollFds(ended);
    const std::int64_t start = win32::clock::elapsed_ms();
    EXPECT_TRUE(StepUntil([&] { return gateway.ended.IsSet(); }, {ended[0].fd}, 20000));
    EXPECT_GE(win32::clock::elapsed_ms() - start, 1000);
    service.Stop();
    const auto received = gateway.Received();
    EXPECT_NE(received.end(), std::find(received.begin(), received.end(), "1: echo-reply ping 7bit"));
    EXPECT_NE(received.end(), std::find(received.begin(), received.end(), "1: close-reply bye 7bit"));
}

// The HTTP road: settest beside the service's program file (this test's, built beside it) posts
// to an HTTP acquirer.
TEST_F(PgwySvc, CarriesARequestThroughTheHttpHelper) {
    for (const bool not_found : {false, true}) {
        fs::remove(folder_ / "events");
        db_.ExecuteSQL("DELETE FROM jlt_acquirer");
        std::vector<std::string> args{HTTP_ACQUIRER, folder_.string()};
        if (not_found) args.push_back("--404");
        Child http("/usr/bin/python3", args);
        const std::uint16_t http_port = http.Port();
        ASSERT_NE(0, http_port);
        Acquirer(9, 1, 0, 1, "http://127.0.0.1:" + std::to_string(http_port) + "/acq");
        HoldClock();
        Service service;
        Merchant merchant(service.Port());
        merchant.Request("9", "Auth\0Req"s);
        if (!not_found) {
            EXPECT_EQ("RES:Auth\0Req"s, merchant.Answer());
        } else {
            // The helper's refusal is recorded; no answer follows it.
            WaitUntil([&] { return Has(1119, "0") || Has(1119, "1"); });
            EXPECT_EQ("none", merchant.Answer(3));
        }
        service.Stop();
        std::ifstream posted(folder_ / "posted", std::ios::binary);
        EXPECT_EQ("Auth\0Req"s, std::string(std::istreambuf_iterator<char>(posted), {}));
    }
}

TEST_F(PgwySvc, SettestPostsTheRequestFileAndKeepsTheAnswer) {
    Child http("/usr/bin/python3", {HTTP_ACQUIRER, folder_.string(), "--404"});
    const std::string url = "http://127.0.0.1:" + std::to_string(http.Port()) + "/x";
    std::ofstream(folder_ / "PGWY_SET.REQ.3", std::ios::binary) << "SETMSG";
    const auto run = [&](std::vector<std::string> args) {
        Child settest(SETTEST_PROGRAM, std::move(args));
        std::string out = settest.Rest();
        return std::make_pair(settest.Wait(), out);
    };
    fs::current_path(folder_);
    const auto [status, out] = run({"3", url, "PGWY_SET.REQ", "PGWY_SET.RES", "1"});
    EXPECT_EQ(1, status);
    std::ifstream error(folder_ / "ERR.PGWY_SET.RES.3");
    EXPECT_EQ("404 Not Found", std::string(std::istreambuf_iterator<char>(error), {}));
    EXPECT_FALSE(fs::exists(folder_ / "PGWY_SET.RES.3"));
    std::ifstream posted(folder_ / "posted", std::ios::binary);
    EXPECT_EQ("SETMSG", std::string(std::istreambuf_iterator<char>(posted), {}));
    std::ifstream headers(folder_ / "posted.headers");
    const std::string sent(std::istreambuf_iterator<char>(headers), {});
    EXPECT_NE(std::string::npos, sent.find("Content-Type: application/set-payment"));
    EXPECT_NE(std::string::npos, out.find("is about to send [6] bytes"));

    const auto [usage_status, usage] = run({"3", url, "PGWY_SET.REQ", "PGWY_SET.RES"});
    EXPECT_EQ(0, usage_status);
    EXPECT_EQ(std::string("Usage:\n") + SETTEST_PROGRAM +
                  " [Thread Index] [URL] [REQ File] [RES File] [Internet Access Type] [Proxy URL]\n",
              usage);
    const auto [bad_status, bad] = run({"3", "ftp://x/", "PGWY_SET.REQ", "PGWY_SET.RES", "1"});
    EXPECT_EQ(0, bad_status);
    EXPECT_NE(std::string::npos, bad.find("AfxParseURL() failed"));
    fs::current_path(fs::temp_directory_path());
}

}  // namespace
