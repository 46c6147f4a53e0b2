#include <gtest/gtest.h>

#include <sstream>

#include "acq_serv.h"
#include "acq_serv_if.h"
#include "front_serv.h"
#include "mime_frame.h"
#include "forward_db/data_source.h"
#include "jw_log.h"
#include "jw_talking_socket.h"
#include "msg_hand.h"
#include "service_fixture.h"

namespace {

using namespace svctest;
using namespace std::string_literals;
constexpr char kPin[] = "4711";
constexpr char kAcquirerPin[] = "acq-secret";

class AcqServ : public ServiceFolder {
  protected:
    void SetUp() override {
        ServiceFolder::SetUp();
        fs::create_directories(folder_ / "vostrane" / "msgs");
        fs::create_directories(folder_ / "vostrane" / "qvnstub");
        fs::create_symlink(ACQUIRER_PROGRAM, folder_ / "vostrane" / "qvnstub" / "acquirer");
        forward_db::DataSourceOptions options;
        options.name = "AcqServ";
        ASSERT_TRUE(forward_db::WriteDataSource(folder_.string(), (folder_ / "acq.db").string(),
                                                options));
        {
            gwodbc::CDatabase db;
            ASSERT_TRUE(db.OpenEx("DSN=AcqServ"));
            setkit::ToolkitAppContext context;
            context.hdbc = db.m_hdbc;
            ASSERT_EQ(0, setkit::Install(context, {reinterpret_cast<const std::uint8_t*>(kPin), 4},
                                         {1000}));
        }
        WriteSettings();
        Control("pin.expected", kAcquirerPin);
    }
    // A file of the acquirer program's stand-in.
    void Control(const char* name, const std::string& text) {
        std::ofstream(folder_ / "vostrane" / "msgs" / name, std::ios::binary) << text;
    }
    void WriteSettings() {
        Texts(acqserv::kServiceKey, {{"LogGroup", "LOGDEBUG"}});
        Numbers(acqserv::kServiceKey, {{"PortNo", 0},
                                       {"MaxConnThreadsAllowed", 2},
                                       {"AcceptTimeOut", 1},
                                       {"ConnThreadsToDieTimeOut", 1}});
        Texts(acqserv::kSpecialKey,
              {{"SPayPin", *protect::SealText(kPin)}, {"AcqPin", *protect::SealText(kAcquirerPin)}});
        Texts(acqserv::kPayMsgKey, {{"szAuthProcHostName", "127.0.0.1"},
                                    {"szAuthMsgFormatFile", "auth.fmt"},
                                    {"szAuthDownSETResponseCode", "96"},
                                    {"szAuthDownAuthCode", "000000"},
                                    {"szLogFilePathInSETMsg", "in.log"},
                                    {"szLogFilePathOutSETMsg", "out.log"},
                                    {"szSQLOpenString", *protect::SealText("DSN=AcqServ")},
                                    {"szSystemTraceAuditNo", "000041"}});
        Numbers(acqserv::kPayMsgKey, {{"dwAuthProcPortNo", 9},
                                      {"dwAuthProcResponseTimeoutSeconds", 30},
                                      {"dwMsgStaleMinutes", 10},
                                      {"dwMsgPostDateToleranceMinutes", 5},
                                      {"dwPReqPostDateToleranceMinutes", 5},
                                      {"dwSendBlankAuthCodeOnNonApproval", 0},
                                      {"dwTestMode", 1},
                                      {"dwSetTimeZone", 1}});
    }

