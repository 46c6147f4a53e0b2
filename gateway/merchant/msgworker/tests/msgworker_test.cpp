#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

#include "callouts.h"
#include "capture_fsm.h"
#include "capture_run.h"
#include "db/recordsets.h"
#include "db/tests/service_database.h"
#include "gateway_link.h"
#include "jlt_service.h"
#include "jw_listening_socket.h"
#include "lid_status.h"
#include "merchant_fsm.h"
#include "registry/registry.h"
#include "setacquirer/set_wallet.h"
#include "toolkit_error.h"
#include "win32/clock.h"
#include "win32/events.h"
#include "worker.h"

namespace {

namespace fs = std::filesystem;
using gwodbc::CByteArray;
constexpr auto kHive = registry::Hive::LocalMachine;
constexpr char kPin[] = "4711";

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

CByteArray Lid(std::uint8_t first) {
    CByteArray lid(20, 0x5A);
    lid[0] = first;
    return lid;
}

std::string Payload(CMessage& message) {
    std::string bytes(message.ulGetTotalCMessageLen(), '\0');
    unsigned long length = 0;
    message.vWrite(bytes.data(), length);
    bytes.resize(length);
    return bytes;
}

std::unique_ptr<CMessage> Request(unsigned type,
                                  std::initializer_list<std::pair<unsigned, std::string>> subs) {
    auto message = std::make_unique<CMessage>(type, pstVersion1);
    for (const auto& [number, data] : subs)
        EXPECT_TRUE(message->bSetSubMessage(number, data.data(), data.size())) << number;
    return message;
}

std::string Sub(CMessage& message, unsigned number) {
    const SubMessage* sub = message.pstGetSubMessage(number);
    return sub && sub->pcData ? std::string(sub->pcData.get(), sub->ulDataLen) : std::string();
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The output of a shell command, and its exit status in `status`.
std::string Shell(const std::string& command, int& status) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    std::string out;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    status = pipe ? ::pclose(pipe) : -1;
    return out;
}

using setwallet::ContentsOf;
using setwallet::Der;
using setwallet::Elements;

// The body of a wrapped SET message, with its kind and header.
std::string Unwrapped(const std::string& wrapped, int& kind, setkit::WrapperHeader& header) {
    setkit::Pool* pool = nullptr;
    EXPECT_EQ(0, setkit::CreatePool(pool));
    std::span<const std::uint8_t> body;
    kind = 0;
    EXPECT_EQ(setkit::kWrapperDecoded,
              setkit::DecodeWrapper(pool, Bytes(wrapped), kind, header, &body));
    std::string out(body.begin(), body.end());
    setkit::DestroyPool(pool);
    return out;
}
// A bare SignedData as openssl reads it, in its ContentInfo.
std::string SignedDataInfo(const std::string& signed_data) {
    return Der(0x30, Der(0x06, "\x2a\x86\x48\x86\xf7\x0d\x01\x07\x02") + Der(0xa0, signed_data));
}

// A wallet's PInitReq for the order of LID-M Lid(7), brand VISA.
setkit::PInitReqData KnownPInitReq() {
    setkit::PInitReqData request;
    request.rrpid.length = request.lid_c.length = request.chall_c.length = 20;
    std::memset(request.rrpid.data, 0x21, 20);
    std::memset(request.lid_c.data, 0x22, 20);
    std::memset(request.chall_c.data, 0x23, 20);
    const CByteArray lid = Lid(7);
    request.lid_m.length = 20;
    std::memcpy(request.lid_m.data, lid.data(), 20);
    request.brand_id.present = 1;
    request.brand_id.length = 4;
    request.brand_id.text = "VISA";
    std::memcpy(request.bin, "411111", 6);
    request.language_length = 2;
    std::memcpy(request.language, "en", 2);
    return request;
}
// The PInitReq in its wrapper.
std::vector<std::uint8_t> Wrapped(const setkit::PInitReqData& request) {
    std::vector<std::uint8_t> body, wrapped;
    EXPECT_TRUE(setkit::EncodePInitReq(request, body));
    setkit::WrapperHeader header;
    header.lid_m = request.lid_m;
    header.rrpid = request.rrpid;
    EXPECT_TRUE(setkit::EncodeWrapper(header, setkit::kPInitReq, body, wrapped));
    return wrapped;
}

using jlt_test::Driver;

// Every test runs on an SQLite file and on the PostgreSQL server.
class MsgWorker : public ::testing::TestWithParam<Driver> {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "msgworker-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        folder_ = pattern;
        ::setenv("ZOV_EVENTLOG_FILE", (folder_ / "events").c_str(), 1);
        ::setenv("ZOV_REGISTRY_ROOT", (folder_ / "registry").c_str(), 1);
        registry::set_root((folder_ / "registry").string());
        std::string error;
        connect_ = jlt_test::OpenServiceDatabase(GetParam(), folder_.string(), db_, error);
        ASSERT_FALSE(connect_.empty()) << error;
        context_.hdbc = db_.m_hdbc;
        ASSERT_EQ(0, setkit::Install(context_, Bytes(kPin), {1000}));
        ASSERT_EQ(0, setkit::Startup(context_, Bytes(kPin), kit_));
        const std::pair<const char*, std::int64_t> numbers[] = {{"PortNo", 0},
                                                                {"MaxSocketThreadsAllowed", 2},
                                                                {"SocketReadTimeout", 5},
                                                                {"ThreadExitTimeout", 5},
                                                                {"CaptureStartTime", 0},
                                                                {"CaptureIntervalTime", 30},
                                                                {"CaptureLevel", 0}};
        for (const auto& [name, value] : numbers)
            ASSERT_TRUE(registry::write_integer(kHive, jlt::kServiceKey, name, value));
        registry::write_string(kHive, jlt::kServiceKey, "SQLOpenString", connect_);
        registry::write_string(kHive, jlt::kServiceKey, "pin", "");
        settings_.connect = connect_;
        settings_.read_timeout_seconds = 5;
        settings_.exit_timeout_seconds = 0;
        settings_.toolkit = kit_;
        HoldClock();
    }
    void TearDown() override {
        setkit::Shutdown(context_, kit_);
        db_.Close();
        ::unsetenv("ZOV_EVENTLOG_FILE");
        ::unsetenv("ZOV_REGISTRY_ROOT");
        registry::set_root("");
        win32::clock::use_real();
        fs::remove_all(folder_);
    }

    // The platform clock set and held: only the test moves it, so that no read of the worker,
    // of its gateway or of the test's client times out while a loaded machine is slow; a test
    // that wants a time-out moves the clock past it.
    static void HoldClock() {
        win32::clock::use_manual({2026, 1, 2, 9, 0, 0, 5});
        win32::clock::hold_manual(true);
    }
    // The platform clock set and moving by itself: each wait that nothing ends moves it on to
    // the wait's end at once.
    static void RunManualClock() {
        win32::clock::use_manual({2026, 1, 2, 9, 0, 0, 5});
        win32::clock::hold_manual(false);
    }
    // Moves the held clock on a second at a time until `done` holds, the other threads given a
    // turn between the steps (cut short when one of `fds` is ready).
    static void StepUntil(const std::function<bool()>& done, std::vector<int> fds = {}) {
        std::vector<pollfd> polled;
        for (int fd : fds) polled.push_back({fd, POLLIN, 0});
        while (!done()) {
            ::poll(polled.data(), polled.size(), 10);
            if (!done()) win32::clock::advance_ms(1000);
        }
    }

    // Record lines since the last call.
    std::vector<std::string> Records() {
        std::ifstream in(folder_ / "events");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        fs::remove(folder_ / "events");
        return lines;
    }
    // Whether a record of `id` has been written since the last Records(), which it leaves.
    bool Logged(int id) {
        std::ifstream in(folder_ / "events");
        for (std::string line; std::getline(in, line);)
            if (line.size() > 12 && std::stoul(line.substr(2, 10), nullptr, 16) ==
                                        static_cast<unsigned long>(id))
                return true;
        return false;
    }
    std::vector<int> Ids() {
        std::vector<int> ids;
        for (const auto& line : Records())
            ids.push_back(static_cast<int>(std::stoul(line.substr(2, 10), nullptr, 16)));
        return ids;
    }
    int Count(const char* table) {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, db_.m_hdbc, &statement);
        const std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
        SQLINTEGER count = -1;
        SQLLEN indicator = 0;
        if (SQL_SUCCEEDED(SQLExecDirect(
                statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS)) &&
            SQL_SUCCEEDED(SQLFetch(statement)))
            SQLGetData(statement, 1, SQL_C_SLONG, &count, 0, &indicator);
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return count;
    }
    static bool Has(const std::vector<int>& ids, int id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }

    void AddOrder(const std::string& order_id, const CByteArray& lid, short status,
                  const std::string& amount = "", const std::string& merchant_id = "M1",
                  int currency = 840) {
        jlt::COrderJLTSet set(&db_);
        set.SelectNone();
        set.Open();
        set.AddNew();
        set.m_stOrderID = order_id;
        set.m_stMerchantID = merchant_id;
        set.m_nCurrency = currency;
        set.m_nExponent = 0;
        set.m_snJLTStatus = status;
        if (!amount.empty()) set.m_nAmount = amount;
        set.SetLidM(lid.data(), lid.size());
        ASSERT_TRUE(set.Update());
    }
    short Status(const CByteArray& lid) {
        jlt::COrderJLTSet set(&db_);
        set.SelectByLidM(lid);
        set.Open();
        return set.IsEOF() ? -1 : set.m_snJLTStatus;
    }

    // One connection to a worker on the slot: the frame sent (none when empty), and the reply's
    // payload, or "" when the worker closed without one. The worker's result in `result`. A
    // worker that fails before it dispatches pauses on the clock before it closes: with
    // `early_record` its record of the failure, after which the test moves the held clock on.
    std::string Exchange(const std::string& payload, unsigned* result = nullptr,
                         jlt::CSocketThreadSlot* on = nullptr, int early_record = 0) {
        jlt::CSocketThreadSlot& slot = on ? *on : slot_;
        JwListeningSocket listener;
        EXPECT_TRUE(listener.Open("127.0.0.1", 0));
        JwTalkingSocket client("127.0.0.1", listener.GetPort());
        EXPECT_TRUE(client.Open());
        int accepted = -1;
        for (int i = 0; i < 1000 && accepted < 0; ++i) accepted = listener.Accept();
        EXPECT_GE(accepted, 0);
        slot.socket = accepted;
        win32::Thread worker([this, &slot] { return jlt::nSocketThread(slot, settings_); });
        slot.start_event.Set();
        std::string reply;
        if (!payload.empty()) {
            EXPECT_TRUE(client.bWriteIPC(payload.data(), payload.size()));
            if (early_record) {
                const int fd = client.sGetSockID();
                while (!Logged(early_record)) ::poll(nullptr, 0, 10);
                StepUntil([fd] {
                    pollfd p{fd, POLLIN, 0};
                    return ::poll(&p, 1, 0) == 1;
                }, {fd});
            }
            unsigned char* bytes = nullptr;
            unsigned long length = 0;
            if (client.nReadIPC(&bytes, &length, 10) == JwTalkingSocket::kReadDone)
                reply.assign(reinterpret_cast<char*>(bytes), length);
            delete[] bytes;
        }
        if (payload.empty()) worker.Join();  // the client stays, silent
        client.Close();
        worker.Join();
        if (result) *result = worker.ExitCode();
        return reply;
    }
    // The test PKI's merchant, its chain and the gateway, loaded into the kit.
    void LoadMerchantCertificates() {
        const std::string pki = SETPKI_DIR "/";
        int status = 0;
        const std::string key_file = (folder_ / "merchant.key.der").string();
        Shell("openssl pkey -in " + pki + "merchant42.key -outform DER -out " + key_file, status);
        ASSERT_EQ(0, status);
        const std::string exchange_key_file = (folder_ / "merchant42x.key.der").string();
        Shell("openssl pkey -in " + pki + "merchant42x.key -outform DER -out " + exchange_key_file,
              status);
        ASSERT_EQ(0, status);
        const std::string key = ReadAll(key_file), merchant = ReadAll(pki + "merchant42.der"),
                          gateway = ReadAll(pki + "gateway.der"),
                          exchange_key = ReadAll(exchange_key_file),
                          exchange = ReadAll(pki + "merchant42x.der");
        std::vector<std::string> chain;
        for (const char* name : {"mca", "gca", "bca", "root"})
            chain.push_back(ReadAll(pki + name + ".der"));
        setkit::MerchantCertificates certificates;
        certificates.key = Bytes(key);
        certificates.signature = Bytes(merchant);
        certificates.gateway = Bytes(gateway);
        certificates.key_exchange_key = Bytes(exchange_key);
        certificates.key_exchange = Bytes(exchange);
        for (const auto& der : chain) certificates.chain.push_back(Bytes(der));
        ASSERT_EQ(0, setkit::LoadMerchantCertificates(context_, kit_, certificates));
    }
    std::unique_ptr<CMessage> Parse(const std::string& payload) {
        auto message = std::make_unique<CMessage>(pstVersion1);
        message->vRead(payload.data(), payload.size());
        return message;
    }

    fs::path folder_;
    std::string connect_;
    gwodbc::CDatabase db_;
    setkit::ToolkitAppContext context_;
    setkit::Toolkit* kit_ = nullptr;
    jlt::WorkerSettings settings_;
    jlt::CSocketThreadSlot slot_;
};

// An order registered anew abandons its authorized attempts, keeps the declined ones, and is
// completed by its order information only while no purchase has begun.
TEST_P(MsgWorker, TransactionInitialisationAndOrderInformation) {
    AddOrder("A17", Lid(1), 1);
    AddOrder("A17", Lid(2), 2);
    Records();
    unsigned result = 0;
    auto reply = Parse(Exchange(Payload(*Request(48, {{2, "A17"}, {13, "M1"}})), &result));
    EXPECT_EQ(1u, result);
    ASSERT_EQ(49u, reply->GetMessageA());
    const std::string lid_text = Sub(*reply, 8);
    ASSERT_EQ(20u, lid_text.size());
    EXPECT_NE('\0', lid_text.back());
    const CByteArray lid(lid_text.begin(), lid_text.end());
    EXPECT_EQ(6, Status(Lid(1)));
    EXPECT_EQ(2, Status(Lid(2)));
    bool abandoned = false;
    for (const auto& line : Records())
        if (line.find(" 0x00000284 ") != std::string::npos &&
            line.find("\t1\t") != std::string::npos)
            abandoned = true;
    EXPECT_TRUE(abandoned) << "644 with the old status";
    {
        jlt::COrderJLTSet set(&db_);
        set.SelectByLidM(lid);
        set.Open();
        ASSERT_FALSE(set.IsEOF());
        EXPECT_EQ("A17", set.m_stOrderID);
        EXPECT_EQ("M1", set.m_stMerchantID);
        EXPECT_EQ(840, set.m_nCurrency);
        EXPECT_EQ(0, set.m_nExponent);
        EXPECT_EQ(0, set.m_snJLTStatus);
        EXPECT_TRUE(set.IsFieldNull(&set.m_nAmount));
    }

    auto info = [&](const std::string& lid_m) {
        return Payload(*Request(40, {{2, "A17"},
                                     {3, "978"},
                                     {4, "000000001999"},
                                     {5, "2"},
                                     {6, "Books"},
                                     {8, lid_m},
                                     {11, "00000001"},
                                     {12, "en "}}));
    };
    reply = Parse(Exchange(info(lid_text)));
    ASSERT_EQ(41u, reply->GetMessageA());
    EXPECT_EQ(lid_text, Sub(*reply, 8));
    {
        jlt::COrderJLTSet set(&db_);
        set.SelectByLidM(lid);
        set.Open();
        EXPECT_EQ(978, set.m_nCurrency);
        EXPECT_EQ(-2, set.m_nExponent);
        EXPECT_EQ("000000001999", set.m_nAmount);
        EXPECT_EQ("Books", set.m_tOrderDesc);
        EXPECT_EQ(0, set.m_snJLTStatus);
    }
    Records();

    const std::string technical_error = std::string(
                                            "0005004600000000490001"
                                            "0009000035"
                                            "Technical Error processing request") +
                                        '\0';
    EXPECT_EQ(technical_error, Exchange(info(std::string(20, 'Q'))));
    EXPECT_TRUE(Has(Ids(), 573));
    // Authorized since: its amount is no longer the web store's to change.
    db_.ExecuteSQL(
        "UPDATE jlt_order SET snJLTStatus = 1 WHERE stOrderID = 'A17' AND snJLTStatus = 0");
    EXPECT_EQ(technical_error, Exchange(info(lid_text)));
    EXPECT_TRUE(Has(Ids(), 569));
}

// Requests that end without a reply, and the capture request's checks before a capture.
TEST_P(MsgWorker, RequestsWithoutAMachineAndCaptureChecks) {
    Records();
    unsigned result = 9;
    EXPECT_EQ("", Exchange(Payload(*Request(11, {{23, "1"}, {4, "1"}, {19, "1"}})), &result));
    EXPECT_EQ(0u, result);
    EXPECT_TRUE(Has(Ids(), 533));
    EXPECT_EQ("", Exchange(Payload(*Request(42, {{1, "not a SET message"}}))));
    EXPECT_TRUE(Has(Ids(), 649));
    // 40 without its terminal and language does not parse.
    std::string short_info = Payload(*Request(41, {{8, "L"}}));
    EXPECT_EQ("", Exchange(short_info.replace(4, 4, "0040"), &result, nullptr, 693));
    EXPECT_EQ(1u, result);
    EXPECT_TRUE(Has(Ids(), 693));

    AddOrder("D1", Lid(3), 2, "000000000500");
    AddOrder("C1", Lid(4), 1, "000000000700");
    EXPECT_EQ(46u, Parse(Exchange(Payload(*Request(10, {{2, "D1"}}))))->GetMessageA());
    EXPECT_TRUE(Has(Ids(), 663));
    db_.ExecuteSQL(
        "INSERT INTO jlt_batch (nuJLTBatchId, stMerchantID, nCurrency, szBrandID, "
        "nStatus) VALUES ('7', 'M1', 840, 'X', 2)");
    auto reply =
        Parse(Exchange(Payload(*Request(10, {{2, "C1"}, {4, "000000000000"}, {19, "7"}}))));
    ASSERT_EQ(51u, reply->GetMessageA());
    EXPECT_EQ("3", Sub(*reply, 23));
    EXPECT_EQ("000000000700", Sub(*reply, 4));
    EXPECT_EQ("7", Sub(*reply, 19));
    EXPECT_TRUE(Has(Ids(), 723));

    auto batch = Parse(Exchange(Payload(*Request(20, {{13, "M1"}, {19, "7"}, {20, "1"}}))));
    EXPECT_EQ(21u, batch->GetMessageA());
    EXPECT_EQ("3", Sub(*batch, 22));
}