    struct Service : InProcess<acqserv::CAcqServService> {
        Service() : InProcess("AcqServ") {}
    };
    // One frame out, the reply frame back whole ("FF", five digits, payload); empty when the
    // service closed without one. The clock moves while the service has not answered.
    static std::string Exchange(std::uint16_t port, const std::string& payload) {
        JwTalkingSocket socket("127.0.0.1", port);
        EXPECT_TRUE(socket.Open());
        EXPECT_TRUE(socket.bWriteIPC(payload.data(), static_cast<unsigned long>(payload.size())));
        if (win32::clock::is_held()) {
            EXPECT_TRUE(StepUntilReadable(socket.sGetSockID()));
        }
        return ReadAll(socket);
    }
    // Until a whole frame has come, or the service closed.
    static std::string ReadAll(JwTalkingSocket& socket) {
        std::string text;
        unsigned char buffer[4096];
        while (text.size() < 7 || text.size() < 7 + std::stoul(text.substr(2, 5))) {
            unsigned long got = 0;
            if (socket.nReadNBytes(buffer, sizeof buffer, &got, 10, 0) != JwTalkingSocket::kReadDone ||
                got == 0)
                break;
            text.append(reinterpret_cast<const char*>(buffer), got);
        }
        return text;
    }
    static std::string Request(const std::string& set) {
        AcqServIPCMsg message(nullptr, reinterpret_cast<const std::uint8_t*>(set.data()),
                              static_cast<unsigned>(set.size()));
        return message.Text();
    }
};

TEST_F(AcqServ, AnswersEachRequestThroughTheAcquirerProgram) {
    HoldClock();
    Service service;
    const std::uint16_t port = service.Port();
    ASSERT_NE(0, port);
    // Advanced once at the start.
    EXPECT_EQ("000042", registry::read_string(kHive, acqserv::kPayMsgKey, "szSystemTraceAuditNo"));

    EXPECT_EQ("FF00033000700000000000000000000000003" + "a\0b"s,
              Exchange(port, Request("a\0b"s)));
    // What the acquirer program was given stays the service's: owner-only.
    const auto request = fs::status(folder_ / "vostrane" / "msgs" / "mer.acq").permissions();
    EXPECT_EQ(fs::perms::none, request & (fs::perms::group_all | fs::perms::others_all));

    Control("answer.fixed", "");
    EXPECT_EQ("FF00030000700000000000000000000000000", Exchange(port, Request("x")));
    Control("answer.fixed", "HELLO");
    EXPECT_EQ("FF00035000700000000000000000000000005HELLO", Exchange(port, Request("x")));
    // The PIN reaches the program only on its input: a wrong one leaves no answer file.
    Control("pin.expected", "other");
    EXPECT_EQ("FF00030000700000000000000000000000000", Exchange(port, Request("x")));
    EXPECT_EQ(0, service.Stop());
    EXPECT_TRUE(Has(1000));
    EXPECT_TRUE(Has(1022));
}

TEST_F(AcqServ, AConnectionWaitsForAFreeSlot) {
    Numbers(acqserv::kServiceKey, {{"MaxConnThreadsAllowed", 1}, {"AcceptTimeOut", 20}});
    HoldClock();
    Service service;
    const std::uint16_t port = service.Port();
    ASSERT_NE(0, port);
    JwTalkingSocket silent("127.0.0.1", port);
    ASSERT_TRUE(silent.Open());
    // Served once the silent one's time is up and its slot reaped; the wait for a slot is told
    // once a second.
    const std::int64_t start = win32::clock::elapsed_ms();
    EXPECT_EQ("FF00031000700000000000000000000000001x", Exchange(port, Request("x")));
    EXPECT_GE(win32::clock::elapsed_ms() - start, 20000);
    EXPECT_TRUE(Has(1001, "1"));
    EXPECT_GE(Count(1001), 2);
    EXPECT_TRUE(Has(1034, "0"));
    EXPECT_EQ(0, service.Stop());
}

TEST_F(AcqServ, RefusesWrongFramesAndSilentConnections) {
    Numbers(acqserv::kServiceKey, {{"AcceptTimeOut", 15}});
    HoldClock();
    Service service;
    const std::uint16_t port = service.Port();
    ASSERT_NE(0, port);
    EXPECT_EQ("", Exchange(port, "000500000000000000000000000001x"));
    EXPECT_TRUE(Has(1046, "5"));
    EXPECT_EQ("", Exchange(port, "000700030000000000000000000001x"));
    EXPECT_TRUE(Has(1045, "3"));
    {
        JwTalkingSocket silent("127.0.0.1", port);
        ASSERT_TRUE(silent.Open());
        const std::int64_t start = win32::clock::elapsed_ms();
        ASSERT_TRUE(StepUntilReadable(silent.sGetSockID()));
        EXPECT_GE(win32::clock::elapsed_ms() - start, 15000);
        EXPECT_EQ("", ReadAll(silent));
    }
    EXPECT_TRUE(Has(1034, "0") || Has(1034, "1"));
    // An answer past what one frame carries is refused, and the reply is empty.
    Control("answer.fixed", std::string(acqserv::kMaxAnswer + 1, 'z'));
    EXPECT_EQ("FF00030000700000000000000000000000000", Exchange(port, Request("x")));
    EXPECT_TRUE(Has(3008));
}

TEST_F(AcqServ, DoesNotStartWithoutItsSettingsOrItsPin) {
    {
        Child child(ACQSERV_PROGRAM, {"install", "x"});
        EXPECT_EQ(1, child.Wait());
        EXPECT_EQ(std::string("Payment Service using WFC\nUsage: ") + ACQSERV_PROGRAM +
                      " install|remove|run\n\n",
                  child.Rest());
    }
    struct Case {
        const char* key;
        const char* value;
        int id;
        std::string first;
    } cases[] = {
        {acqserv::kServiceKey, "AcceptTimeOut", 100, "AcqServ"},
        {acqserv::kSpecialKey, "AcqPin", 100, "AcqServ"},
        {acqserv::kPayMsgKey, "dwTestMode", 5002, "dwTestMode"},
        {acqserv::kPayMsgKey, "szSystemTraceAuditNo", 5002, "szSystemTraceAuditNo"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(registry::read_value(kHive, c.key, c.value)) << c.value;
        ASSERT_TRUE(registry::delete_value(kHive, c.key, c.value));
        Child child(ACQSERV_PROGRAM, {"run"});
        EXPECT_EQ(0, child.Port()) << c.value;
        child.Wait();
        const auto records = Records();
        const bool named = std::any_of(records.begin(), records.end(), [&](const Record& r) {
            if (r.id != c.id || r.strings.empty()) return false;
            return r.strings[0] == c.first &&
                   (c.id != 100 || r.strings.back().find(c.value) != std::string::npos);
        });
        EXPECT_TRUE(named) << c.value;
        WriteSettings();
        fs::remove(folder_ / "events");
    }
    // The administration command keeps the PIN protected; the service opens it.
    {
        Child secret(GWSECRET_PROGRAM, {acqserv::kSpecialKey, "SPayPin"});
        const std::string pin = std::string(kPin) + "\n";
        ASSERT_EQ(static_cast<ssize_t>(pin.size()), ::write(secret.in, pin.data(), pin.size()));
        secret.CloseInput();
        EXPECT_EQ(0, secret.Wait());
        const auto stored = registry::read_string(kHive, acqserv::kSpecialKey, "SPayPin");
        ASSERT_TRUE(stored);
        EXPECT_TRUE(protect::IsSealedText(*stored));
        EXPECT_EQ(kPin, protect::OpenText(*stored));
        Child child(ACQSERV_PROGRAM, {"run"});
        EXPECT_NE(0, child.Port());
        child.Stop();
    }
    // An empty PIN is asked for; the end of input at the prompt cancels the start.
    Texts(acqserv::kSpecialKey, {{"SPayPin", ""}});
    {
        Child child(ACQSERV_PROGRAM, {"run"});
        child.CloseInput();
        EXPECT_EQ(0, child.Port());
    }
    {
        Child child(ACQSERV_PROGRAM, {"run"});
        const std::string pin = std::string(kPin) + "\n";
        ASSERT_EQ(static_cast<ssize_t>(pin.size()), ::write(child.in, pin.data(), pin.size()));
        EXPECT_NE(0, child.Port());
        child.Stop();
    }
}

// A party's SET message through FrontServ and AcqServ to the acquirer program and back.
TEST_F(AcqServ, APartysSetMessageIsAnsweredEndToEnd) {
    Control("answer.fixed", "AuthRes\0\r\n"s);
    HoldClock();
    Service acquirer_side;
    const std::uint16_t acq_port = acquirer_side.Port();
    ASSERT_NE(0, acq_port);
    Numbers(frontserv::kServiceKey, {{"ListenPortNo", 0},
                                     {"MaxConnThreadsAllowed", 2},
                                     {"MaxMsgThreadsAllowed", 2},
                                     {"AcceptTimeOut", 30},
                                     {"InActivityTimeOut", 30},
                                     {"CloseTimeOut", 30},
                                     {"ConnThreadsToDieTimeOut", 2},
                                     {"PaymentServicePortNo", acq_port},
                                     {"PaymentServiceTimeOut", 20},
                                     {"PaymentServiceMaxResponseLen", 40000},
                                     {"DebugLoopbackIfNoResponse", 0}});
    Texts(frontserv::kServiceKey, {{"GreetingNoChallengeMsg", "hello"},
                                   {"PaymentServiceHostName", "127.0.0.1"}});
    InProcess<frontserv::CFrontServService> front("FrontServ");
    const std::uint16_t port = front.Port();
    ASSERT_NE(0, port);

    JwTalkingSocket party("127.0.0.1", port);
    ASSERT_TRUE(party.Open());
    std::string greeting(6, '\0');
    unsigned long got = 0;
    ASSERT_EQ(3, party.nReadNBytes(reinterpret_cast<unsigned char*>(greeting.data()), 6, &got, 10, 1));
    EXPECT_EQ("hello\0"s, greeting);
    CMimeFramerObj request;
    ASSERT_TRUE(request.bSetSETPaymentFields("AuthReq\xff", 8, "base64", "9"));
    ASSERT_TRUE(request.bMimeEncode());
    ASSERT_TRUE(request.bWriteMimeMsgToSocket(party));
    CMimeFramerObj answer;
    ASSERT_EQ(3, answer.nReadMimeMsgFromSocket(party, 20));
    ASSERT_TRUE(answer.bMimeDecode());
    EXPECT_STREQ("set-payment", answer.pszGetContentType());
    EXPECT_STREQ("9", answer.pszGetMsgTag());
    EXPECT_EQ("AuthRes\0\r\n"s, answer.Body());
    std::ifstream given(folder_ / "vostrane" / "msgs" / "mer.acq", std::ios::binary);
    EXPECT_EQ("AuthReq\xff", std::string(std::istreambuf_iterator<char>(given), {}));
}

TEST(AcqServToolkit, TraceAuditNumberWrapsToOne) {
    const std::pair<const char*, std::int64_t> cases[] = {
        {"999999", 1}, {"000041", 42}, {"abc", 1}, {"0", 1}, {"-5", 1}, {"123456", 123457}};
    for (const auto& [stored, next] : cases) EXPECT_EQ(next, acqserv::NextTraceAuditNumber(stored)) << stored;
}

TEST(AcqServToolkit, OdbcErrorTextsAreLoggedInPieces) {
    const std::string text = std::string(398, 'a') + "\r\n" + std::string(298, 'b') + "\r\n" +
                             std::string(298, 'c') + "\r\n";
    const auto pieces = acqserv::OdbcErrorPieces(text);
    ASSERT_EQ(3u, pieces.size());
    EXPECT_EQ(400u, pieces[0].size());
    EXPECT_EQ(300u, pieces[2].size());
    const auto small = acqserv::OdbcErrorPieces("one\r\ntwo\r\n");
    ASSERT_EQ(1u, small.size());
    const auto alone = acqserv::OdbcErrorPieces(std::string(600, 'x') + "\r\nshort\r\n");
    ASSERT_EQ(2u, alone.size());
    EXPECT_EQ(602u, alone[0].size());

    EXPECT_EQ(2500, acqserv::ReportOdbcError(nullptr, SQL_NO_DATA, SQL_NULL_HSTMT));
    EXPECT_EQ(2501, acqserv::ReportOdbcError(nullptr, SQL_INVALID_HANDLE, SQL_NULL_HSTMT));
    bool no_data = false;
    EXPECT_EQ(0, acqserv::CheckNoData(nullptr, SQL_NO_DATA, SQL_NULL_HSTMT, no_data));
    EXPECT_TRUE(no_data);
    EXPECT_EQ(2501, acqserv::CheckNoData(nullptr, SQL_ERROR, SQL_NULL_HSTMT, no_data));
    EXPECT_FALSE(no_data);
}

class AcqServLog : public ServiceFolder {};

TEST_F(AcqServLog, AnInvalidHandleIsReportedOnTheThreadsLog) {
    JwLog log("AcqServ", 0, nullptr, 0, 0, JwLog::kEventLog);
    log.eSetLogGroup(JwLog::kGroupDebug);
    {
        acqserv::ScopedMsgHandLog scope(log);
        EXPECT_EQ(2501, acqserv::ReportOdbcError(nullptr, SQL_INVALID_HANDLE, SQL_NULL_HSTMT));
    }
    const auto records = Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(5018, records[0].id);
    ASSERT_EQ(2u, records[0].strings.size());
    EXPECT_EQ("1", records[0].strings[0]);
    // The event log keeps line feeds as "\n" and drops carriage returns.
    EXPECT_EQ("*** ODBC SQL Error ***\\nInvalid handle.\\n", records[0].strings[1]);
    fs::remove(folder_ / "events");
    acqserv::LogOdbcErrorText(log, std::string(398, 'a') + "\r\n" + std::string(298, 'b') +
                                       "\r\n" + std::string(298, 'c') + "\r\n");
    const auto pieces = Records();
    ASSERT_EQ(3u, pieces.size());
    EXPECT_EQ(5017, pieces[0].id);
    EXPECT_EQ("1", pieces[0].strings[0]);
    EXPECT_EQ(5017, pieces[1].id);
    EXPECT_EQ(5018, pieces[2].id);
    EXPECT_EQ("3", pieces[2].strings[0]);
}

}  // namespace