// A gateway request's SET message is dumped owner-only under SetMessagesPath, whether or not
// the gateway is then reached; a path without its trailing separator prefixes the file name.
TEST_P(MsgWorker, GatewayRequestsAreDumpedOwnerOnlyBeforeTheyAreSent) {
    const std::string key = "SOFTWARE\\Vostrane\\JLT\\Msg\\CurrentVersion";
    ::umask(022);
    JwLog log("jlt", 1, nullptr, 0, 0, JwLog::kEventLog);
    log.eSetLogGroup(JwLog::kGroupDebug);
    jlt::CalloutContext callouts;
    callouts.log = &log;
    callouts.slot_name = "0";
    setkit::ToolkitAppContext context;
    context.callout_context = &callouts;
    static constexpr JwFsmB::StateInfo kNoStates[] = {
        {JwFsmB::kEndOfTable, nullptr, nullptr, nullptr, nullptr}};
    auto request = Request(52, {{1, std::string("\x30\x03\x02\x01\x05", 5)}, {10, "42"}});
    const struct {
        std::string path;
        fs::path file;
    } cases[] = {
        {(folder_ / "dumps").string() + "/", folder_ / "dumps" / "authreq.txt"},
        {(folder_ / "dumps" / "run1-").string(), folder_ / "dumps" / "run1-authreq.txt"},
    };
    fs::create_directory(folder_ / "dumps");
    for (const auto& c : cases) {
        registry::write_string(kHive, key, "SetMessagesPath", c.path);
        jlt::CMerchantFsm fsm(kNoStates, 0, nullptr, nullptr, &log, &db_, &context, kit_);
        Records();
        EXPECT_EQ(2, fsm.eSendToGateway(request.get())) << c.path;
        const std::vector<int> ids = Ids();
        EXPECT_EQ((std::vector<int>{718, 583, 577}), ids) << c.path;
        EXPECT_EQ(std::string("\x30\x03\x02\x01\x05", 5), ReadAll(c.file.string())) << c.path;
        EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, fs::status(c.file).permissions())
            << c.path;
    }
}

// The purchase callouts on a transaction the kit knows: a PReq is recorded (with no card
// number), and the AuthRes decides the transaction's and the order's status and the outcome.
class PurchaseCallouts : public MsgWorker {
  protected:
    void SetUp() override {
        MsgWorker::SetUp();
        log_.eSetLogGroup(JwLog::kGroupDebug);
        callouts_.database = &db_;
        callouts_.log = &log_;
        callouts_.slot_name = "0";
        app_.hdbc = db_.m_hdbc;
        app_.callout_context = &callouts_;
    }
    static setkit::SetId Id(std::uint8_t first) {
        setkit::SetId id;
        id.length = 20;
        std::memset(id.data, first, 20);
        return id;
    }
    // A transaction n: its order, the kit's payment record and, when asked, its PReq recorded.
    setkit::PurchaseData Purchase(std::uint8_t n, bool recorded) {
        setkit::PurchaseData purchase;
        purchase.lid_m.length = 20;
        const CByteArray lid = Lid(n);
        std::memcpy(purchase.lid_m.data, lid.data(), 20);
        purchase.lid_c = Id(0x40 + n);
        purchase.xid = Id(0x60 + n);
        purchase.auth_rrpid = Id(0x80 + n);
        purchase.preq_date = {2026, 12, 30, 12, 0, 5};
        purchase.brand_id.present = 1;
        purchase.brand_id.length = 4;
        purchase.brand_id.text = "VISA";
        purchase.currency = 840;
        purchase.exponent = 2;
        purchase.amount = purchase.auth_req_amount = 1500;
        AddOrder("O" + std::to_string(n), lid, 0, "000000001500");
        db_.ExecuteSQL("INSERT INTO MerchPayTrans1 (lidm, xid, lidc, brandid) VALUES ('" +
                       setkit::IdText(purchase.lid_m) + "', '" + setkit::IdText(purchase.xid) +
                       "', '" + setkit::IdText(purchase.lid_c) + "', 'VISA')");
        setkit::AuthRecord auth;
        auth.xid = purchase.xid;
        auth.auth_rrpid = purchase.auth_rrpid;
        auth.lid_m = purchase.lid_m;
        auth.auth_req_amount = 1500;
        EXPECT_EQ(0, setkit::StoreAuthRecord(app_, auth));
        if (recorded) {
            setkit::Pool* pool = nullptr;
            EXPECT_EQ(0, setkit::CreatePool(pool));
            setkit::ResultBlock result;
            EXPECT_EQ(0, jlt::nCalloutProcessPReq(app_, pool, purchase, result));
            setkit::DestroyPool(pool);
        }
        return purchase;
    }
    jlt::CTransJLTSet& Trans(const setkit::SetId& lid_m) {
        trans_ = std::make_unique<jlt::CTransJLTSet>(&db_);
        trans_->SelectByLidM(CByteArray(lid_m.data, lid_m.data + 20));
        EXPECT_TRUE(trans_->Open());
        return *trans_;
    }
    jlt::CTrAuthJLTSet& Auth(const setkit::SetId& rrpid) {
        auth_ = std::make_unique<jlt::CTrAuthJLTSet>(&db_);
        auth_->SelectByRRPId(CByteArray(rrpid.data, rrpid.data + 20));
        EXPECT_TRUE(auth_->Open());
        return *auth_;
    }

    JwLog log_{"jlt", 1, nullptr, 0, 0, JwLog::kEventLog};
    jlt::CalloutContext callouts_;
    setkit::ToolkitAppContext app_;
    std::unique_ptr<jlt::CTransJLTSet> trans_;
    std::unique_ptr<jlt::CTrAuthJLTSet> auth_;
};

TEST_P(PurchaseCallouts, APReqIsRecordedWithoutTheCardNumber) {
    setkit::PurchaseData purchase = Purchase(1, false);
    setkit::Pool* pool = nullptr;
    ASSERT_EQ(0, setkit::CreatePool(pool));
    setkit::ResultBlock result;
    Records();
    EXPECT_EQ(0, jlt::nCalloutProcessPReq(app_, pool, purchase, result));
    EXPECT_EQ(2, result.status);
    EXPECT_EQ(0x10, result.flags & 0x10);
    EXPECT_NE(nullptr, result.block);
    setkit::DestroyPool(pool);
    const std::vector<int> ids = Ids();
    EXPECT_TRUE(Has(ids, 596) && Has(ids, 614));
    jlt::CTransJLTSet& trans = Trans(purchase.lid_m);
    ASSERT_FALSE(trans.IsEOF());
    EXPECT_EQ("0", trans.m_szPAN);
    EXPECT_EQ("0", trans.m_szPANExpiry);
    EXPECT_EQ("20261230120005", trans.m_szPReqDate);
    EXPECT_EQ("1500", trans.m_mPurchAmt);
    EXPECT_EQ("M1", trans.m_stMerchantId);
    EXPECT_EQ(0, trans.m_snJLTStatus);
    jlt::CTrAuthJLTSet& auth = Auth(purchase.auth_rrpid);
    ASSERT_FALSE(auth.IsEOF());
    EXPECT_EQ("999", auth.m_szAuthRespCode);
    EXPECT_EQ("1500", auth.m_mAuthReqAmt);

    // A purchase the kit has no record of, and one without its order, are refused.
    setkit::PurchaseData unknown = purchase;
    unknown.xid = Id(0x01);
    setkit::PurchaseData orderless = Purchase(2, false);
    db_.ExecuteSQL("DELETE FROM jlt_order WHERE stOrderID = 'O2'");
    const struct {
        const char* what;
        const setkit::PurchaseData& purchase;
        int log;
    } refused[] = {{"no kit record", unknown, 543}, {"no order", orderless, 546}};
    for (const auto& c : refused) {
        Records();
        EXPECT_EQ(2401, jlt::nCalloutProcessPReq(app_, nullptr, c.purchase, result)) << c.what;
        EXPECT_TRUE(Has(Ids(), c.log)) << c.what;
    }
}

// The order of a PReq's LID-M for the kit's check, its longest texts whole with their NUL.
TEST_P(PurchaseCallouts, ThePurchaseInformationIsTheOrderAndTheMerchantsNumbers) {
    db_.ExecuteSQL(
        "INSERT INTO jlt_merchant_map (stMerchantID, szBrandID, stSETMerchantId) "
        "VALUES ('M1', 'VISA', 'SETM1')");
    db_.ExecuteSQL(
        "INSERT INTO jlt_merchant_set (stSETMerchantId, nAcquirerBin, nAgentNum, "
        "nChainNum, nStoreNum) VALUES ('SETM1', 42, 7, 8, 9)");
    const setkit::PurchaseData purchase = Purchase(3, false);
    db_.ExecuteSQL("UPDATE jlt_order SET tOrderDesc = '" + std::string(9999, 'd') +
                   "', stTerminalID = '" + std::string(255, 't') + "' WHERE stOrderID = 'O3'");
    setkit::Pool* pool = nullptr;
    ASSERT_EQ(0, setkit::CreatePool(pool));
    setkit::PurchaseInfo* info = nullptr;
    ASSERT_EQ(0, jlt::nCalloutGetPurchaseInfo(app_, pool, purchase, info));
    ASSERT_NE(nullptr, info);
    EXPECT_EQ("42", std::string(info->acquirer_bin.text, info->acquirer_bin.length));
    EXPECT_EQ("SETM1", std::string(info->set_merchant_id.text, info->set_merchant_id.length));
    EXPECT_EQ(1500u, info->amount);
    EXPECT_EQ(840, info->currency);
    EXPECT_EQ(9999, info->description.length);
    EXPECT_EQ('\0', info->order->description[9999]);
    EXPECT_EQ(255, info->terminal_id.length);
    EXPECT_EQ(std::string(255, 't'), info->order->terminal_id);
    EXPECT_EQ("M1", std::string(info->order->merchant_id));
    EXPECT_EQ(7, info->agent_number);
    EXPECT_EQ(9, info->store_number);
    EXPECT_EQ(5, callouts_.set_merchant_id.length);

    // No kit record, no order, no merchant for the brand: refused (the merchant is found
    // through the order).
    setkit::PurchaseData unknown = purchase;
    unknown.lid_m.data[0] = 0xEE;
    const setkit::PurchaseData orderless = Purchase(4, false);
    db_.ExecuteSQL("DELETE FROM jlt_order WHERE stOrderID = 'O4'");
    const setkit::PurchaseData unmapped = Purchase(5, false);
    db_.ExecuteSQL("UPDATE MerchPayTrans1 SET brandid = 'AMEX' WHERE lidm = '" +
                   setkit::IdText(unmapped.lid_m) + "'");
    const struct {
        const char* what;
        const setkit::PurchaseData& purchase;
        int log;
    } refused[] = {{"no kit record", unknown, 551},
                   {"no order", orderless, 661},
                   {"no merchant for the brand", unmapped, 661}};
    for (const auto& c : refused) {
        Records();
        EXPECT_EQ(2401, jlt::nCalloutGetPurchaseInfo(app_, pool, c.purchase, info)) << c.what;
        EXPECT_EQ(nullptr, info) << c.what;
        EXPECT_TRUE(Has(Ids(), c.log)) << c.what;
    }
    setkit::DestroyPool(pool);
}

TEST_P(PurchaseCallouts, TheAuthResDecidesStatusOutcomeAndApprovalCode) {
    const struct {
        const char* what;
        std::int32_t result_code;
        const char* approval;  // null: none
        bool abandoned;        // the reply of the transaction had failed
        int expected;
        const char* flag;
        const char* code;
        short status;  // of set_trans and jlt_order; -1 unchanged
        int log;
    } cases[] = {
        {"approved", 0, "123456", false, 0, "0", "123456", 1, 614},
        {"declined", 5, nullptr, false, 0, "1", "      ", 2, 614},
        {"approved without a code", 0, nullptr, false, 0, "0", "      ", 1, 637},
        {"a seven-character code", 0, "1234567", false, 2401, "0", "      ", 1, 636},
        {"a transaction not delivered", 0, "123456", true, 2401, nullptr, nullptr, 6, 638},
    };
    std::uint8_t n = 10;
    for (const auto& c : cases) {
        const setkit::PurchaseData purchase = Purchase(++n, true);
        if (c.abandoned) {
            ASSERT_EQ(
                0, jlt::nSetLidMStatus(6, CByteArray(purchase.lid_m.data, purchase.lid_m.data + 20),
                                       callouts_));
        }
        callouts_.auth_flag = nullptr;
        setkit::AuthResData response;
        response.auth_rrpid = purchase.auth_rrpid;
        response.result_code = c.result_code;
        response.authorized_amount = c.result_code == 0 ? 1500 : 0;
        if (c.approval) {
            response.approval_code.present = 1;
            response.approval_code.length = static_cast<std::int32_t>(std::strlen(c.approval));
            response.approval_code.text = c.approval;
        }
        setkit::ResultBlock result;
        Records();
        EXPECT_EQ(c.expected, jlt::nCalloutAuthRes(app_, nullptr, response, result)) << c.what;
        EXPECT_EQ(c.expected == 0 ? 2 : 0, result.status) << c.what;
        EXPECT_TRUE(Has(Ids(), c.log)) << c.what;
        if (c.flag) {
            ASSERT_NE(nullptr, callouts_.auth_flag) << c.what;
            EXPECT_STREQ(c.flag, callouts_.auth_flag) << c.what;
            EXPECT_STREQ(c.code, callouts_.approval_code) << c.what;
        } else {
            EXPECT_EQ(nullptr, callouts_.auth_flag) << c.what;
        }
        EXPECT_EQ(c.status, Trans(purchase.lid_m).m_snJLTStatus) << c.what;
        EXPECT_EQ(c.status, Status(CByteArray(purchase.lid_m.data, purchase.lid_m.data + 20)))
            << c.what;
        if (c.expected == 0) {
            jlt::CTrAuthJLTSet& auth = Auth(purchase.auth_rrpid);
            EXPECT_EQ(std::to_string(c.result_code), auth.m_szAuthRespCode) << c.what;
            EXPECT_EQ(c.approval ? c.approval : "", auth.m_szAuthCode) << c.what;
            EXPECT_EQ(c.result_code == 0 ? "1500" : "0", Trans(purchase.lid_m).m_mNetAuthAmt)
                << c.what;
        }
    }
}

// The kit's error report as the service writes it.
TEST(ToolkitErrorReport, NamesCodesAndTheLocalIdInTheReportsBlocks) {
    const std::uint8_t lid[] = {0x0A, 0xFF, 0x01};
    const setkit::ErrorEntry errors[] = {{2401, "SXM_ProcessPInitReq"}, {2999, "x"}};
    const struct {
        int type, state, kit;
        int count;
        const char* expected;
    } cases[] = {
        {6, 1, 1, 0,
         "*** S/PAY Error ***\r\nTransaction type : Card Certificate Inititialisation\r\n"
         "Transaction state: Processing Request\r\nLocal ID         : 0AFF01\r\n"
         "Toolkit state    : Normal\r\nErrors on stack  : 0\r\n"},
        {99, 11, 4, 2,
         "*** S/PAY Error ***\r\nTransaction type : Unknown\r\nTransaction state: Unknown\r\n"
         "Local ID         : 0AFF01\r\nToolkit state    : Unknown\r\nErrors on stack  : 2\r\n"
         "Error            : 2401 (0x0961): SE_BusinessRule\r\nContext      : "
         "SXM_ProcessPInitReq\r\n"
         "Error            : 2999 (0x0bb7): Unknown\r\nContext      : x\r\n"},
    };
    for (const auto& c : cases) {
        setkit::ErrorInfo info;
        info.transaction_type = c.type;
        info.transaction_state = c.state;
        info.toolkit_state = c.kit;
        info.local_id = lid;
        info.local_id_length = 3;
        info.error_count = c.count;
        info.errors = errors;
        EXPECT_EQ(c.expected, jlt::ToolkitErrorText(info)) << c.type;
    }
    EXPECT_STREQ("SE_UniqueCardholderID", jlt::ToolkitErrorName(2532));
    EXPECT_STREQ("Unknown", jlt::ToolkitErrorName(2417));
    EXPECT_STREQ("Change PIN", jlt::TransactionTypeText(26));
    EXPECT_STREQ("Unknown", jlt::TransactionTypeText(-1));

    // A context too long for the block is cut, and the block keeps its line end.
    const std::string long_context(2000, 'c');
    const setkit::ErrorEntry long_entry{2513, long_context.c_str()};
    setkit::ErrorInfo info;
    info.error_count = 1;
    info.errors = &long_entry;
    const std::string text = jlt::ToolkitErrorText(info);
    const std::string block = text.substr(text.find("Error            :"));
    EXPECT_EQ(1023u, block.size());
    EXPECT_EQ("c\r\n", block.substr(block.size() - 3));
}

// A cardholder's SET message (type 42) is dispatched by the kind its wrapper names; the kit's
// refusals reach the log through the error report, and the requester gets the error reply.
TEST_P(MsgWorker, CardholderMessagesByTheirKind) {
    db_.ExecuteSQL(
        "INSERT INTO jlt_merchant_map (stMerchantID, szBrandID, stSETMerchantId) "
        "VALUES ('M1', 'VISA', 'SETM1')");
    db_.ExecuteSQL(
        "INSERT INTO jlt_merchant_set (stSETMerchantId, nAcquirerBin) "
        "VALUES ('SETM1', 42)");
    AddOrder("A17", Lid(7), 0);
    const auto set_message = [](int kind, const CByteArray& lid_m, const char* brand) {
        setkit::PInitReqData request;
        for (setkit::SetId* id : {&request.rrpid, &request.lid_c, &request.chall_c}) {
            id->length = 20;
            std::memset(id->data, 0x11, 20);
        }
        request.lid_m.length = static_cast<std::uint16_t>(lid_m.size());
        std::memcpy(request.lid_m.data, lid_m.data(), lid_m.size());
        request.brand_id.present = 1;
        request.brand_id.length = static_cast<std::int32_t>(std::strlen(brand));
        request.brand_id.text = brand;
        std::memcpy(request.bin, "411111", 6);
        request.language_length = 2;
        std::memcpy(request.language, "en", 2);
        std::vector<std::uint8_t> body, message;
        EXPECT_TRUE(setkit::EncodePInitReq(request, body));
        setkit::WrapperHeader header;
        header.lid_m = request.lid_m;
        header.rrpid = request.rrpid;
        EXPECT_TRUE(setkit::EncodeWrapper(header, kind, body, message));
        return std::string(message.begin(), message.end());
    };
    const struct {
        const char* what;
        std::string set_message;
        unsigned reply;         // 0: none
        std::vector<int> logs;  // in this order, others between them
        const char* report;     // in record 650 (its line ends escaped), when one is written
    } cases[] = {
        {"not a wrapper", "not a SET message", 0, {649}, nullptr},
        {"a PInitReq without an order",
         set_message(1, Lid(8), "VISA"),
         46,
         {651, 653, 531, 661, 695, 650, 631, 530, 598, 629},
         "Purchase Init\\nTransaction state: Processing Request\\nLocal ID         : 08"},
        {"a PInitReq of a brand the merchant lacks",
         set_message(1, Lid(7), "AMEX"),
         46,
         {661, 695, 650, 631, 530, 629},
         "SE_BusinessRule\\nContext      : SXM_ProcessPInitReq"},
        // Without the merchant's certificates the kit keeps its record only until it refuses.
        {"a PInitReq the merchant cannot sign for",
         set_message(1, Lid(7), "VISA"),
         46,
         {697, 698, 650, 631, 530, 598, 629},
         "SE_MissingCert"},
        // A PReq is seen once by its RRPID: the kit refuses the first, the second is ignored.
        {"a PReq",
         set_message(3, Lid(7), "VISA"),
         46,
         {653, 532, 596, 650, 530, 552},
         "Purchase\\nTransaction state: Processing Request"},
        {"the same PReq again", set_message(3, Lid(7), "VISA"), 46, {532, 647, 552}, nullptr},
        {"an InqRes", set_message(6, Lid(7), "VISA"), 0, {537}, nullptr},
    };
    for (const auto& c : cases) {
        Records();
        unsigned result = 9;
        const std::string reply = Exchange(Payload(*Request(42, {{1, c.set_message}})), &result);
        const std::vector<std::string> records = Records();
        std::vector<int> ids;
        std::string report;
        for (const auto& line : records) {
            ids.push_back(static_cast<int>(std::stoul(line.substr(2, 10), nullptr, 16)));
            if (ids.back() == 650) report = line;
        }
        if (c.reply == 0) {
            EXPECT_EQ("", reply) << c.what;
        } else {
            ASSERT_NE("", reply) << c.what;
            auto message = Parse(reply);
            EXPECT_EQ(c.reply, message->GetMessageA()) << c.what;
            EXPECT_EQ(std::string(jlt::kTechnicalError, jlt::kTechnicalErrorLength),
                      Sub(*message, 9))
                << c.what;
        }
        EXPECT_EQ(c.logs.front() == 649 ? 0u : 1u, result) << c.what;
        auto at = ids.begin();
        for (int id : c.logs) {
            at = std::find(at, ids.end(), id);
            EXPECT_NE(ids.end(), at) << c.what << ": " << id << " missing or out of order";
        }
        if (c.report) {
            EXPECT_NE(std::string::npos, report.find(c.report)) << c.what << report;
        }
    }
    EXPECT_EQ(0, Count("MerchPayTrans1"));
    EXPECT_EQ(1, Count("jlt_idempotency"));
}

// With the merchant's certificates the kit answers a PInitReq of a known order with a PInitRes
// signed by the merchant, which goes back in a type-43 reply of exactly sub-messages 1 and 7.
TEST_P(MsgWorker, APInitReqOfAKnownOrderGetsTheMerchantsSignedPInitRes) {
    db_.ExecuteSQL(
        "INSERT INTO jlt_merchant_map (stMerchantID, szBrandID, stSETMerchantId) "
        "VALUES ('M1', 'VISA', 'MER-0042')");
    db_.ExecuteSQL(
        "INSERT INTO jlt_merchant_set (stSETMerchantId, nAcquirerBin) "
        "VALUES ('MER-0042', 42)");
    AddOrder("A17", Lid(7), 0);
    LoadMerchantCertificates();
    const setkit::PInitReqData request = KnownPInitReq();
    const CByteArray lid = Lid(7);
    const std::vector<std::uint8_t> wrapped = Wrapped(request);
    // A wallet that sends it twice gets a PInitRes each time; the kit keeps the last one's
    // transaction.
    ASSERT_NE("",
              Exchange(Payload(*Request(42, {{1, std::string(wrapped.begin(), wrapped.end())}}))));
    Records();
    const std::string payload =
        Exchange(Payload(*Request(42, {{1, std::string(wrapped.begin(), wrapped.end())}})));
    const std::vector<int> ids = Ids();
    ASSERT_NE("", payload);
    auto reply = Parse(payload);
    ASSERT_EQ(43u, reply->GetMessageA());
    EXPECT_EQ("0", Sub(*reply, 7));
    for (unsigned n = 2; n <= 30; ++n)
        if (n != 7) {
            EXPECT_EQ(nullptr, reply->pstGetSubMessage(n)) << n;
        }
    auto at = ids.begin();
    for (int id : {697, 698, 632, 654, 655, 656, 627}) {
        at = std::find(at, ids.end(), id);
        EXPECT_NE(ids.end(), at) << id << " missing or out of order";
    }
    EXPECT_FALSE(Has(ids, 650));
    EXPECT_EQ(1, Count("MerchPayTrans1"));

    // The PInitRes names the transaction and is the merchant's signed data, which openssl
    // verifies up to the root.
    const std::string res = Sub(*reply, 1);
    setkit::Pool* pool = nullptr;
    ASSERT_EQ(0, setkit::CreatePool(pool));
    int kind = 0;
    setkit::WrapperHeader res_header;
    std::span<const std::uint8_t> signed_data;
    ASSERT_EQ(setkit::kWrapperDecoded,
              setkit::DecodeWrapper(pool, Bytes(res), kind, res_header, &signed_data));
    EXPECT_EQ(setkit::kPInitRes, kind);
    EXPECT_EQ(0, std::memcmp(res_header.lid_m.data, lid.data(), 20));
    EXPECT_EQ(0, std::memcmp(res_header.rrpid.data, request.rrpid.data, 20));
    EXPECT_EQ(20, res_header.xid.length);
    const std::string signed_file = (folder_ / "pinitres.der").string();
    std::ofstream(signed_file, std::ios::binary)
        << Der(0x30, Der(0x06, "\x2a\x86\x48\x86\xf7\x0d\x01\x07\x02") +
                         Der(0xa0, std::string(signed_data.begin(), signed_data.end())));
    setkit::DestroyPool(pool);
    int status = 0;
    const std::string content = (folder_ / "pinitresdata.der").string();
    const std::string out = Shell("openssl cms -verify -inform DER -in " + signed_file +
                                      " -binary -CAfile " SETPKI_DIR
                                      "/root.pem -purpose any "
                                      "-ignore_critical -out " +
                                      content,
                                  status);
    EXPECT_EQ(0, status) << out;
    EXPECT_NE(std::string::npos, out.find("Verification successful")) << out;
    const std::string data = ReadAll(content);
    EXPECT_NE(std::string::npos, data.find(std::string(lid.begin(), lid.end()))) << "LID-M";
    EXPECT_NE(std::string::npos, data.find(std::string(20, '\x23')))
        << "the cardholder's challenge";

    // The wallet reads the same answer: the acquirer BIN of the signing certificate, and
    // refusals for another root or an answer to another request.
    auto trust_of = [](const std::string& file) {
        const std::string der = ReadAll(SETPKI_DIR "/" + file);
        return std::vector<std::vector<std::uint8_t>>{{der.begin(), der.end()}};
    };
    setkit::MerchantInitiation initiation;
    EXPECT_EQ(0, setkit::ReadPInitRes(Bytes(res), request, trust_of("root.der"), initiation));
    EXPECT_EQ("000042", initiation.acquirer_bin);
    EXPECT_EQ("MER-0042", initiation.merchant_id);
    EXPECT_EQ(0, std::memcmp(initiation.xid.data, res_header.xid.data, 20));
    EXPECT_EQ(2502, setkit::ReadPInitRes(Bytes(res), request, trust_of("root2.der"), initiation));
    setkit::PInitReqData other = request;
    other.rrpid.data[0] ^= 1;
    EXPECT_EQ(2428, setkit::ReadPInitRes(Bytes(res), other, trust_of("root.der"), initiation));
    other = request;
    other.chall_c.data[0] ^= 1;
    EXPECT_EQ(setkit::SE_DataIntegrity,
              setkit::ReadPInitRes(Bytes(res), other, trust_of("root.der"), initiation));
    EXPECT_EQ(setkit::SE_InputData,
              setkit::ReadPInitRes(Bytes(std::string(wrapped.begin(), wrapped.end())), request,
                                   trust_of("root.der"), initiation));

    // An acquirer the merchant's certificate does not name: refused, and the earlier record of
    // the LID-M goes with the refusal.
    db_.ExecuteSQL("UPDATE jlt_merchant_set SET nAcquirerBin = 43");
    Records();
    auto refused =
        Parse(Exchange(Payload(*Request(42, {{1, std::string(wrapped.begin(), wrapped.end())}}))));
    EXPECT_EQ(46u, refused->GetMessageA());
    bool mismatch = false, deleted = false;
    for (const auto& line : Records()) {
        mismatch = mismatch || line.find("SE_BINMismatch") != std::string::npos;
        deleted = deleted || line.find("0x00000255") != std::string::npos;  // 597
    }
    EXPECT_TRUE(mismatch);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(0, Count("MerchPayTrans1"));
}

TEST_P(MsgWorker, NoFrameWithinTheReadTimeout) {
    RunManualClock();
    settings_.read_timeout_seconds = 30;
    Records();
    unsigned result = 0;
    EXPECT_EQ("", Exchange("", &result));
    EXPECT_EQ(1u, result);
    EXPECT_TRUE(Has(Ids(), 522));
}

}  // namespace

namespace {

// MSGWORKER as a child with its standard streams on pipes.
struct Child {
    pid_t pid = -1;
    int in = -1, out = -1, err = -1;

    explicit Child(std::vector<std::string> args, const char* program = MSGWORKER_PROGRAM) {
        int in_pipe[2], out_pipe[2], err_pipe[2];
        EXPECT_EQ(0, ::pipe(in_pipe));
        EXPECT_EQ(0, ::pipe(out_pipe));
        EXPECT_EQ(0, ::pipe(err_pipe));
        pid = ::fork();
        if (pid == 0) {
            ::dup2(in_pipe[0], 0);
            ::dup2(out_pipe[1], 1);
            ::dup2(err_pipe[1], 2);
            for (int fd :
                 {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
                ::close(fd);
            std::vector<char*> argv{const_cast<char*>(program)};
            for (auto& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execv(program, argv.data());
            ::_exit(127);
        }
        ::close(in_pipe[0]);
        ::close(out_pipe[1]);
        ::close(err_pipe[1]);
        in = in_pipe[1];
        out = out_pipe[0];
        err = err_pipe[0];
    }
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            Wait();
        }
        for (int fd : {in, out, err})
            if (fd >= 0) ::close(fd);
    }
    void Write(const std::string& text) {
        EXPECT_EQ(static_cast<ssize_t>(text.size()), ::write(in, text.data(), text.size()));
        ::close(in);
        in = -1;
    }
    // The port of its "listening on" line: it has started its kit and listens. 0 when it ended
    // first.
    std::uint16_t ListeningPort() {
        std::string line;
        for (char c; ::read(out, &c, 1) == 1;) {
            if (c != '\n') {
                line += c;
                continue;
            }
            if (line.find("listening on") != std::string::npos)
                return static_cast<std::uint16_t>(std::stoul(line.substr(line.rfind(' ') + 1)));
            line.clear();
        }
        return 0;
    }
    static std::string ReadAll(int fd) {
        std::string text;
        char buffer[512];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
        return text;
    }
    int Wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

std::uint16_t FreePort() {
    JwListeningSocket probe;
    EXPECT_TRUE(probe.Open("127.0.0.1", 0));
    return probe.GetPort();
}

// A loopback port of the test's own on which nobody listens: bound, never listened on, so that
// a connection to it is refused and no other program can take it while the test runs.
struct RefusingPort {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    std::uint16_t port = 0;
    RefusingPort() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(0, ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address));
        EXPECT_EQ(0, ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length));
        port = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(fd); }
};

TEST_P(MsgWorker, TheProgramRefusesToStartWithoutItsPinOrWithAWrongOne) {
    {
        Child child({"install", "x"});
        EXPECT_EQ(1, child.Wait());
        EXPECT_EQ(std::string("JLT Socket Service using WFC\nUsage: ") + MSGWORKER_PROGRAM +
                      " install|remove|run\n\n",
                  Child::ReadAll(child.out));
    }
    Records();
    ASSERT_TRUE(registry::delete_value(kHive, jlt::kServiceKey, "pin"));
    {
        Child child({"run"});
        child.Write(std::string(kPin) + "\n");
        EXPECT_EQ(0, child.Wait());
    }
    auto ids = Ids();
    EXPECT_TRUE(Has(ids, 534));
    EXPECT_FALSE(Has(ids, 510));
    registry::write_string(kHive, jlt::kServiceKey, "pin", "");
    {
        Child child({"run"});
        child.Write("0000\n");
        EXPECT_EQ(0, child.Wait());
        EXPECT_NE(std::string::npos, Child::ReadAll(child.err).find("Password failed"));
    }
    ids = Ids();
    EXPECT_TRUE(Has(ids, 626));
    EXPECT_FALSE(Has(ids, 535));
}

// The whole program: the PIN from its standard input, one order registered over TCP, then
// SIGTERM ends it.
TEST_P(MsgWorker, TheProgramServesAnOrderUntilTerminated) {
    Child child({"run"});
    child.Write(std::string(kPin) + "\n");
    const std::uint16_t port = child.ListeningPort();
    ASSERT_NE(0, port);
    JwTalkingSocket client("127.0.0.1", port);
    ASSERT_TRUE(client.Open());
    const std::string request = Payload(*Request(48, {{2, "A17"}, {13, "M1"}}));
    ASSERT_TRUE(client.bWriteIPC(request.data(), request.size()));
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    ASSERT_EQ(JwTalkingSocket::kReadDone, client.nReadIPC(&bytes, &length, 10));
    const std::string reply(reinterpret_cast<char*>(bytes), length);
    delete[] bytes;
    client.Close();
    EXPECT_EQ(49u, Parse(reply)->GetMessageA());
    ::kill(child.pid, SIGTERM);
    EXPECT_EQ(0, child.Wait());
    const auto ids = Ids();
    for (int id : {510, 535, 563, 586, 520}) EXPECT_TRUE(Has(ids, id)) << id;
}

}  // namespace

namespace {

TEST_P(MsgWorker, TheCaptureLevelDecidesEachRun) {
    JwLog log("JLT", 0, nullptr, 0, 0, JwLog::kEventLog);
    log.eSetLogGroup(JwLog::kGroupDebug);
    jlt::CJLTService service(&log);
    Records();
    struct Case {
        std::int64_t level;
        bool due;
        int logged;  // 0: nothing
        std::int64_t after;
    };
    for (const Case& c : {Case{0, false, 0, 0}, Case{1, true, 660, 0}, Case{2, true, 0, 2},
                          Case{7, true, 658, 7}}) {
        registry::write_integer(kHive, jlt::kServiceKey, "CaptureLevel", c.level);
        EXPECT_EQ(c.due, service.bCaptureDue()) << c.level;
        EXPECT_EQ(c.after, registry::read_integer(kHive, jlt::kServiceKey, "CaptureLevel"));
        const auto records = Records();
        EXPECT_EQ(c.logged ? 1u : 0u, records.size()) << c.level;
        if (c.logged == 658) {
            EXPECT_NE(std::string::npos, records[0].find("\t7")) << records[0];
        }
    }
}

TEST_P(MsgWorker, TheFirstCaptureIsTheNextOccurrenceOfItsTimeOfDay) {
    RunManualClock();
    struct Case {
        std::int64_t hhmm, seconds;
    };
    for (const Case& c : {Case{930, 1800}, Case{2330, 14 * 3600 + 1800}, Case{900, 24 * 3600},
                          Case{830, 23 * 3600 + 1800}, Case{0, 15 * 3600}, Case{960, -1},
                          Case{2400, -1}, Case{-5, -1}})
        EXPECT_EQ(c.seconds, jlt::CJLTService::SecondsUntil(c.hhmm)) << c.hhmm;
}

// The PIN line on this process's standard input while it lives.
class PinOnStandardInput {
  public:
    explicit PinOnStandardInput(const std::string& line) : saved_(::dup(STDIN_FILENO)) {
        int fds[2];
        EXPECT_EQ(0, ::pipe(fds));
        EXPECT_EQ(static_cast<ssize_t>(line.size()), ::write(fds[1], line.data(), line.size()));
        ::close(fds[1]);
        ::dup2(fds[0], STDIN_FILENO);
        ::close(fds[0]);
        std::clearerr(stdin);
    }
    ~PinOnStandardInput() {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
        std::clearerr(stdin);
    }

  private:
    int saved_;
};

// The run loop on the platform clock: without a usable start time the first capture comes one
// interval (30 minutes) after the start, and a level of 1 is used by that run alone.
TEST_P(MsgWorker, TheRunLoopStartsTheFirstCaptureOneIntervalAfterTheStart) {
    for (const std::int64_t start_time : {0, 2400}) {
        registry::write_integer(kHive, jlt::kServiceKey, "CaptureStartTime", start_time);
        registry::write_integer(kHive, jlt::kServiceKey, "CaptureLevel", 1);
        RunManualClock();
        JwLog log("JLT", 0, nullptr, 0, 0, JwLog::kEventLog);
        log.eSetLogGroup(JwLog::kGroupDebug);
        jlt::CJLTService service(&log);
        PinOnStandardInput pin(std::string(kPin) + "\n");
        Records();
        std::int64_t captured_at = -1;
        bool stopped = false;
        win32::clock::set_manual_wait_hook([&] {
            const std::int64_t now = win32::clock::elapsed_ms();
            if (captured_at < 0 &&
                registry::read_integer(kHive, jlt::kServiceKey, "CaptureLevel") == 0)
                captured_at = now;
            if (now >= 4000 * 1000 && !stopped) {
                stopped = true;
                service.OnStop();
            }
        });
        EXPECT_FALSE(service.bDoWork());
        win32::clock::set_manual_wait_hook({});
        EXPECT_EQ(1800 * 1000, captured_at) << start_time;
        const auto ids = Ids();
        // The timer fired again at 3600 s, but the level was 0 by then.
        EXPECT_EQ(1, std::count(ids.begin(), ids.end(), 660)) << start_time;
        EXPECT_EQ(start_time != 0, Has(ids, 534)) << start_time;
    }
}

// One slot, held by a client that sends nothing: a second client waits with 511 logged once a
// second of the platform clock, until a stop ends the wait and closes it unserved. The silent
// client's worker is held in its first wait, so that only the run loop moves the clock.
TEST_P(MsgWorker, WithoutAFreeSlotTheRunLoopLogsEachSecondUntilStopped) {
    registry::write_integer(kHive, jlt::kServiceKey, "MaxSocketThreadsAllowed", 1);
    const std::uint16_t port = FreePort();
    registry::write_integer(kHive, jlt::kServiceKey, "PortNo", port);
    RunManualClock();
    JwLog log("JLT", 0, nullptr, 0, 0, JwLog::kEventLog);
    log.eSetLogGroup(JwLog::kGroupDebug);
    jlt::CJLTService service(&log);
    PinOnStandardInput pin(std::string(kPin) + "\n");
    Records();

    const auto tester = std::this_thread::get_id();
    std::atomic<std::thread::id> loop_thread{};
    std::mutex mutex;
    std::condition_variable released;
    bool stopped = false;
    std::vector<std::int64_t> no_slot_at;  // the clock at each new 511
    win32::clock::set_manual_wait_hook([&] {
        const auto self = std::this_thread::get_id();
        if (self == tester) return;
        std::unique_lock lock(mutex);
        if (self != loop_thread.load()) {
            released.wait(lock, [&] { return stopped; });
            return;
        }
        if (stopped) return;
        std::ifstream in(folder_ / "events");
        std::size_t count = 0;
        for (std::string line; std::getline(in, line);) count += line.rfind("E 0x000001FF", 0) == 0;
        if (count > no_slot_at.size()) no_slot_at.push_back(win32::clock::elapsed_ms());
        if (no_slot_at.size() == 3) {
            stopped = true;
            released.notify_all();
            service.OnStop();
        }
    });
    std::thread loop([&] {
        loop_thread = std::this_thread::get_id();
        EXPECT_FALSE(service.bDoWork());
    });
    JwTalkingSocket silent("127.0.0.1", port), waiting("127.0.0.1", port);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool connected = false;
    while (!(connected = silent.Open()) && std::chrono::steady_clock::now() < give_up) {
    }
    EXPECT_TRUE(connected);
    EXPECT_TRUE(waiting.Open());
    const std::string request = Payload(*Request(48, {{2, "A17"}, {13, "M1"}}));
    EXPECT_TRUE(waiting.bWriteIPC(request.data(), request.size()));
    loop.join();
    win32::clock::set_manual_wait_hook({});

    ASSERT_EQ(3u, no_slot_at.size());
    EXPECT_EQ(1000, no_slot_at[1] - no_slot_at[0]);
    EXPECT_EQ(1000, no_slot_at[2] - no_slot_at[1]);
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    EXPECT_EQ(JwTalkingSocket::kReadError, waiting.nReadIPC(&bytes, &length, 5));
    delete[] bytes;
    const auto ids = Ids();
    EXPECT_FALSE(Has(ids, 535));
    EXPECT_TRUE(Has(ids, 522));  // the silent client's worker, let go at the stop
}

}  // namespace

namespace {

// A peer that is not listed is closed on before anything is read from it.
TEST_P(MsgWorker, OnlyTheAllowedPeersAreServed) {
    registry::write_string(kHive, jlt::kServiceKey, "AllowedPeers", "10.9.9.9, 10.9.9.10");
    Child child({"run"});
    child.Write(std::string(kPin) + "\n");
    const std::uint16_t port = child.ListeningPort();
    ASSERT_NE(0, port);
    JwTalkingSocket client("127.0.0.1", port);
    ASSERT_TRUE(client.Open());
    const std::string request = Payload(*Request(48, {{2, "A17"}, {13, "M1"}}));
    client.bWriteIPC(request.data(), request.size());
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    EXPECT_EQ(JwTalkingSocket::kReadError, client.nReadIPC(&bytes, &length, 10));
    delete[] bytes;
    client.Close();
    ::kill(child.pid, SIGTERM);
    EXPECT_EQ(0, child.Wait());
    EXPECT_FALSE(Has(Ids(), 535));
}

// The transaction's and the order's status change together or not at all.
TEST_P(MsgWorker, TheLidMStatusChangesBothRowsOrNeither) {
    AddOrder("A17", Lid(1), 0);
    AddOrder("A18", Lid(2), 0);
    for (const std::uint8_t first : {1, 3}) {
        jlt::CTransJLTSet set(&db_);
        set.m_strFilter = "1=0";
        set.Open();
        set.AddNew();
        set.m_abyLocalID_M = Lid(first);
        set.m_snJLTStatus = 0;
        ASSERT_TRUE(set.Update());
    }
    const auto trans_status = [this](const CByteArray& lid) {
        jlt::CTransJLTSet set(&db_);
        set.SelectByLidM(lid);
        set.Open();
        return set.IsEOF() ? -1 : set.m_snJLTStatus;
    };
    JwLog log("jlt", 0, nullptr, 0, 0, JwLog::kEventLog);
    log.eSetLogGroup(JwLog::kGroupDebug);
    jlt::CalloutContext context;
    context.database = &db_;
    context.log = &log;
    context.slot_name = "0";
    Records();
    EXPECT_EQ(0, jlt::nSetLidMStatus(5, Lid(1), context));
    EXPECT_EQ(5, Status(Lid(1)));
    EXPECT_EQ(5, trans_status(Lid(1)));
    auto ids = Ids();
    EXPECT_TRUE(Has(ids, 643) && Has(ids, 642));
    // No transaction of A18's LID-M: its order keeps its status.
    EXPECT_EQ(2, jlt::nSetLidMStatus(5, Lid(2), context));
    EXPECT_EQ(0, Status(Lid(2)));
    EXPECT_TRUE(Has(Ids(), 543));
    // A transaction without its order: the transaction's change is rolled back.
    EXPECT_EQ(2, jlt::nSetLidMStatus(4, Lid(3), context));
    EXPECT_EQ(0, trans_status(Lid(3)));
    const std::vector<std::string> lines = Records();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find(" 0x0000021F ") != std::string::npos &&
               line.find("Order_jlt") != std::string::npos;
    })) << "543 names the order table";
    EXPECT_FALSE(db_.InTransaction());
}

// A slot keeps its connection between requests; one the server ended while it was idle fails
// the slot's check, is opened anew and serves the next request.
class ServerRestart : public MsgWorker {};

TEST_P(ServerRestart, TheSlotReopensItsConnectionAndServes) {
    std::string error;
    pgsql::PgServer* server = jlt_test::Postgres(error);
    ASSERT_NE(nullptr, server) << error;
    const auto backend = [](gwodbc::CDatabase& database) {
        SQLHSTMT statement = database.AllocStatement();
        SQLINTEGER pid = 0;
        SQLLEN indicator = 0;
        SQLCHAR sql[] = "SELECT pg_backend_pid()";
        if (SQL_SUCCEEDED(SQLExecDirect(statement, sql, SQL_NTS)) &&
            SQL_SUCCEEDED(SQLFetch(statement)))
            SQLGetData(statement, 1, SQL_C_SLONG, &pid, 0, &indicator);
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return pid;
    };
    const std::string request = Payload(*Request(48, {{2, "A17"}, {13, "M1"}}));
    ASSERT_EQ(49u, Parse(Exchange(request))->GetMessageA());
    const SQLINTEGER before = backend(slot_.database);
    ASSERT_NE(0, before);

    server->Stop();
    ASSERT_TRUE(server->Restart()) << server->Error();
    Records();
    auto reply = Parse(Exchange(request));
    ASSERT_EQ(49u, reply->GetMessageA());
    EXPECT_FALSE(Has(Ids(), 523));
    const SQLINTEGER after = backend(slot_.database);
    EXPECT_NE(0, after);
    EXPECT_NE(before, after);
    // The test's own connection was ended too.
    ASSERT_TRUE(jlt::bKeepDBConnectionAlive(db_, connect_));
    const std::string lid = Sub(*reply, 8);
    EXPECT_EQ(0, Status(CByteArray(lid.begin(), lid.end())));
}

}  // namespace

// The signed content of a sealed body as the gateway reads it: decrypted with its key, the
// merchant's signature verified by openssl to the root. "" when either fails.
std::string OpenedByGateway(const fs::path& folder, const std::string& body) {
    const std::vector<std::string> parts = Elements(ContentsOf(body));
    if (parts.size() != 1) return "";
    const std::string enveloped = (folder / "req.env").string(),
                      signed_file = (folder / "req.sd").string(),
                      data = (folder / "req.data").string();
    std::ofstream(enveloped, std::ios::binary)
        << Der(0x30, Der(0x06, "\x2a\x86\x48\x86\xf7\x0d\x01\x07\x03") + Der(0xa0, parts[0]));
    int status = 0;
    Shell("openssl cms -decrypt -inform DER -binary -in " + enveloped +
              " -recip " SETPKI_DIR "/gateway.pem -inkey " SETPKI_DIR "/gateway.key -out " +
              signed_file,
          status);
    if (status != 0) return "";
    std::ofstream(signed_file + ".ci", std::ios::binary)
        << SignedDataInfo(ReadAll(signed_file));
    Shell("openssl cms -verify -inform DER -binary -in " + signed_file +
              ".ci -CAfile " SETPKI_DIR "/root.pem -purpose any -ignore_critical -out " + data,
          status);
    return status == 0 ? ReadAll(data) : "";
}

// A wallet's purchase past the PInitRes: the cardholder of the test PKI dual-signs the order
// information and the payment instruction enveloped for the gateway; the merchant's kit checks
// the order and the signature and sends the gateway its AuthReq in a 52.
class Purchase : public MsgWorker {
  protected:
    void SetUp() override {
        MsgWorker::SetUp();
        db_.ExecuteSQL(
            "INSERT INTO jlt_merchant_map (stMerchantID, szBrandID, stSETMerchantId) "
            "VALUES ('M1', 'VISA', 'MER-0042')");
        db_.ExecuteSQL(
            "INSERT INTO jlt_merchant_set (stSETMerchantId, nAcquirerBin) VALUES ('MER-0042', 42)");
        AddOrder("A17", Lid(7), 0, "000000001500");
        db_.ExecuteSQL("UPDATE jlt_order SET tOrderDesc = 'Two tickets', nExponent = 2");
        LoadMerchantCertificates();
        const std::string pki = SETPKI_DIR "/";
        int status = 0;
        const std::string key_file = (folder_ / "cardholder.key.der").string();
        Shell("openssl pkey -in " + pki + "cardholder.key -outform DER -out " + key_file, status);
        ASSERT_EQ(0, status);
        cardholder_key_ = ReadAll(key_file);
        cardholder_ = ReadAll(pki + "cardholder.der");
        cca_ = ReadAll(pki + "cca.der");
        gateway_ = ReadAll(pki + "gateway.der");
        const std::string gateway_key_file = (folder_ / "gateway.key.der").string();
        Shell("openssl pkey -in " + pki + "gateway.key -outform DER -out " + gateway_key_file,
              status);
        ASSERT_EQ(0, status);
        gateway_key_ = ReadAll(gateway_key_file);
        pca_ = ReadAll(pki + "pca.der");
        merchant_x_ = ReadAll(pki + "merchant42x.der");
        InitiatePurchase();
    }
    void InitiatePurchase() {
        const setkit::PInitReqData request = KnownPInitReq();
        const std::vector<std::uint8_t> wrapped = Wrapped(request);
        auto reply = Parse(
            Exchange(Payload(*Request(42, {{1, std::string(wrapped.begin(), wrapped.end())}}))));
        ASSERT_EQ(43u, reply->GetMessageA());
        const std::string res = Sub(*reply, 1);
        int kind = 0;
        setkit::WrapperHeader res_header;
        Unwrapped(res, kind, res_header);
        purchase_.lid_c = request.lid_c;
        purchase_.lid_m = request.lid_m;
        purchase_.xid = res_header.xid;
        purchase_.chall_c = request.chall_c;
        // The merchant's challenge as the PInitResData carries it.
        purchase_.chall_m = ChallengeOf(res, request);
        purchase_.rrpid.length = purchase_.od_salt.length = 20;
        std::memset(purchase_.rrpid.data, 0x31, 20);
        std::memset(purchase_.od_salt.data, 0x32, 20);
        purchase_.language = "en";
        purchase_.brand_id = "VISA";
        purchase_.bin = "411111";
        purchase_.description = "Two tickets";
        purchase_.currency = 840;
        purchase_.amount = 1500;
        purchase_.exponent = 2;
    }
    // chall-M of the PInitRes `wrapped`, as the wallet reads it.
    setkit::SetId ChallengeOf(const std::string& wrapped, const setkit::PInitReqData& request) {
        const std::string root = ReadAll(SETPKI_DIR "/root.der");
        const std::vector<std::vector<std::uint8_t>> trust{{root.begin(), root.end()}};
        setkit::MerchantInitiation initiation;
        EXPECT_EQ(0, setkit::ReadPInitRes(Bytes(wrapped), request, trust, initiation));
        return initiation.chall_m;
    }
    // The PReq of `purchase_` in a wrapper, its PI holding the card number.
    std::string PReq() {
        purchase_.pi_data = pi_;
        purchase_.key = Bytes(cardholder_key_);
        purchase_.gateway = Bytes(gateway_);
        purchase_.certificates = {Bytes(cardholder_), Bytes(cca_)};
        std::vector<std::uint8_t> body, wrapped;
        EXPECT_TRUE(setkit::EncodePReq(purchase_, body));
        setkit::WrapperHeader header;
        header.lid_c = purchase_.lid_c;
        header.lid_m = purchase_.lid_m;
        header.xid = purchase_.xid;
        header.rrpid = purchase_.rrpid;
        EXPECT_TRUE(setkit::EncodeWrapper(header, setkit::kPReq, body, wrapped));
        return std::string(wrapped.begin(), wrapped.end());
    }
    // Runs the PReq through a worker whose gateway reads one frame and closes: the reply, and
    // the frame the gateway read ("" when none).
    // The gateway's answer to the AuthReq it read, or "" for none.
    std::function<std::string(const std::string& auth_req)> answer_;

    std::string Buy(const std::string& preq, std::string& to_gateway) {
        return Through(Payload(*Request(42, {{1, preq}})), to_gateway);
    }
    // Runs the request frame through a worker and the test gateway: the reply, and the frame
    // the gateway read.
    std::string Through(const std::string& request, std::string& to_gateway) {
        // The gateway waits for its connection on the listener's event, which the end of the
        // exchange sets too: a gateway that polled would take a core from the worker. The
        // event outlives the listener bound to it.
        win32::Event accepting(false, false);
        JwListeningSocket gateway;
        EXPECT_TRUE(gateway.Open("127.0.0.1", 0));
        const std::string key = "SOFTWARE\\Vostrane\\JLT\\Msg\\CurrentVersion";
        registry::write_integer(kHive, key, "PGwyPort", gateway.GetPort());
        registry::write_string(kHive, key, "PGwyHost", "127.0.0.1");
        registry::write_integer(kHive, key, "GWay_Send_Retries", 1);
        std::atomic<bool> done{false};
        to_gateway.clear();
        EXPECT_TRUE(gateway.BindEvent(accepting));
        std::thread peer([&] {
            int accepted = -1;
            while (accepted < 0 && !done) {
                win32::wait_for_one(accepting, win32::kInfinite);
                accepted = gateway.Accept();
            }
            if (accepted < 0) return;
            JwTalkingSocket socket(accepted, nullptr);
            setgateway::Request request;
            if (setgateway::ReadRequest(socket, 10, request) == JwTalkingSocket::kReadDone)
                to_gateway = request.frame;
            if (answer_ && !to_gateway.empty()) {
                const std::string res = answer_(request.set_message);
                if (!res.empty()) setgateway::WriteAnswer(socket, Bytes(res));
            }
            socket.Close();
        });
        const std::string reply = Exchange(request);
        done = true;
        accepting.Set();
        peer.join();
        return reply;
    }

    // The test gateway's AuthRes to `auth_req`: approved with `code` when `auth_code` is 0.
    std::string AuthRes(const std::string& auth_req, std::int32_t auth_code,
                        const std::string& code) {
        int kind = 0;
        setkit::WrapperHeader header;
        Unwrapped(auth_req, kind, header);
        setkit::GatewayAuthorization authorization;
        authorization.lid_c = purchase_.lid_c;
        authorization.lid_m = header.lid_m;
        authorization.xid = header.xid;
        authorization.auth_rrpid = header.rrpid;
        authorization.language = "en";
        authorization.auth_code = auth_code;
        authorization.currency = 840;
        authorization.amount = auth_code == 0 ? 1500 : 0;
        authorization.exponent = 2;
        authorization.approval_code = code;
        authorization.key = Bytes(gateway_key_);
        authorization.merchant = Bytes(merchant_x_);
        authorization.certificates = {Bytes(gateway_), Bytes(pca_)};
        if (signed_by_cardholder_) {
            authorization.key = Bytes(cardholder_key_);
            authorization.certificates = {Bytes(cardholder_), Bytes(cca_)};
        }
        std::vector<std::uint8_t> body, wrapped;
        EXPECT_TRUE(setkit::EncodeAuthRes(authorization, body));
        header.lid_c = SetId{};
        EXPECT_TRUE(setkit::EncodeWrapper(header, setkit::kAuthRes, body, wrapped));
        return std::string(wrapped.begin(), wrapped.end());
    }
    // The test gateway's CapRes to `cap_req`: the transaction's one authorization captured
    // whole into its batch `batch`.
    std::string CapResTo(const std::string& cap_req, std::int32_t batch) {
        int kind = 0;
        setkit::WrapperHeader cap;
        Unwrapped(cap_req, kind, cap);
        setkit::GatewayCapture capture;
        capture.lid_c = purchase_.lid_c;
        capture.lid_m = cap.lid_m;
        capture.xid = cap.xid;
        jlt::CTrAuthJLTSet auth(&db_);
        auth.m_strFilter = "1 = 1";
        EXPECT_TRUE(auth.Open());
        capture.auth_rrpid.length = static_cast<std::uint16_t>(auth.m_abyAuthRRPId.size());
        std::memcpy(capture.auth_rrpid.data, auth.m_abyAuthRRPId.data(), capture.auth_rrpid.length);
        capture.cap_rrpid = cap.rrpid;
        capture.language = "en";
        capture.currency = 840;
        capture.amount = 1500;
        capture.exponent = 2;
        capture.batch_number = batch;
        capture.key = Bytes(gateway_key_);
        capture.merchant = Bytes(merchant_x_);
        capture.certificates = {Bytes(gateway_), Bytes(pca_)};
        std::vector<std::uint8_t> body, wrapped;
        EXPECT_TRUE(setkit::EncodeCapRes(capture, body));
        EXPECT_TRUE(setkit::EncodeWrapper(cap, setkit::kCapRes, body, wrapped));
        return std::string(wrapped.begin(), wrapped.end());
    }
    using SetId = setkit::SetId;
    bool signed_by_cardholder_ = false;
    // The payment instruction only the gateway reads.
    std::vector<std::uint8_t> pi_ = setkit::PaymentInstruction("4111111111111111", "202812", 840, 1500, 2);

    setkit::CardholderPurchase purchase_;
    std::string cardholder_key_, cardholder_, cca_, gateway_;
    std::string gateway_key_, pca_, merchant_x_;  // the test gateway's signing and the merchant's
                                                  // key-exchange certificate
};

// The gateway's answer decides the reply: type 3 with the PRes the merchant signs, the outcome
// flag and the approval code; the transaction and the order take its status.
TEST_P(Purchase, TheGatewaysAuthResGoesBackAsThePResWithItsOutcome) {
    const struct {
        const char* what;
        std::int32_t auth_code;
        const char* code;
        unsigned reply;
        const char* flag;
        const char* approval;
        short status;
    } cases[] = {
        {"approved", 0, "123456", 3, "0", "123456", 1},
        {"declined", 5, "", 3, "1", "      ", 2},
        {"a seven-character code", 0, "1234567", 46, nullptr, nullptr, 0},
        {"an approval the cardholder signed", 0, "123456", 46, nullptr, nullptr, 0},
    };
    std::uint8_t n = 0;
    for (const auto& c : cases) {
        if (n) {
            // Each case its own purchase of the order.
            db_.ExecuteSQL("UPDATE jlt_order SET snJLTStatus = 0");
            InitiatePurchase();
        }
        purchase_.rrpid.data[0] = static_cast<std::uint8_t>(0x40 + ++n);
        signed_by_cardholder_ = std::strstr(c.what, "cardholder") != nullptr;
        answer_ = [&](const std::string& auth_req) {
            return AuthRes(auth_req, c.auth_code, c.code);
        };
        Records();
        std::string frame;
        const std::string payload = Buy(PReq(), frame);
        const std::vector<std::string> records = Records();
        std::string all;
        for (const auto& line : records) all += line + "\n";
        ASSERT_NE("", payload) << c.what;
        auto reply = Parse(payload);
        ASSERT_EQ(c.reply, reply->GetMessageA()) << c.what << all;
        if (c.reply != 3) {
            EXPECT_NE(std::string::npos, all.find(signed_by_cardholder_ ? "SE_InvalidSignature"
                                                                        : "0x0000027C"))  // 636
                << c.what << all;
            if (signed_by_cardholder_) {
                EXPECT_EQ(0, Status(Lid(7))) << c.what;
            }
            continue;
        }
        EXPECT_EQ(c.flag, Sub(*reply, 16)) << c.what;
        EXPECT_EQ(c.approval, Sub(*reply, 17).substr(0, 6)) << c.what;
        EXPECT_EQ(c.status, Status(Lid(7))) << c.what;
        // The PRes is the merchant's signed data, which openssl verifies to the root.
        int kind = 0;
        setkit::WrapperHeader header;
        const std::string file = (folder_ / "pres.der").string();
        std::ofstream(file, std::ios::binary)
            << SignedDataInfo(Unwrapped(Sub(*reply, 1), kind, header));
        EXPECT_EQ(setkit::kPRes, kind) << c.what;
        EXPECT_EQ(0, std::memcmp(header.rrpid.data, purchase_.rrpid.data, 20)) << c.what;
        int status = 0;
        const std::string out = Shell("openssl cms -verify -inform DER -binary -in " + file +
                                          " -CAfile " SETPKI_DIR
                                          "/root.pem -purpose any -ignore_critical -out " +
                                          file + ".data",
                                      status);
        EXPECT_EQ(0, status) << out;
        EXPECT_NE(std::string::npos,
                  ReadAll(file + ".data").find(std::string(20, '\x23')))
            << "the cardholder's challenge";
        // The wallet reads its outcome from the PRes; another PReq's RRPID is refused.
        const std::string root = ReadAll(SETPKI_DIR "/root.der");
        const std::vector<std::vector<std::uint8_t>> trust{{root.begin(), root.end()}};
        setkit::MerchantCompletion completion;
        EXPECT_EQ(0, setkit::ReadPRes(Bytes(Sub(*reply, 1)), setkit::kPRes, purchase_.rrpid,
                                      purchase_.xid, purchase_.chall_c, trust, completion))
            << c.what;
        EXPECT_EQ(c.auth_code, completion.completion_code) << c.what;
        SetId other = purchase_.rrpid;
        other.data[1] ^= 1;
        EXPECT_EQ(2428, setkit::ReadPRes(Bytes(Sub(*reply, 1)), setkit::kPRes, other,
                                         purchase_.xid, purchase_.chall_c, trust, completion))
            << c.what;
    }
}

TEST_P(Purchase, TheKitSendsTheGatewayTheMerchantsAuthReqWithThePaymentInstruction) {
    Records();
    std::string frame;
    const std::string reply = Buy(PReq(), frame);
    const std::vector<std::string> records = Records();
    std::vector<int> ids;
    std::string all;
    for (const auto& line : records) {
        ids.push_back(static_cast<int>(std::stoul(line.substr(2, 10), nullptr, 16)));
        all += line + "\n";
    }
    ASSERT_NE("", frame) << all;
    EXPECT_FALSE(Has(ids, 650));
    auto request = Parse(frame);
    ASSERT_EQ(52u, request->GetMessageA());
    EXPECT_EQ("42", Sub(*request, 10));
    const std::string auth_req = Sub(*request, 1);
    EXPECT_EQ(std::string::npos, auth_req.find("4111111111111111"));
    // The gateway never answered: the cardholder gets the error reply.
    EXPECT_EQ(46u, Parse(reply)->GetMessageA());
    EXPECT_EQ(1, Count("MerchAuthTrans1"));

    // The AuthReq opens with the gateway's key and is the merchant's signed data, which openssl
    // verifies to the root; the PI goes as the cardholder made it.
    int kind = 0;
    setkit::WrapperHeader header;
    const std::vector<std::string> parts = Elements(ContentsOf(Unwrapped(auth_req, kind, header)));
    EXPECT_EQ(setkit::kAuthReq, kind);
    EXPECT_EQ(0, std::memcmp(header.lid_m.data, purchase_.lid_m.data, 20));
    ASSERT_EQ(2u, parts.size());
    const std::string enveloped = (folder_ / "authreq.env").string(),
                      signed_file = (folder_ / "authreq.sd").string(),
                      data = (folder_ / "authreqdata.der").string();
    std::ofstream(enveloped, std::ios::binary)
        << Der(0x30, Der(0x06, "\x2a\x86\x48\x86\xf7\x0d\x01\x07\x03") + Der(0xa0, parts[0]));
    int status = 0;
    std::string out = Shell("openssl cms -decrypt -inform DER -binary -in " + enveloped +
                                " -recip " SETPKI_DIR "/gateway.pem -inkey " SETPKI_DIR
                                "/gateway.key -out " + signed_file,
                            status);
    ASSERT_EQ(0, status) << out;
    std::ofstream(signed_file + ".ci", std::ios::binary) << SignedDataInfo(ReadAll(signed_file));
    out = Shell("openssl cms -verify -inform DER -binary -in " + signed_file +
                    ".ci -CAfile " SETPKI_DIR "/root.pem -purpose any -ignore_critical -out " +
                    data,
                status);
    EXPECT_EQ(0, status) << out;
    EXPECT_NE(std::string::npos, out.find("Verification successful")) << out;
    EXPECT_NE(std::string::npos, ReadAll(data).find(std::string(
                                     reinterpret_cast<const char*>(purchase_.xid.data), 20)));
    EXPECT_EQ(0u, parts[1].find('\x30'));
}

// What the kit refuses before anything reaches the gateway: an amount the order does not
// have, a dual signature over other order information, a signer the merchant's roots do not
// know, a transaction the merchant did not begin.
TEST_P(Purchase, APReqTheOrderOrTheSignatureDoesNotBearOutGoesNoFurther) {
    const setkit::CardholderPurchase good = purchase_;
    const std::string root2_key_file = (folder_ / "root2.key.der").string();
    int status = 0;
    Shell("openssl pkey -in " SETPKI_DIR "/root2.key -outform DER -out " + root2_key_file, status);
    const std::string root2_key = ReadAll(root2_key_file), root2 = ReadAll(SETPKI_DIR "/root2.der");
    const struct {
        const char* what;
        std::function<std::string()> preq;
        const char* error;
    } cases[] = {
        {"another amount",
         [this] {
             purchase_.amount = 1499;
             return PReq();
         },
         "SE_DigestMismatch"},
        {"another order information under the signature",
         [this] {
             std::string preq = PReq();
             // The cardholder's BIN in the order information, after the signature was made.
             preq[preq.rfind("411111") + 5] = '2';
             return preq;
         },
         "SE_DigestMismatch"},
        {"an unknown signer",
         [&, this] {
             cardholder_key_ = root2_key;
             cardholder_ = root2;
             return PReq();
         },
         "SE_InvalidSignature"},
        {"another XID",
         [this] {
             purchase_.xid.data[0] ^= 1;
             return PReq();
         },
         "SE_XIDMismatch"},
    };
    std::uint8_t n = 0;
    for (const auto& c : cases) {
        purchase_ = good;
        purchase_.rrpid.data[0] = ++n;  // each a new request
        const std::string keep_key = cardholder_key_, keep_cert = cardholder_;
        const std::string preq = c.preq();
        cardholder_key_ = keep_key;
        cardholder_ = keep_cert;
        Records();
        std::string frame;
        const std::string reply = Buy(preq, frame);
        std::string report;
        for (const auto& line : Records())
            if (line.find(c.error) != std::string::npos) report = line;
        EXPECT_EQ("", frame) << c.what;
        EXPECT_EQ(46u, Parse(reply)->GetMessageA()) << c.what;
        EXPECT_NE("", report) << c.what << ": " << c.error;
    }
    EXPECT_EQ(0, Count("MerchAuthTrans1"));
}

// A cardholder gone before its approved reply never learns of the authorization: the
// transaction and the order of its LID-M both take status 6, so it is not captured.
TEST_P(Purchase, ACardholderGoneBeforeItsApprovedReplyLeavesTheTransactionUncaptured) {
    JwListeningSocket listener;
    ASSERT_TRUE(listener.Open("127.0.0.1", 0));
    JwTalkingSocket client("127.0.0.1", listener.GetPort());
    ASSERT_TRUE(client.Open());
    int accepted = -1;
    for (int i = 0; i < 1000 && accepted < 0; ++i) accepted = listener.Accept();
    ASSERT_GE(accepted, 0);
    answer_ = [&](const std::string& auth_req) {
        // The cardholder's connection is reset before the gateway answers.
        const linger reset{1, 0};
        ::setsockopt(client.sGetSockID(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        client.Close();
        return AuthRes(auth_req, 0, "123456");
    };
    JwListeningSocket gateway;
    ASSERT_TRUE(gateway.Open("127.0.0.1", 0));
    const std::string key = "SOFTWARE\\Vostrane\\JLT\\Msg\\CurrentVersion";
    registry::write_integer(kHive, key, "PGwyPort", gateway.GetPort());
    registry::write_string(kHive, key, "PGwyHost", "127.0.0.1");
    std::atomic<bool> done{false};
    std::thread peer([&] {
        int from_merchant = -1;
        while (from_merchant < 0 && !done) from_merchant = gateway.Accept();
        if (from_merchant < 0) return;
        JwTalkingSocket socket(from_merchant, nullptr);
        setgateway::Request request;
        if (setgateway::ReadRequest(socket, 10, request) != JwTalkingSocket::kReadDone) return;
        setgateway::WriteAnswer(socket, Bytes(answer_(request.set_message)));
        socket.Close();
    });
    slot_.socket = accepted;
    Records();
    win32::Thread worker([this] { return jlt::nSocketThread(slot_, settings_); });
    slot_.start_event.Set();
    const std::string payload = Payload(*Request(2, {{1, PReq()}}));
    EXPECT_TRUE(client.bWriteIPC(payload.data(), payload.size()));
    worker.Join();
    done = true;
    peer.join();
    const std::vector<int> ids = Ids();
    std::string all;
    for (int id : ids) all += std::to_string(id) + " ";
    EXPECT_TRUE(Has(ids, 553)) << all;
    EXPECT_EQ(6, Status(Lid(7)));
    jlt::CTransJLTSet trans(&db_);
    trans.SelectByLidM(Lid(7));
    ASSERT_TRUE(trans.Open());
    ASSERT_FALSE(trans.IsEOF());
    EXPECT_EQ(6, trans.m_snJLTStatus);
}

// Captures and batch requests between the kit and the gateway: what the merchant sends opens
// only with the gateway's key, and the gateway's answers reach the service's callouts.
class Capture : public PurchaseCallouts {
  protected:
    void SetUp() override {
        PurchaseCallouts::SetUp();
        LoadMerchantCertificates();
        app_.callouts = &jlt::MerchantCallouts();
        callouts_.capture_fsm = &batch_;
        batch_.batch_number = "1";
        batch_.merchant_id = "M1";
        db_.ExecuteSQL(
            "INSERT INTO jlt_batch (nuJLTBatchId, stMerchantID, nCurrency, szBrandID, "
            "nQVNBatchNo, nStatus) VALUES ('1', 'M1', 840, 'VISA', 0, 1)");
        const std::string pki = SETPKI_DIR "/";
        int status = 0;
        const std::string key_file = (folder_ / "gateway.key.der").string();
        Shell("openssl pkey -in " + pki + "gateway.key -outform DER -out " + key_file, status);
        ASSERT_EQ(0, status);
        gateway_key_ = ReadAll(key_file);
        gateway_ = ReadAll(pki + "gateway.der");
        pca_ = ReadAll(pki + "pca.der");
        merchant_x_ = ReadAll(pki + "merchant42x.der");
        cardholder_key_file_ = (folder_ / "cardholder.key.der").string();
        Shell("openssl pkey -in " + pki + "cardholder.key -outform DER -out " +
                  cardholder_key_file_,
              status);
        ASSERT_EQ(0, status);
    }
    void TearDown() override {
        delete[] callouts_.outgoing;
        callouts_.outgoing = nullptr;
        PurchaseCallouts::TearDown();
    }
    std::string Outgoing() const {
        return std::string(reinterpret_cast<const char*>(callouts_.outgoing),
                           callouts_.outgoing_length);
    }
    std::string OpenedByGateway(const std::string& body) {
        return ::OpenedByGateway(folder_, body);
    }
    setkit::CaptureRequestData CaptureOf(const setkit::PurchaseData& purchase) {
        setkit::CaptureRequestData request;
        request.lid_c = purchase.lid_c;
        request.lid_m = purchase.lid_m;
        request.xid = purchase.xid;
        request.auth_rrpid = purchase.auth_rrpid;
        request.language = {1, 2, "en"};
        request.merchant_id = {1, 8, "MER-0042"};
        request.terminal_id = {1, 3, "T01"};
        request.currency = 840;
        request.amount = 1500;
        request.exponent = 2;
        return request;
    }
    // The gateway's CapRes for the purchase's capture `cap_rrpid`, wrapped.
    std::string CapRes(const setkit::PurchaseData& purchase, const setkit::SetId& cap_rrpid,
                       std::int32_t code, std::uint32_t amount, std::int32_t batch,
                       bool by_cardholder = false) {
        setkit::GatewayCapture capture;
        capture.lid_c = purchase.lid_c;
        capture.lid_m = purchase.lid_m;
        capture.xid = purchase.xid;
        capture.auth_rrpid = purchase.auth_rrpid;
        capture.cap_rrpid = cap_rrpid;
        capture.language = "en";
        capture.capture_code = code;
        capture.currency = 840;
        capture.amount = amount;
        capture.exponent = 2;
        capture.batch_number = batch;
        const std::string cardholder_key = ReadAll(cardholder_key_file_),
                          cardholder = ReadAll(SETPKI_DIR "/cardholder.der"),
                          cca = ReadAll(SETPKI_DIR "/cca.der");
        capture.key = Bytes(by_cardholder ? cardholder_key : gateway_key_);
        capture.certificates = by_cardholder
                                   ? std::vector<std::span<const std::uint8_t>>{Bytes(cardholder),
                                                                                Bytes(cca)}
                                   : std::vector<std::span<const std::uint8_t>>{Bytes(gateway_),
                                                                                Bytes(pca_)};
        capture.merchant = Bytes(merchant_x_);
        std::vector<std::uint8_t> body, wrapped;
        EXPECT_TRUE(setkit::EncodeCapRes(capture, body));
        setkit::WrapperHeader header;
        header.lid_m = purchase.lid_m;
        header.xid = purchase.xid;
        header.rrpid = cap_rrpid;
        EXPECT_TRUE(setkit::EncodeWrapper(header, setkit::kCapRes, body, wrapped));
        return std::string(wrapped.begin(), wrapped.end());
    }
    // The capture item the capture machine records before it sends its CapReq.
    void AddCaptureItem(const setkit::SetId& cap_rrpid, const setkit::PurchaseData& purchase) {
        jlt::CCapItemSet item(&db_);
        item.m_strFilter = "(1 = 0)";
        ASSERT_TRUE(item.Open());
        item.AddNew();
        item.m_abyCapRRPId.assign(cap_rrpid.data, cap_rrpid.data + 20);
        item.m_nIdx = 1;
        item.m_mCapReqAmt = "1500";
        item.m_nCapCode = 0;
        item.m_abyAuthRRPID.assign(purchase.auth_rrpid.data, purchase.auth_rrpid.data + 20);
        ASSERT_TRUE(item.Update());
    }
    int Process(const std::string& message) {
        setkit::ProcessStatus status;
        return setkit::ProcessMessage(app_, kit_, Bytes(message), status);
    }
    std::string Column(const std::string& sql) {
        SQLHSTMT statement = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, db_.m_hdbc, &statement);
        char text[256] = {};
        SQLLEN indicator = 0;
        if (SQL_SUCCEEDED(SQLExecDirect(
                statement, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS)) &&
            SQL_SUCCEEDED(SQLFetch(statement)))
            SQLGetData(statement, 1, SQL_C_CHAR, text, sizeof text, &indicator);
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        return indicator == SQL_NULL_DATA ? "NULL" : text;
    }

    jlt::CaptureBatch batch_;
    std::string gateway_key_, gateway_, pca_, merchant_x_, cardholder_key_file_;
};

// The CapReq names the authorization and amount, under a new RRPID in its wrapper, signed by the
// merchant for the gateway alone; one for an authorization the kit did not ask is not made.
TEST_P(Capture, TheKitsCapReqIsTheMerchantsSignedRequestForTheGateway) {
    const setkit::PurchaseData purchase = Purchase(1, true);
    const struct {
        const char* what;
        std::uint8_t auth_rrpid;  // 0: the purchase's
        bool language;
        int result;
    } cases[] = {
        {"the purchase's authorization", 0, true, 0},
        {"an authorization the kit did not ask", 0x99, true, setkit::SE_RecordNotFound},
        {"no language", 0, false, setkit::SE_InputData},
    };
    for (const auto& c : cases) {
        delete[] callouts_.outgoing;
        callouts_.outgoing = nullptr;
        callouts_.outgoing_length = 0;
        setkit::CaptureRequestData request = CaptureOf(purchase);
        if (c.auth_rrpid) request.auth_rrpid = Id(c.auth_rrpid);
        if (!c.language) request.language = {};
        request.batch_id_present = 1;
        request.batch_id = 7;
        EXPECT_EQ(c.result, setkit::CaptureRequest(app_, kit_, request)) << c.what;
        if (c.result != 0) {
            EXPECT_EQ(0u, callouts_.outgoing_length) << c.what;
            continue;
        }
        int kind = 0;
        setkit::WrapperHeader header;
        const std::string body = Unwrapped(Outgoing(), kind, header);
        EXPECT_EQ(setkit::kCapReq, kind);
        EXPECT_EQ(20, header.rrpid.length);
        EXPECT_EQ(0, std::memcmp(header.xid.data, purchase.xid.data, 20));
        const std::string data = OpenedByGateway(body);
        ASSERT_NE("", data) << "the gateway opens and verifies it";
        const std::string rrpid(reinterpret_cast<const char*>(header.rrpid.data), 20);
        EXPECT_EQ('\x30', data[0]) << "a CapReqData";
        EXPECT_NE(std::string::npos, data.find(rrpid));
        EXPECT_NE(std::string::npos,
                  data.find(std::string(reinterpret_cast<const char*>(purchase.auth_rrpid.data),
                                        20)));
        EXPECT_NE(std::string::npos, data.find("MER-0042"));
        EXPECT_NE(std::string::npos, data.find(std::string("\x80\x01\x07", 3))) << "batch 7";
    }
}

// The gateway's CapRes decides the capture: the transaction, its authorization and its order
// take the amount and status 4 (5 when not captured), the capture item the outcome, the open
// batch the gateway's number. An answer not signed by the gateway changes nothing.
TEST_P(Capture, TheCapResRecordsTheCaptureOnTheTransactionItsItemAndTheBatch) {
    const struct {
        const char* what;
        std::int32_t code;
        std::uint32_t amount;
        std::int32_t gateway_batch;
        bool batch_open;
        bool by_cardholder;
        int result;
        short status;
        const char* net;
        std::int32_t flag;
        int record;
    } cases[] = {
        {"captured", 0, 1500, 77, true, false, 0, 4, "1500", 0, 589},
        {"not captured", 3, 0, 78, true, false, 0, 5, "0", 1, 589},
        {"no open batch", 0, 1500, 79, false, false, setkit::SE_BusinessRule, 4, "1500", 0, 721},
        {"signed by the cardholder", 0, 1500, 80, true, true, 2502, 0, "0", -1, 0},
    };
    std::uint8_t n = 0;
    for (const auto& c : cases) {
        const setkit::PurchaseData purchase = Purchase(++n, true);
        const setkit::SetId cap_rrpid = Id(static_cast<std::uint8_t>(0xC0 + n));
        AddCaptureItem(cap_rrpid, purchase);
        callouts_.capture_rrpid = cap_rrpid;
        callouts_.result_flag = -1;
        db_.ExecuteSQL(std::string("UPDATE jlt_batch SET nStatus = ") +
                       (c.batch_open ? "1" : "0"));
        Records();
        EXPECT_EQ(c.result,
                  Process(CapRes(purchase, cap_rrpid, c.code, c.amount, c.gateway_batch,
                                 c.by_cardholder)))
            << c.what;
        const std::vector<int> ids = Ids();
        if (c.record) {
            EXPECT_TRUE(Has(ids, c.record)) << c.what;
        }
        EXPECT_EQ(c.flag, callouts_.result_flag) << c.what;
        const CByteArray lid = Lid(n);
        EXPECT_EQ(c.status, Status(lid)) << c.what;
        EXPECT_EQ(c.status, Trans(purchase.lid_m).m_snJLTStatus) << c.what;
        EXPECT_EQ(c.net, Trans(purchase.lid_m).m_mNetCapAmt) << c.what;
        EXPECT_EQ(c.net, Auth(purchase.auth_rrpid).m_mNetCapAmt) << c.what;
        if (c.by_cardholder) continue;
        // The item is the machine's until a batch of its own takes the capture.
        std::string item;
        {
            jlt::CCapItemSet set(&db_);
            set.SelectByCapRRPId(CByteArray(cap_rrpid.data, cap_rrpid.data + cap_rrpid.length));
            set.Open();
            if (!set.IsEOF() && !set.IsFieldNull(&set.m_dtUpdateTimeLoc))
                item = set.m_mCapAmt + ":" + std::to_string(set.m_nCapCode);
        }
        EXPECT_EQ(c.batch_open ? std::to_string(c.amount) + ":" + std::to_string(c.code) : "",
                  item)
            << c.what;
        EXPECT_EQ(c.batch_open ? std::to_string(c.gateway_batch) : "78",
                  Column("SELECT nQVNBatchNo FROM jlt_batch"))
            << c.what;
        if (!c.batch_open) {
            EXPECT_TRUE(Has(ids, 588)) << c.what;
        }
    }
}

TEST_P(Capture, TwoCapturesOfOneTransactionAddUp) {
    const setkit::PurchaseData purchase = Purchase(1, true);
    std::uint8_t n = 0;
    for (const std::uint32_t amount : {500u, 300u}) {
        const setkit::SetId cap_rrpid = Id(static_cast<std::uint8_t>(0xD0 + ++n));
        AddCaptureItem(cap_rrpid, purchase);
        callouts_.capture_rrpid = cap_rrpid;
        ASSERT_EQ(0, Process(CapRes(purchase, cap_rrpid, 0, amount, 77)));
        EXPECT_EQ(static_cast<std::int32_t>(amount), callouts_.captured_amount);
    }
    EXPECT_EQ("800", Trans(purchase.lid_m).m_mNetCapAmt);
    EXPECT_EQ("800", Auth(purchase.auth_rrpid).m_mNetCapAmt);
}

// A batch request goes to the gateway signed and sealed, its BIN as six digits; the answer's
// error field sets the result flag only when 0.
TEST_P(Capture, BatchRequestsAndTheGatewaysAnswers) {
    setkit::BatchAdminRequestData request;
    request.operation = setkit::kBatchClose;
    request.batch_id = 12;
    request.merchant_id = {1, 8, "MER-0042"};
    request.terminal_id = {1, 3, "T01"};
    request.brand_id = {1, 4, "VISA"};
    request.acquirer_bin = {1, 2, "42"};
    ASSERT_EQ(0, setkit::BatchAdminRequest(app_, kit_, request));
    int kind = 0;
    setkit::WrapperHeader header;
    const std::string body = Unwrapped(Outgoing(), kind, header);
    EXPECT_EQ(setkit::kBatchAdminReq, kind);
    ASSERT_EQ(20, header.rrpid.length);
    const std::string data = OpenedByGateway(body);
    ASSERT_NE("", data);
    EXPECT_NE(std::string::npos, data.find("000042"));
    EXPECT_NE(std::string::npos, data.find("VISA"));
    request.operation = 3;
    EXPECT_EQ(setkit::SE_InputData, setkit::BatchAdminRequest(app_, kit_, request));
    request.operation = setkit::kBatchOpen;
    request.acquirer_bin = {1, 7, "1234567"};
    EXPECT_EQ(setkit::SE_InputData, setkit::BatchAdminRequest(app_, kit_, request));

    const struct {
        const char* what;
        std::int32_t error;
        bool same_rrpid;
        int result;
        std::int32_t flag;
    } cases[] = {
        {"done", 0, true, 0, 1},
        {"refused by the gateway", 4, true, 0, 0},
        {"another request's answer", 0, false, 2428, 0},
    };
    for (const auto& c : cases) {
        setkit::GatewayBatchAdmin answer;
        answer.rrpid = header.rrpid;
        answer.batch_id = 12;
        answer.error_code = c.error;
        answer.key = Bytes(gateway_key_);
        answer.certificates = {Bytes(gateway_), Bytes(pca_)};
        answer.merchant = Bytes(merchant_x_);
        std::vector<std::uint8_t> res, wrapped;
        ASSERT_TRUE(setkit::EncodeBatchAdminRes(answer, res));
        setkit::WrapperHeader res_header;
        res_header.rrpid = c.same_rrpid ? header.rrpid : Id(0x55);
        ASSERT_TRUE(setkit::EncodeWrapper(res_header, setkit::kBatchAdminRes, res, wrapped));
        callouts_.result_flag = 0;
        EXPECT_EQ(c.result, Process(std::string(wrapped.begin(), wrapped.end()))) << c.what;
        EXPECT_EQ(c.flag, callouts_.result_flag) << c.what;
    }
}

// The authorization a worker obtained for a wallet is captured: the kit's CapReq names it, and
// the gateway's CapRes leaves the order in status 4 with its amount captured.
TEST_P(Purchase, AnApprovedPurchaseIsCapturedThroughTheKit) {
    answer_ = [&](const std::string& auth_req) { return AuthRes(auth_req, 0, "123456"); };
    std::string frame;
    ASSERT_EQ(3u, Parse(Buy(PReq(), frame))->GetMessageA());
    ASSERT_EQ(1, Status(Lid(7)));
    int kind = 0;
    setkit::WrapperHeader auth;
    Unwrapped(Sub(*Parse(frame), 1), kind, auth);

    JwLog log{"jlt", 1, nullptr, 0, 0, JwLog::kEventLog};
    jlt::CaptureBatch batch{"1", "M1"};
    jlt::CalloutContext callouts;
    callouts.database = &db_;
    callouts.log = &log;
    callouts.slot_name = "0";
    callouts.capture_fsm = &batch;
    setkit::ToolkitAppContext app;
    app.hdbc = db_.m_hdbc;
    app.callout_context = &callouts;
    app.callouts = &jlt::MerchantCallouts();
    db_.ExecuteSQL(
        "INSERT INTO jlt_batch (nuJLTBatchId, stMerchantID, nCurrency, szBrandID, nQVNBatchNo, "
        "nStatus) VALUES ('1', 'M1', 840, 'VISA', 0, 1)");

    setkit::CaptureRequestData request;
    request.lid_c = purchase_.lid_c;
    request.lid_m = auth.lid_m;
    request.xid = auth.xid;
    request.auth_rrpid = auth.rrpid;
    request.language = {1, 2, "en"};
    request.merchant_id = {1, 8, "MER-0042"};
    request.currency = 840;
    request.amount = 1500;
    request.exponent = 2;
    ASSERT_EQ(0, setkit::CaptureRequest(app, kit_, request));
    const std::string cap_req(reinterpret_cast<const char*>(callouts.outgoing),
                              callouts.outgoing_length);
    delete[] callouts.outgoing;
    callouts.outgoing = nullptr;
    setkit::WrapperHeader cap;
    Unwrapped(cap_req, kind, cap);
    ASSERT_EQ(setkit::kCapReq, kind);
    callouts.capture_rrpid = cap.rrpid;
    {
        jlt::CCapItemSet item(&db_);
        item.m_strFilter = "(1 = 0)";
        ASSERT_TRUE(item.Open());
        item.AddNew();
        item.m_abyCapRRPId.assign(cap.rrpid.data, cap.rrpid.data + cap.rrpid.length);
        item.m_nIdx = 1;
        item.m_mCapReqAmt = "1500";
        item.m_nCapCode = 0;
        ASSERT_TRUE(item.Update());
    }

    setkit::GatewayCapture capture;
    capture.lid_c = purchase_.lid_c;
    capture.lid_m = auth.lid_m;
    capture.xid = auth.xid;
    capture.auth_rrpid = auth.rrpid;
    capture.cap_rrpid = cap.rrpid;
    capture.language = "en";
    capture.currency = 840;
    capture.amount = 1500;
    capture.exponent = 2;
    capture.batch_number = 31;
    capture.key = Bytes(gateway_key_);
    capture.merchant = Bytes(merchant_x_);
    capture.certificates = {Bytes(gateway_), Bytes(pca_)};
    std::vector<std::uint8_t> body, wrapped;
    ASSERT_TRUE(setkit::EncodeCapRes(capture, body));
    ASSERT_TRUE(setkit::EncodeWrapper(cap, setkit::kCapRes, body, wrapped));
    setkit::ProcessStatus process;
    EXPECT_EQ(0, setkit::ProcessMessage(app, kit_, wrapped, process));
    EXPECT_EQ(setkit::kCapRes, process.kind);
    EXPECT_EQ(4, Status(Lid(7)));
    EXPECT_EQ(1500, callouts.captured_amount);
    EXPECT_EQ(0, callouts.result_flag);
    jlt::CTransJLTSet trans(&db_);
    trans.SelectByLidM(Lid(7));
    ASSERT_TRUE(trans.Open());
    ASSERT_FALSE(trans.IsEOF());
    EXPECT_EQ(4, trans.m_snJLTStatus);
    EXPECT_EQ("1500", trans.m_mNetCapAmt);
    jlt::CJLTBatchSet batch_row(&db_);
    batch_row.SelectByKey("1", "M1", 840, "VISA");
    ASSERT_TRUE(batch_row.Open());
    EXPECT_EQ(31, batch_row.m_nQVNBatchNo);
}

// A cardholder's inquiry is answered with the completion the merchant signs under the inquiry's
// RRPID and challenge; an inquiry the kit cannot answer is refused with 46.
TEST_P(Purchase, AnInquiryIsAnsweredWithTheSignedCompletionOfThePurchase) {
    answer_ = [&](const std::string& auth_req) { return AuthRes(auth_req, 0, "123456"); };
    std::string frame;
    ASSERT_EQ(3u, Parse(Buy(PReq(), frame))->GetMessageA());
    const struct {
        const char* what;
        std::uint8_t xid_change, lid_c_change;
        bool header_rrpid_differs;
        unsigned reply;
        const char* logged;
    } cases[] = {
        {"the purchase", 0, 0, false, 43, "Processed InqReq."},
        {"an unknown transaction", 1, 0, false, 46, "SE_RecordNotFound"},
        {"another cardholder's LID-C", 0, 1, false, 46, "SE_LIDCMismatch"},
        {"a header RRPID of another message", 0, 0, true, 46, "SE_RRPIDMismatch"},
    };
    for (const auto& c : cases) {
        setkit::CardholderInquiry inquiry;
        inquiry.lid_c = purchase_.lid_c;
        inquiry.lid_m = purchase_.lid_m;
        inquiry.xid = purchase_.xid;
        inquiry.xid.data[0] = static_cast<std::uint8_t>(inquiry.xid.data[0] + c.xid_change);
        inquiry.lid_c.data[0] = static_cast<std::uint8_t>(inquiry.lid_c.data[0] + c.lid_c_change);
        inquiry.rrpid.length = inquiry.chall_c2.length = 20;
        std::memset(inquiry.rrpid.data, 0x51, 20);
        std::memset(inquiry.chall_c2.data, 0x52, 20);
        inquiry.language = "en";
        std::vector<std::uint8_t> body, wrapped;
        ASSERT_TRUE(setkit::EncodeInqReq(inquiry, body));
        setkit::WrapperHeader header;
        header.lid_c = inquiry.lid_c;
        header.lid_m = inquiry.lid_m;
        header.xid = inquiry.xid;
        header.rrpid = inquiry.rrpid;
        if (c.header_rrpid_differs) header.rrpid.data[0] = 0x53;
        ASSERT_TRUE(setkit::EncodeWrapper(header, setkit::kInqReq, body, wrapped));
        Records();
        auto reply = Parse(Exchange(
            Payload(*Request(42, {{1, std::string(wrapped.begin(), wrapped.end())}}))));
        std::string all;
        for (const auto& line : Records()) all += line + "\n";
        ASSERT_EQ(c.reply, reply->GetMessageA()) << c.what << all;
        EXPECT_NE(std::string::npos, all.find(c.logged)) << c.what << all;
        if (c.reply != 43) continue;
        int kind = 0;
        setkit::WrapperHeader res_header;
        const std::string file = (folder_ / "inqres.der").string();
        std::ofstream(file, std::ios::binary)
            << SignedDataInfo(Unwrapped(Sub(*reply, 1), kind, res_header));
        EXPECT_EQ(setkit::kInqRes, kind);
        EXPECT_EQ(0, std::memcmp(res_header.rrpid.data, inquiry.rrpid.data, 20));
        int status = 0;
        const std::string out = Shell("openssl cms -verify -inform DER -binary -in " + file +
                                          " -CAfile " SETPKI_DIR
                                          "/root.pem -purpose any -ignore_critical -out " +
                                          file + ".data",
                                      status);
        EXPECT_EQ(0, status) << out;
        // PResData: transIDs, rrpid, chall-C2, completion 0.
        const std::vector<std::string> fields = Elements(ContentsOf(ReadAll(file + ".data")));
        ASSERT_EQ(4u, fields.size());
        EXPECT_EQ(std::string(20, '\x51'), ContentsOf(fields[1]));
        EXPECT_EQ(std::string(20, '\x52'), ContentsOf(fields[2]));
        EXPECT_EQ(std::string("\x02\x01\x00", 3), fields[3]);
    }
}

// Before the gateway has answered there is no completion to report.
TEST_P(Purchase, AnInquiryBeforeTheAuthorizationIsRefused) {
    answer_ = nullptr;
    std::string frame;
    Buy(PReq(), frame);
    setkit::CardholderInquiry inquiry;
    inquiry.lid_c = purchase_.lid_c;
    inquiry.lid_m = purchase_.lid_m;
    inquiry.xid = purchase_.xid;
    inquiry.rrpid.length = inquiry.chall_c2.length = 20;
    std::memset(inquiry.rrpid.data, 0x54, 20);
    inquiry.language = "en";
    std::vector<std::uint8_t> body, wrapped;
    ASSERT_TRUE(setkit::EncodeInqReq(inquiry, body));
    setkit::WrapperHeader header;
    header.lid_m = inquiry.lid_m;
    header.xid = inquiry.xid;
    header.rrpid = inquiry.rrpid;
    ASSERT_TRUE(setkit::EncodeWrapper(header, setkit::kInqReq, body, wrapped));
    Records();
    auto reply = Parse(
        Exchange(Payload(*Request(42, {{1, std::string(wrapped.begin(), wrapped.end())}}))));
    std::string all;
    for (const auto& line : Records()) all += line + "\n";
    EXPECT_EQ(46u, reply->GetMessageA()) << all;
    EXPECT_NE(std::string::npos, all.find("SE_MsgState")) << all;
}

// A gateway that answers the AuthReq with an Error refuses the purchase: the kit reports the
// Error's code and the cardholder gets 46.
TEST_P(Purchase, AGatewaysErrorInPlaceOfTheAuthResRefusesThePurchase) {
    answer_ = [&](const std::string& auth_req) {
        int kind = 0;
        setkit::WrapperHeader header;
        Unwrapped(auth_req, kind, header);
        std::vector<std::uint8_t> body, wrapped;
        EXPECT_TRUE(setkit::EncodeError(7, {}, body));
        EXPECT_TRUE(setkit::EncodeWrapper(header, setkit::kError, body, wrapped));
        const std::string file = (folder_ / "error.der").string();
        std::ofstream(file, std::ios::binary)
            << std::string(wrapped.begin(), wrapped.end());
        return std::string(wrapped.begin(), wrapped.end());
    };
    Records();
    std::string frame;
    auto reply = Parse(Buy(PReq(), frame));
    std::string all;
    for (const auto& line : Records()) all += line + "\n";
    EXPECT_EQ(46u, reply->GetMessageA()) << all;
    EXPECT_NE(std::string::npos, all.find("SE_ErrorMessage")) << all;
    EXPECT_NE(std::string::npos, all.find("Error 7")) << all;
    EXPECT_EQ(0, Status(Lid(7)));
    int status = 0;
    Shell("openssl asn1parse -inform DER -in " + (folder_ / "error.der").string(), status);
    EXPECT_EQ(0, status);
}

// A capture request for the approved order runs the capture machine: the kit's CapReq goes to
// the gateway and its CapRes decides the reply. A CapRes seen before ends it without a reply;
// no CapRes at all is the error reply and status 5.
TEST_P(Purchase, ACaptureRequestGoesThroughTheGatewayOnce) {
    const struct {
        const char* name;
        bool answered, seen_before;
        unsigned reply;
        short status;
        int logged;
    } cases[] = {
        {"captured", true, false, 51, 4, 600},
        {"seen before", true, true, 0, 1, 622},
        {"silent gateway", false, false, 46, 5, 608},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db_.ExecuteSQL("DELETE FROM set_trans");
        db_.ExecuteSQL("DELETE FROM set_trans_auth");
        db_.ExecuteSQL("DELETE FROM set_trans_cap_item");
        db_.ExecuteSQL("DELETE FROM jlt_batch");
        db_.ExecuteSQL("DELETE FROM jlt_order");
        db_.ExecuteSQL("DELETE FROM jlt_idempotency");
        db_.ExecuteSQL("DELETE FROM set_brand");
        db_.ExecuteSQL(
            "INSERT INTO set_brand (szBrandID, snCapAuthPerCent, snCapPurchPerCent) "
            "VALUES ('VISA', 10, 10)");
        AddOrder("A17", Lid(7), 0, "000000001500");
        db_.ExecuteSQL(
            "UPDATE jlt_order SET tOrderDesc = 'Two tickets', nExponent = 2, stLang = 'en'");
        InitiatePurchase();
        answer_ = [&](const std::string& auth_req) { return AuthRes(auth_req, 0, "123456"); };
        std::string frame;
        ASSERT_EQ(3u, Parse(Buy(PReq(), frame))->GetMessageA());
        ASSERT_EQ(1, Status(Lid(7)));
        db_.ExecuteSQL(
            "INSERT INTO jlt_batch (nuJLTBatchId, stMerchantID, nCurrency, szBrandID, "
            "nQVNBatchNo, nStatus) VALUES ('1', 'M1', 840, 'VISA', 0, 1)");

        answer_ = [&](const std::string& cap_req) -> std::string {
            int kind = 0;
            setkit::WrapperHeader cap;
            Unwrapped(cap_req, kind, cap);
            EXPECT_EQ(setkit::kCapReq, kind);
            if (!c.answered) return "";
            if (c.seen_before) {
                jlt::CIdemSet seen(&db_);
                seen.m_strFilter = "1 = 0";
                EXPECT_TRUE(seen.Open());
                seen.AddNew();
                seen.m_abyRRPid.assign(cap.rrpid.data, cap.rrpid.data + cap.rrpid.length);
                seen.m_nSETMessageType = kind;
                EXPECT_TRUE(seen.Update());
            }
            return CapResTo(cap_req, 31);
        };
        const std::string reply = Through(
            Payload(*Request(10, {{2, "A17"}, {4, "000000000000"}, {19, "1"}})), frame);
        ASSERT_NE("", frame);
        EXPECT_EQ(52u, Parse(frame)->GetMessageA());
        EXPECT_EQ("42", Sub(*Parse(frame), 10));
        if (c.reply == 0) {
            EXPECT_EQ("", reply);
        } else {
            auto parsed = Parse(reply);
            ASSERT_EQ(c.reply, parsed->GetMessageA());
            if (c.reply == 51) {
                EXPECT_EQ("0", Sub(*parsed, 23));
                EXPECT_EQ("1500", Sub(*parsed, 4));
                EXPECT_EQ("1", Sub(*parsed, 19));
            }
        }
        EXPECT_EQ(c.status, Status(Lid(7)));
        EXPECT_TRUE(Has(Ids(), c.logged));
        jlt::CCapItemSet item(&db_);
        item.m_strFilter = "1 = 1";
        ASSERT_TRUE(item.Open());
        ASSERT_FALSE(item.IsEOF());
        EXPECT_EQ(1, item.m_nIdx);
        EXPECT_EQ("1500", item.m_mCapReqAmt);
        EXPECT_EQ(0, item.m_nCapCode);
    }
}

// The capture amount may differ from the order's and the authorization's by the brand's share of
// them at most; a brand row with a divisor of 0 is no usable row.
TEST_P(Purchase, TheCaptureAmountIsCheckedAgainstTheOrderAndTheAuthorization) {
    answer_ = [&](const std::string& auth_req) { return AuthRes(auth_req, 0, "123456"); };
    std::string frame;
    ASSERT_EQ(3u, Parse(Buy(PReq(), frame))->GetMessageA());
    db_.ExecuteSQL(
        "INSERT INTO jlt_batch (nuJLTBatchId, stMerchantID, nCurrency, szBrandID, "
        "nQVNBatchNo, nStatus) VALUES ('1', 'M1', 840, 'VISA', 0, 1)");
    db_.ExecuteSQL("UPDATE jlt_order SET stLang = 'en'");
    const struct {
        int to_order, to_auth;
        bool sent;
        int logged;
    } cases[] = {
        {10, 10, true, 606}, {20, 20, true, 606}, {25, 10, false, 665},
        {10, 25, false, 669}, {0, 10, false, 671},
    };
    answer_ = [](const std::string&) { return std::string(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to_order * 100 + c.to_auth);
        db_.ExecuteSQL("UPDATE jlt_order SET snJLTStatus = 1");
        db_.ExecuteSQL("UPDATE set_trans SET snJLTStatus = 1");
        db_.ExecuteSQL("DELETE FROM set_brand");
        db_.ExecuteSQL("INSERT INTO set_brand (szBrandID, snCapAuthPerCent, snCapPurchPerCent) "
                       "VALUES ('VISA', " + std::to_string(c.to_auth) + ", " +
                       std::to_string(c.to_order) + ")");
        Records();
        const std::string reply = Through(
            Payload(*Request(10, {{2, "A17"}, {4, "000000001425"}, {19, "1"}})), frame);
        EXPECT_EQ(46u, Parse(reply)->GetMessageA());
        EXPECT_EQ(c.sent, !frame.empty());
        const std::vector<std::string> records = Records();
        bool found = false;
        for (const auto& line : records)
            found = found || std::stoul(line.substr(2, 10), nullptr, 16) ==
                                 static_cast<unsigned long>(c.logged);
        EXPECT_TRUE(found);
        if (c.logged == 665) {
            bool texts = false;
            for (const auto& line : records)
                texts = texts || (line.find("000000001425") != std::string::npos &&
                                  line.find("Order_jlt") != std::string::npos &&
                                  line.find("000000001500") != std::string::npos &&
                                  line.find("25") != std::string::npos);
            EXPECT_TRUE(texts);
        }
        EXPECT_EQ(5, Status(Lid(7)));
    }
}

// A gateway that refuses every connection costs each of the configured sends, then the error
// reply and status 5; two authorizations of the transaction leave the capture undecided.
TEST_P(Purchase, ACaptureTheGatewayNeverTakesOrOfTwoAuthorizationsFails) {
    answer_ = [&](const std::string& auth_req) { return AuthRes(auth_req, 0, "123456"); };
    std::string frame;
    ASSERT_EQ(3u, Parse(Buy(PReq(), frame))->GetMessageA());
    db_.ExecuteSQL(
        "INSERT INTO jlt_batch (nuJLTBatchId, stMerchantID, nCurrency, szBrandID, "
        "nQVNBatchNo, nStatus) VALUES ('1', 'M1', 840, 'VISA', 0, 1)");
    db_.ExecuteSQL("UPDATE jlt_order SET stLang = 'en'");
    db_.ExecuteSQL("INSERT INTO set_brand (szBrandID, snCapAuthPerCent, snCapPurchPerCent) "
                   "VALUES ('VISA', 10, 10)");
    const std::string key = "SOFTWARE\\Vostrane\\JLT\\Msg\\CurrentVersion";
    const RefusingPort refusing;
    registry::write_integer(kHive, key, "PGwyPort", refusing.port);
    registry::write_string(kHive, key, "PGwyHost", "127.0.0.1");
    registry::write_integer(kHive, key, "GWay_Send_Retries", 3);
    Records();
    const std::string request = Payload(*Request(10, {{2, "A17"}, {19, "1"}}));
    EXPECT_EQ(46u, Parse(Exchange(request))->GetMessageA());
    const std::vector<int> ids = Ids();
    EXPECT_EQ(3, std::count(ids.begin(), ids.end(), 607));
    EXPECT_EQ(5, Status(Lid(7)));

    db_.ExecuteSQL("UPDATE jlt_order SET snJLTStatus = 1");
    db_.ExecuteSQL("UPDATE set_trans SET snJLTStatus = 1");
    {
        jlt::CTrAuthJLTSet first(&db_);
        first.Open();
        ASSERT_FALSE(first.IsEOF());
        jlt::CTrAuthJLTSet second(&db_);
        second.m_strFilter = "1=0";
        second.Open();
        second.AddNew();
        second.m_abyAuthRRPId = CByteArray(1, 0);
        second.m_abyXId = first.m_abyXId;
        second.m_mAuthAmt = first.m_mAuthAmt;
        ASSERT_TRUE(second.Update());
    }
    EXPECT_EQ(46u, Parse(Exchange(request))->GetMessageA());
    const std::vector<int> second = Ids();
    EXPECT_TRUE(Has(second, 670));
    EXPECT_FALSE(Has(second, 607));
}

namespace {

// zov-setgateway as a child on a free port, in the role of the worker's payment gateway.
struct SetGateway {
    explicit SetGateway(std::vector<std::string> args)
        : child(
              [&] {
                  args.insert(args.begin(), {"--port", "0"});
                  return args;
              }(),
              SETGATEWAY_PROGRAM) {
        std::string line;
        char c = 0;
        while (::read(child.out, &c, 1) == 1 && c != '\n') line += c;
        const std::string ready = "zov-setgateway ready on port ";
        EXPECT_EQ(0u, line.rfind(ready, 0)) << line;
        port = line.size() > ready.size() ? std::stoi(line.substr(ready.size())) : 0;
        const std::string key = "SOFTWARE\\Vostrane\\JLT\\Msg\\CurrentVersion";
        registry::write_integer(kHive, key, "PGwyPort", port);
        registry::write_string(kHive, key, "PGwyHost", "127.0.0.1");
    }
    // What it printed until stopped: one line per frame.
    std::vector<std::string> Stop() {
        ::kill(child.pid, SIGTERM);
        child.Wait();
        std::istringstream in(Child::ReadAll(child.out));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    Child child;
    int port = 0;
};

// The simulated gateway answers the worker's AuthReq by the card's last digit; the worker's
// reply, its transaction and its order follow.
TEST_P(Purchase, SetgatewayAuthorizesByTheCardsLastDigit) {
    const struct {
        const char* what;
        const char* pan;
        std::vector<std::string> args;
        unsigned reply;
        const char* flag;
        const char* approval;
        short status;
    } cases[] = {
        {"an odd last digit", "4111111111111111", {}, 3, "0", "123456", 1},
        {"an even last digit", "4000000000000002", {}, 3, "1", "      ", 2},
        {"a seven-character code", "4111111111111111", {"--approval-code", "1234567"}, 46,
         nullptr, nullptr, 0},
    };
    std::uint8_t n = 0;
    for (const auto& c : cases) {
        if (n) {
            db_.ExecuteSQL("UPDATE jlt_order SET snJLTStatus = 0");
            InitiatePurchase();
        }
        purchase_.rrpid.data[0] = static_cast<std::uint8_t>(0x50 + ++n);
        pi_ = setkit::PaymentInstruction(c.pan, "202812", 840, 1500, 2);
        SetGateway gateway(c.args);
        Records();
        auto reply = Parse(Exchange(Payload(*Request(42, {{1, PReq()}}))));
        const std::vector<int> ids = Ids();
        const std::vector<std::string> seen = gateway.Stop();
        ASSERT_EQ(1u, seen.size()) << c.what;
        EXPECT_EQ(0u, seen[0].rfind("52 bin=42 AuthReq -> AuthRes code=", 0)) << seen[0];
        EXPECT_EQ(std::string::npos, seen[0].find(c.pan)) << seen[0];
        ASSERT_EQ(c.reply, reply->GetMessageA()) << c.what;
        if (c.reply != 3) {
            EXPECT_TRUE(Has(ids, 636)) << c.what;
            continue;
        }
        EXPECT_EQ(c.flag, Sub(*reply, 16)) << c.what;
        EXPECT_EQ(c.approval, Sub(*reply, 17).substr(0, 6)) << c.what;
        EXPECT_EQ(c.status, Status(Lid(7))) << c.what;
    }
}

// A PReq sent twice reaches the gateway once: the second is refused before any 52.
TEST_P(Purchase, SetgatewaySeesOneAuthReqForAPReqSentTwice) {
    SetGateway gateway({});
    const std::string preq = PReq();
    EXPECT_EQ(3u, Parse(Exchange(Payload(*Request(42, {{1, preq}}))))->GetMessageA());
    Records();
    EXPECT_EQ(46u, Parse(Exchange(Payload(*Request(42, {{1, preq}}))))->GetMessageA());
    EXPECT_TRUE(Has(Ids(), 647));
    const std::vector<std::string> seen = gateway.Stop();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(0u, seen[0].rfind("52 bin=42 AuthReq -> AuthRes code=0 ", 0)) << seen[0];
}

// A gateway that never answers, or answers after the worker stopped waiting, ends the purchase
// with 46; one that answers late but in time approves it. The clock is held: the worker's wait
// ends past its time-out only when the test moves the clock on, once the gateway has read the
// AuthReq (its line) and, when its answer is to come too late, is stopped until the worker has
// given up.
TEST_P(Purchase, SetgatewaySilenceAndLatenessMeetTheWorkersReadTimeout) {
    registry::write_integer(kHive, "SOFTWARE\\Vostrane\\JLT\\Msg\\CurrentVersion",
                            "JltReadFromPGwyTimeout", 1);
    const struct {
        std::vector<std::string> args;
        bool in_time;
        unsigned reply;
    } cases[] = {
        {{"--silent"}, false, 46},
        {{"--late", "2500"}, false, 46},
        {{"--late", "200"}, true, 3},
    };
    std::uint8_t n = 0;
    for (const auto& c : cases) {
        if (n) {
            db_.ExecuteSQL("UPDATE jlt_order SET snJLTStatus = 0");
            InitiatePurchase();
        }
        purchase_.rrpid.data[0] = static_cast<std::uint8_t>(0x58 + ++n);
        SetGateway gateway(c.args);
        Records();
        const std::string request = Payload(*Request(42, {{1, PReq()}}));
        std::string payload;
        std::thread buyer([&] { payload = Exchange(request); });
        if (!c.in_time) {
            std::string line;
            char ch = 0;
            while (::read(gateway.child.out, &ch, 1) == 1 && ch != '\n') line += ch;
            EXPECT_EQ(0u, line.rfind("52 bin=42 AuthReq", 0)) << line;
            const bool late = c.args[0] == "--late";
            if (late) ::kill(gateway.child.pid, SIGSTOP);
            StepUntil([&] { return Logged(581); });
            if (late) ::kill(gateway.child.pid, SIGCONT);
        }
        buyer.join();
        ASSERT_NE("", payload) << c.args[0];
        EXPECT_EQ(c.reply, Parse(payload)->GetMessageA()) << c.args[0];
        EXPECT_EQ(c.reply == 46, Has(Ids(), 581)) << c.args[0];
        gateway.Stop();
    }
}

// The strings of a record line, after its text, type, source and category.
std::vector<std::string> StringsOf(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '\t')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    if (fields.size() < 5) return {};
    return {fields.begin() + 4, fields.end() - 1};
}

int IdOf(const std::string& line) {
    return static_cast<int>(std::stoul(line.substr(2, 10), nullptr, 16));
}

// Batch requests and the capture run through real workers and a socket gateway that answers
// each connection: a CapReq with the whole capture into gateway batch 31, a BatchAdminReq with
// `batch_error_`, nothing when `silent_`.
class Batches : public Purchase {
  protected:
    void SetUp() override {
        Purchase::SetUp();
        db_.ExecuteSQL("UPDATE jlt_merchant_set SET stLMerchantID = 'M1', stTerminalID = 'T01'");
        db_.ExecuteSQL("INSERT INTO jlt_acquirer (nAcquirerID, nBatchAdminFunc) VALUES (42, 2)");
        db_.ExecuteSQL("INSERT INTO set_brand (szBrandID, snCapAuthPerCent, snCapPurchPerCent) "
                       "VALUES ('VISA', 10, 10)");
        second_.index = 1;
        second_.name = "1";
    }
    void TearDown() override {
        StopGateway();
        second_.database.Close();
        slot_.database.Close();
        Purchase::TearDown();
    }

    std::string BatchAdminRes(const setkit::WrapperHeader& request, std::int32_t error) {
        setkit::GatewayBatchAdmin answer;
        answer.rrpid = request.rrpid;
        answer.error_code = error;
        answer.key = Bytes(gateway_key_);
        answer.certificates = {Bytes(gateway_), Bytes(pca_)};
        answer.merchant = Bytes(merchant_x_);
        std::vector<std::uint8_t> body, wrapped;
        EXPECT_TRUE(setkit::EncodeBatchAdminRes(answer, body));
        setkit::WrapperHeader header;
        header.rrpid = request.rrpid;
        EXPECT_TRUE(setkit::EncodeWrapper(header, setkit::kBatchAdminRes, body, wrapped));
        return std::string(wrapped.begin(), wrapped.end());
    }
    void StartGateway() {
        ASSERT_TRUE(gateway_socket_.Open("127.0.0.1", 0));
        ASSERT_TRUE(gateway_socket_.BindEvent(accept_));
        const std::string key = "SOFTWARE\\Vostrane\\JLT\\Msg\\CurrentVersion";
        registry::write_integer(kHive, key, "PGwyPort", gateway_socket_.GetPort());
        registry::write_string(kHive, key, "PGwyHost", "127.0.0.1");
        registry::write_integer(kHive, key, "GWay_Send_Retries", 1);
        kinds_.clear();
        requests_.clear();
        done_ = false;
        server_ = std::thread([this] {
            while (!done_) {
                win32::wait_for_one(accept_, 20);
                for (int accepted = gateway_socket_.Accept(); accepted >= 0;
                     accepted = gateway_socket_.Accept())
                    Answer(accepted);
            }
        });
    }
    void StopGateway() {
        if (!server_.joinable()) return;
        done_ = true;
        accept_.Set();  // its wait ends only so on a held clock
        server_.join();
        gateway_socket_.Close();
    }
    void Answer(int accepted) {
        JwTalkingSocket socket(accepted, nullptr);
        setgateway::Request read;
        if (setgateway::ReadRequest(socket, 10, read) != JwTalkingSocket::kReadDone) return;
        const std::string request = read.set_message;
        int kind = 0;
        setkit::WrapperHeader header;
        Unwrapped(request, kind, header);
        kinds_.push_back(kind);
        requests_.push_back(request);
        if (on_request_) on_request_(kind);
        if (silent_) return;
        const std::string res =
            kind == setkit::kCapReq ? CapResTo(request, 31) : BatchAdminRes(header, batch_error_);
        setgateway::WriteAnswer(socket, Bytes(res));
    }
    std::string BatchRequest(const std::string& operation, jlt::CSocketThreadSlot* on = nullptr) {
        return Exchange(Payload(*Request(20, {{13, "M1"}, {19, "5"}, {3, "840"}, {21, "VISA"},
                                              {20, operation}})),
                        nullptr, on);
    }
    // The capture thread on the slot, run to its end.
    void RunCapture() {
        win32::Thread run([this] { return jlt::nCaptureThread(slot_, settings_); });
        slot_.start_event.Set();
        run.Join();
    }
    // An order due for the periodic capture, with its transaction.
    void AddDueOrder(const std::string& order_id, const CByteArray& lid,
                     const std::string& merchant_id, const std::string& brand_id, int currency) {
        AddOrder(order_id, lid, 3, "1000", merchant_id, currency);
        jlt::CTransJLTSet set(&db_);
        set.m_strFilter = "1 = 0";
        ASSERT_TRUE(set.Open());
        set.AddNew();
        set.m_abyLocalID_M = lid;
        set.m_stMerchantId = merchant_id;
        set.m_szBrandID = brand_id;
        set.m_snJLTStatus = 3;
        ASSERT_TRUE(set.Update());
    }
    // A merchant whose SET identity `set_id` has acquirer `bin` of batch mode 0.
    void AddMerchant(const std::string& merchant_id, const std::string& set_id, int bin) {
        db_.ExecuteSQL("INSERT INTO jlt_merchant_map (stMerchantID, szBrandID, stSETMerchantId) "
                       "VALUES ('" + merchant_id + "', 'VISA', '" + set_id + "')");
        db_.ExecuteSQL("INSERT INTO jlt_merchant_set (stSETMerchantId, stLMerchantID, "
                       "nAcquirerBin) VALUES ('" + set_id + "', '" + merchant_id + "', " +
                       std::to_string(bin) + ")");
    }

    JwListeningSocket gateway_socket_;
    win32::Event accept_{false, false};
    std::thread server_;
    std::atomic<bool> done_{false};
    std::vector<int> kinds_;
    std::vector<std::string> requests_;
    std::function<void(int kind)> on_request_;
    std::int32_t batch_error_ = 0;
    bool silent_ = false;
    jlt::CSocketThreadSlot second_;
};

// A type-20 request opens or closes its batch at the gateway and is answered with 21; what the
// batch table holds decides before anything is sent.
TEST_P(Batches, ABatchRequestIsAnsweredWithTheBatchsOutcome) {
    const struct {
        const char* name;
        const char* operation;
        const char* before;  // SQL run first, or ""
        std::int32_t gateway_error;
        bool silent;
        const char* status;
        int logged;
        bool sent;
        const char* where;  // the jlt_batch rows expected afterwards
        int rows;
    } cases[] = {
        {"unknown operation", "9", "", 0, false, "6", 701, false, "1 = 1", 0},
        {"status request", "4", "", 0, false, "6", 701, false, "1 = 1", 0},
        {"open of an open batch", "1",
         "INSERT INTO jlt_batch (nuJLTBatchId, stMerchantID, nCurrency, szBrandID, nQVNBatchNo, "
         "nStatus) VALUES ('5', 'M1', 840, 'VISA', 0, 1)",
         0, false, "4", 706, false, "nStatus = 1", 1},
        {"close without a row", "2", "", 0, false, "7", 702, false, "1 = 1", 0},
        {"close of a closed batch", "2",
         "INSERT INTO jlt_batch (nuJLTBatchId, stMerchantID, nCurrency, szBrandID, nQVNBatchNo, "
         "nStatus) VALUES ('5', 'M1', 840, 'VISA', 0, 0)",
         0, false, "5", 700, false, "nStatus = 0", 1},
        {"gateway error", "1", "", 4, false, "2", 714, true, "1 = 1", 0},
        {"silent gateway", "1", "", 0, true, "3", 711, true, "1 = 1", 0},
        {"good open", "1", "", 0, false, "0", 717, true,
         "nuJLTBatchId = '5' AND nStatus = 1 AND nQVNBatchNo = 0", 1},
        {"good close", "2",
         "INSERT INTO jlt_batch (nuJLTBatchId, stMerchantID, nCurrency, szBrandID, nQVNBatchNo, "
         "nStatus) VALUES ('5', 'M1', 840, 'VISA', 0, 1)",
         0, false, "0", 717, true, "nStatus = 0", 1},
        // A database whose map has no key: two SET merchants for one merchant and brand.
        {"two merchant map rows", "1",
         "DROP TABLE jlt_merchant_map; CREATE TABLE jlt_merchant_map (stMerchantID "
         "varchar(255), szBrandID varchar(255), stSETMerchantId varchar(255)); INSERT INTO "
         "jlt_merchant_map VALUES ('M1', 'VISA', 'MER-0042'); INSERT INTO jlt_merchant_map "
         "VALUES ('M1', 'VISA', 'MER-0042')",
         0, false, "3", 708, false, "1 = 1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db_.ExecuteSQL("DELETE FROM jlt_batch");
        if (*c.before) db_.ExecuteScript(c.before);
        batch_error_ = c.gateway_error;
        silent_ = c.silent;
        StartGateway();
        Records();
        const auto reply = Parse(BatchRequest(c.operation));
        StopGateway();
        ASSERT_EQ(21u, reply->GetMessageA());
        EXPECT_EQ(c.status, Sub(*reply, 22));
        EXPECT_TRUE(Has(Ids(), c.logged));
        EXPECT_EQ(c.sent, !kinds_.empty());
        if (c.sent) {
            EXPECT_EQ(setkit::kBatchAdminReq, kinds_.front());
        }
        EXPECT_EQ(c.rows, Count((std::string("jlt_batch WHERE ") + c.where).c_str()));
        EXPECT_EQ(c.rows, Count("jlt_batch"));
    }
}

// Two opens of one batch at once: the second waits for the first, then finds the batch open and
// sends nothing.
TEST_P(Batches, TwoOpensOfOneBatchAtOnceOpenItOnce) {
    StartGateway();
    std::string second;
    std::thread other;
    on_request_ = [&](int) {
        if (other.joinable()) return;
        other = std::thread([&] { second = BatchRequest("1", &second_); });
        // Answer only once the second request has reached its worker.
        for (bool arrived = false; !arrived;) {
            std::ifstream in(folder_ / "events");
            for (std::string line; std::getline(in, line);)
                arrived = arrived || (IdOf(line) == 699 && !StringsOf(line).empty() &&
                                      StringsOf(line)[0] == "1");
            if (!arrived) ::poll(nullptr, 0, 10);
        }
    };
    const auto first = Parse(BatchRequest("1"));
    other.join();
    StopGateway();
    EXPECT_EQ("0", Sub(*first, 22));
    EXPECT_EQ("4", Sub(*Parse(second), 22));
    EXPECT_EQ(1u, kinds_.size());
    EXPECT_EQ(1, Count("jlt_batch WHERE nStatus = 1"));
}

// The run's walk: groups by merchant, brand and currency compared exactly, each with a new
// number in a batch opened before its orders and closed after them; a group without an acquirer
// BIN is left for the next run.
TEST_P(Batches, TheCaptureRunNumbersOpensAndClosesABatchPerGroup) {
    Records();
    RunCapture();
    EXPECT_TRUE(Has(Ids(), 543));
    EXPECT_EQ(0, Count("jlt_batch_info"));

    db_.ExecuteSQL("INSERT INTO jlt_acquirer (nAcquirerID, nBatchAdminFunc) VALUES (7, 0)");
    AddMerchant("A", "SET-A", 7);
    AddMerchant("ABC", "SET-ABC", 7);
    AddMerchant("B", "SET-B", 7);
    db_.ExecuteSQL("INSERT INTO jlt_batch_info (stMerchantID, szBrandID, nCurrency, "
                   "nuJLTBatchId) VALUES ('ABC', 'VISA', 840, 999)");
    AddDueOrder("e1", Lid(0x20), "", "", 0);
    AddDueOrder("a1", Lid(0x21), "A", "VISA", 840);
    AddDueOrder("a2", Lid(0x22), "A", "VISA", 840);
    AddDueOrder("x1", Lid(0x23), "ABC", "VISA", 840);
    AddDueOrder("y1", Lid(0x24), "abc", "VISA", 840);
    AddDueOrder("b1", Lid(0x25), "B", "VISA", 840);
    Records();
    RunCapture();
    const std::vector<std::string> records = Records();
    std::vector<std::string> walk;
    int unanswered = 0;
    for (const auto& line : records) {
        unanswered += IdOf(line) == 620;
        const int id = IdOf(line);
        const std::vector<std::string> s = StringsOf(line);
        if ((id == 738 || id == 739) && s.size() == 5)
            walk.push_back(std::to_string(id) + " " + s[0] + " " + s[3]);
        else if (id == 617 && s.size() == 4)
            walk.push_back("617 " + s[1] + " " + s[3]);
        else if (id == 539)
            walk.push_back("539");
    }
    const std::vector<std::string> expected = {
        "738 A 1",   "617 a1 1", "617 a2 2", "739 A 1", "738 ABC 1", "617 x1 1",
        "739 ABC 1", "738 B 1",  "617 b1 1", "739 B 1", "539",
    };
    EXPECT_EQ(expected, walk);
    // These orders have no authorization: each machine fails, with no requester to tell.
    EXPECT_EQ(4, unanswered);
    EXPECT_EQ(5, Status(Lid(0x21)));
    EXPECT_EQ(3, Count("jlt_batch WHERE nuJLTBatchId = '1' AND nStatus = 0"));
    EXPECT_EQ(3, Count("jlt_batch"));
    EXPECT_EQ(1, Count("jlt_batch_info WHERE stMerchantID = 'ABC' AND nuJLTBatchId = 1"));
    EXPECT_EQ(0, Count("jlt_batch_info WHERE stMerchantID = 'abc'"));
    EXPECT_EQ(3, Status(Lid(0x20)));
    EXPECT_EQ(3, Status(Lid(0x24)));
}

// An authorized order due for capture, run by each batch mode against the gateway: its batch is
// kept locally, closed at the gateway, or opened and closed there; the CapReq names the batch when
// UseBatchIDInCapture asks for it.
TEST_P(Batches, TheCaptureRunCapturesInTheAcquirersBatchMode) {
    answer_ = [&](const std::string& auth_req) { return AuthRes(auth_req, 0, "123456"); };
    std::string frame;
    ASSERT_EQ(3u, Parse(Buy(PReq(), frame))->GetMessageA());
    const int cap = setkit::kCapReq, admin = setkit::kBatchAdminReq;
    const struct {
        int mode;
        int use_batch_id;
        std::vector<int> sent;
    } cases[] = {
        {0, 0, {cap}},
        {1, 1, {cap, admin}},
        {2, 1, {admin, cap, admin}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        db_.ExecuteSQL("UPDATE jlt_order SET snJLTStatus = 3, stLang = 'en'");
        db_.ExecuteSQL("UPDATE set_trans SET snJLTStatus = 3");
        db_.ExecuteSQL("DELETE FROM jlt_batch");
        db_.ExecuteSQL("UPDATE jlt_acquirer SET nBatchAdminFunc = " + std::to_string(c.mode));
        registry::write_integer(kHive, jlt::kServiceKey, "UseBatchIDInCapture", c.use_batch_id);
        StartGateway();
        RunCapture();
        StopGateway();
        EXPECT_EQ(c.sent, kinds_);
        EXPECT_EQ(4, Status(Lid(7)));
        EXPECT_EQ(1, Count("jlt_batch WHERE nStatus = 0 AND nQVNBatchNo = 31"));
        for (std::size_t i = 0; i < kinds_.size(); ++i) {
            if (kinds_[i] != cap) continue;
            int kind = 0;
            setkit::WrapperHeader header;
            const std::string data =
                OpenedByGateway(folder_, Unwrapped(requests_[i], kind, header));
            const std::vector<std::string> fields = Elements(ContentsOf(data));
            ASSERT_FALSE(fields.empty());
            // Batch numbers 1, 2, 3 one run after the other.
            const std::string batch_id = "\x80\x01" + std::string(1, static_cast<char>(c.mode + 1));
            EXPECT_EQ(c.use_batch_id != 0, fields.back() == batch_id);
        }
    }
}

}  // namespace

namespace {

// A web capture of an order the run is capturing waits for the run's machine, then finds the
// order captured: the error reply, and the order stays captured.
TEST_P(Batches, AWebCaptureDuringTheRunsCaptureOfTheOrderWaitsAndFindsItCaptured) {
    answer_ = [&](const std::string& auth_req) { return AuthRes(auth_req, 0, "123456"); };
    std::string frame;
    ASSERT_EQ(3u, Parse(Buy(PReq(), frame))->GetMessageA());
    db_.ExecuteSQL("UPDATE jlt_order SET snJLTStatus = 3, stLang = 'en'");
    db_.ExecuteSQL("UPDATE set_trans SET snJLTStatus = 3");
    db_.ExecuteSQL("UPDATE jlt_acquirer SET nBatchAdminFunc = 0");
    StartGateway();
    std::string web;
    std::thread other;
    on_request_ = [&](int kind) {
        if (kind != setkit::kCapReq || other.joinable()) return;
        other = std::thread([&] {
            web = Exchange(Payload(*Request(10, {{2, "A17"}, {19, "1"}})), nullptr, &second_);
        });
        for (bool arrived = false; !arrived;) {
            std::ifstream in(folder_ / "events");
            for (std::string line; std::getline(in, line);)
                arrived = arrived || (IdOf(line) == 662 && !StringsOf(line).empty() &&
                                      StringsOf(line)[0] == "1");
            std::this_thread::yield();
        }
    };
    Records();
    RunCapture();
    other.join();
    StopGateway();
    EXPECT_EQ(46u, Parse(web)->GetMessageA());
    EXPECT_EQ(std::vector<int>{setkit::kCapReq}, kinds_);
    EXPECT_EQ(4, Status(Lid(7)));
    EXPECT_TRUE(Has(Ids(), 663));
}


using jlt_test::DriverName;
using jlt_test::kBothDrivers;
INSTANTIATE_TEST_SUITE_P(Db, MsgWorker, kBothDrivers, DriverName);
INSTANTIATE_TEST_SUITE_P(Db, PurchaseCallouts, kBothDrivers, DriverName);
INSTANTIATE_TEST_SUITE_P(Db, Purchase, kBothDrivers, DriverName);
INSTANTIATE_TEST_SUITE_P(Db, Capture, kBothDrivers, DriverName);
INSTANTIATE_TEST_SUITE_P(Db, Batches, kBothDrivers, DriverName);
INSTANTIATE_TEST_SUITE_P(Db, ServerRestart, ::testing::Values(Driver::kPostgreSQL), DriverName);

}  // namespace
