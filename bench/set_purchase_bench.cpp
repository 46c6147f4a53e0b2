// A shopper's SET purchase at the merchant service, MSGWORKER and the simulated gateway
// zov-setgateway children, from N concurrent wallets, on SQLite and on a private PostgreSQL
// server: each wallet registers its order (48, 40), sends its PInitReq and its PReq as type 42
// (answered 43 and 3) and reads the PRes, the AuthReq going to the gateway as 52 on the way.
// Beside each driver's runs the floor in this process does the essential work of a purchase: the
// same signatures, envelopes and verifications (wallet, merchant and gateway) with the kit's
// primitives, the same rows through the same driver on a connection per wallet, and the same
// five frames through an echo server. Purchases per second; p50 and p99 per purchase.
#include <benchmark/benchmark.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "asn1/set_module.h"
#include "floor.h"
#include "jlt_bench.h"
#include "forward_db/data_source.h"
#include "gateway_link.h"
#include "jlt_msg.h"
#include "jw_listening_socket.h"
#include "jw_talking_socket.h"
#include "db/merchant_db.h"
#include "db/tests/service_tables.h"
#include "registry/registry.h"
#include "setkit/kit_internal.h"
#include "setkit/setkit.h"
#include "wallet.h"
#include "win32/events.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
constexpr auto kHive = registry::Hive::LocalMachine;
constexpr const char* kServiceKey = "SOFTWARE\\Vostrane\\JLT\\Service\\CurrentVersion";
constexpr const char* kMsgKey = "SOFTWARE\\Vostrane\\JLT\\Msg\\CurrentVersion";
constexpr int kPurchasesPerWallet = 8;
constexpr char kPan[] = "4111111111111111";
std::atomic<int> next_order{0};

using zov::bench::Payload;

std::string Frame(unsigned type, std::initializer_list<std::pair<unsigned, std::string>> subs) {
    CMessage message(type, pstVersion1);
    for (const auto& [number, data] : subs) message.bSetSubMessage(number, data.data(), data.size());
    return Payload(message);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::uint16_t FreePort() {
    JwListeningSocket probe;
    probe.Open("127.0.0.1", 0);
    return probe.GetPort();
}

// One request frame on its own connection; the reply frame, "" when none came.
std::string Exchange(std::uint16_t port, const std::string& request) {
    JwTalkingSocket client("127.0.0.1", port);
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    std::string reply;
    if (client.Open() && client.bWriteIPC(request.data(), request.size()) &&
        client.nReadIPC(&bytes, &length, 30) == JwTalkingSocket::kReadDone)
        reply.assign(reinterpret_cast<char*>(bytes), length);
    delete[] bytes;
    client.Close();
    return reply;
}

std::unique_ptr<CMessage> Parse(const std::string& frame) {
    auto message = std::make_unique<CMessage>(pstVersion1);
    try {
        message->vRead(frame.data(), frame.size());
    } catch (const CMessageError&) {
        return nullptr;
    }
    return message;
}

std::string Sub(CMessage& message, unsigned number) {
    const SubMessage* sub = message.pstGetSubMessage(number);
    return sub && sub->pcData ? std::string(sub->pcData.get(), sub->ulDataLen) : std::string();
}

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A driver's data source, its odbc.ini and how its SQL writes a binary value.
struct Leg {
    std::string connect, ini;
    bool postgres = false;
    // Points this process, and the children it starts, at the leg's data source.
    void Use() const { ::setenv("ODBCINI", ini.c_str(), 1); }
    std::string Binary(const std::string& hex) const {
        return postgres ? "decode('" + hex + "', 'hex')" : "X'" + hex + "'";
    }
};

// The kit's tables and the merchant of BIN 000042, loaded by setkit_install (after the service's
// tables when `schema` names their script), then the merchant's rows.
void LoadMerchant(const std::string& connect, const std::string& pin, const std::string& schema) {
    const std::string pki = SETPKI_DIR "/";
    const std::string command =
        std::string(SETKIT_INSTALL) + " '" + connect + "' --pin-file " + pin +
        (schema.empty() ? "" : " --schema " + schema) + " --merchant-key " + pki +
        "merchant42.key --merchant-cert " + pki + "merchant42.der --exchange-key " + pki +
        "merchant42x.key --exchange-cert " + pki + "merchant42x.der --gateway-cert " + pki +
        "gateway.der --ca-cert " + pki + "mca.der --ca-cert " + pki + "gca.der --ca-cert " + pki +
        "bca.der --ca-cert " + pki + "root.der > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) std::abort();
    gwodbc::CDatabase db;
    db.OpenEx(connect, jlt::kOpenOptions);
    db.ExecuteSQL(
        "INSERT INTO jlt_merchant_set (stSETMerchantId, nAcquirerBin) VALUES ('MER-0042', 42)");
    db.ExecuteSQL(
        "INSERT INTO jlt_merchant_map (stMerchantID, szBrandID, stSETMerchantId) "
        "VALUES ('M1', 'Atlas', 'MER-0042')");
}

// The scratch folder, the SQLite leg's data source with the service's and the kit's tables, and
// the wallet's cardholder, shared by the service and the floor.
struct Installation {
    std::string folder, pin;
    Leg sqlite;
    setwallet::Cardholder cardholder;
    Installation() {
        folder = zov::bench::ScratchInstallation("set-purchase-bench", "SetBench");
        sqlite = {"DSN=SetBench", folder + "/odbc.ini", false};
        pin = folder + "/pin";
        {
            std::ofstream(pin) << "bench-pin\n";
        }
        ::chmod(pin.c_str(), 0600);
        LoadMerchant(sqlite.connect, pin, JLT_TABLES_SQLITE);
        std::string error;
        if (!setwallet::LoadCardholder(SETPKI_DIR, cardholder, error)) std::abort();
    }
    ~Installation() { fs::remove_all(folder); }
};
Installation& Install() {
    static Installation installation;
    return installation;
}
const Leg& SQLite() { return Install().sqlite; }

// The PostgreSQL leg: the tests' private server, its database holding the same tables.
const Leg& PostgreSQL() {
    static const Leg leg = [] {
        const std::string folder = Install().folder + "/pgsql";
        if (::mkdir(folder.c_str(), 0700) != 0) std::abort();
        gwodbc::CDatabase db;
        std::string error;
        Leg made;
        made.postgres = true;
        made.connect =
            jlt_test::OpenServiceDatabase(jlt_test::Driver::kPostgreSQL, folder, db, error);
        if (made.connect.empty()) {
            std::fprintf(stderr, "PostgreSQL: %s\n", error.c_str());
            std::abort();
        }
        made.ini = std::getenv("ODBCINI");
        LoadMerchant(made.connect, Install().pin, "");
        return made;
    }();
    return leg;
}

using Child = zov::bench::ChildProgram;

// The gateway and MSGWORKER run on a leg's data source, the service's gateway requests going to
// the gateway.
class Chain {
  public:
    explicit Chain(const Leg& leg) : gateway_port_(FreePort()), port_(FreePort()) {
        leg.Use();
        gateway_ = std::make_unique<Child>(
            std::vector<std::string>{SETGATEWAY_PROGRAM, "--port", std::to_string(gateway_port_)},
            "ready");
        const std::pair<const char*, std::int64_t> numbers[] = {
            {"PortNo", port_},        {"MaxSocketThreadsAllowed", 48}, {"SocketReadTimeout", 10},
            {"ThreadExitTimeout", 2}, {"CaptureStartTime", 0},        {"CaptureIntervalTime", 600},
            {"CaptureLevel", 0}};
        for (const auto& [name, value] : numbers)
            registry::write_integer(kHive, kServiceKey, name, value);
        registry::write_string(kHive, kServiceKey, "SQLOpenString", leg.connect);
        registry::write_string(kHive, kServiceKey, "pin", "");
        registry::write_string(kHive, kServiceKey, "LogGroup", "LOGEVENT");
        registry::write_string(kHive, kMsgKey, "PGwyHost", "127.0.0.1");
        registry::write_integer(kHive, kMsgKey, "PGwyPort", gateway_port_);
        registry::write_integer(kHive, kMsgKey, "GWay_Send_Retries", 1);
        registry::write_integer(kHive, kMsgKey, "JltReadFromPGwyTimeout", 30);
        service_ = std::make_unique<Child>(std::vector<std::string>{MSGWORKER_PROGRAM, "run"},
                                           "listening", "bench-pin\n");
    }
    std::uint16_t Port() const { return port_; }

  private:
    std::uint16_t gateway_port_, port_;
    std::unique_ptr<Child> gateway_, service_;
};

// The chain of the leg being measured; the other leg's chain is stopped first, so that one
// service at a time runs.
const Chain& ChainOn(const Leg& leg) {
    static const Leg* current = nullptr;
    static std::unique_ptr<Chain> chain;
    if (current != &leg) {
        chain.reset();
        chain = std::make_unique<Chain>(leg);
        current = &leg;
    }
    return *chain;
}

// One wallet's purchase through the service: false when any step failed.
bool Buy(std::uint16_t port) {
    const std::string order = "P" + std::to_string(next_order++);
    auto lid_reply = Parse(Exchange(port, Frame(48, {{2, order}, {13, "M1"}})));
    if (!lid_reply || lid_reply->GetMessageA() != 49) return false;
    const std::string lid = Sub(*lid_reply, 8);
    auto info = Parse(Exchange(port, Frame(40, {{2, order}, {3, "840"}, {4, "000000001999"},
                                                {5, "2"}, {6, "One book"}, {8, lid},
                                                {11, "00000001"}, {12, "en"}})));
    if (!info || info->GetMessageA() != 41) return false;
    setwallet::WakeUp wake_up;
    wake_up.brand = "Atlas";
    wake_up.description = "One book";
    wake_up.currency = 840;
    wake_up.amount = 1999;
    wake_up.exponent = -2;
    wake_up.lid_m.length = static_cast<std::uint16_t>(std::min<std::size_t>(lid.size(), 20));
    std::memcpy(wake_up.lid_m.data, lid.data(), wake_up.lid_m.length);
    setwallet::Purchase purchase(Install().cardholder, wake_up, kPan, "2812");
    const std::vector<std::uint8_t> pinit = purchase.Start();
    auto res = Parse(Exchange(port, Frame(42, {{1, std::string(pinit.begin(), pinit.end())}})));
    if (!res || res->GetMessageA() != 43) return false;
    std::vector<std::uint8_t> preq;
    if (purchase.Continue(Bytes(Sub(*res, 1)), preq) != 0) return false;
    auto pres = Parse(Exchange(port, Frame(42, {{1, std::string(preq.begin(), preq.end())}})));
    if (!pres || pres->GetMessageA() != 3) return false;
    setkit::MerchantCompletion completion;
    return purchase.Finish(Bytes(Sub(*pres, 1)), completion) == 0 &&
           completion.completion_code == 0;
}

// The floor's echo server: every frame read is written back.
class EchoServer {
  public:
    EchoServer() {
        listener_.Open("127.0.0.1", 0);
        listener_.BindEvent(accepted_);
        loop_ = std::thread([this] {
            win32::Waitable* objects[] = {&stop_, &accepted_};
            while (win32::wait_for_any(objects, win32::kInfinite) == 1) {
                for (int socket; (socket = listener_.Accept()) >= 0;) {
                    ++active_;
                    std::thread([this, socket] {
                        JwTalkingSocket connection(socket, nullptr);
                        unsigned char* bytes = nullptr;
                        unsigned long length = 0;
                        if (connection.nReadIPC(&bytes, &length, 10) == JwTalkingSocket::kReadDone)
                            connection.bWriteIPC(reinterpret_cast<char*>(bytes), length);
                        delete[] bytes;
                        --active_;
                    }).detach();
                }
            }
        });
    }
    ~EchoServer() {
        stop_.Set();
        loop_.join();
        while (active_ > 0) std::this_thread::yield();
    }
    std::uint16_t Port() const { return listener_.GetPort(); }

  private:
    JwListeningSocket listener_;
    win32::Event accepted_{false, false};
    win32::Event stop_{true, false};
    std::thread loop_;
    std::atomic<int> active_{0};
};

// What the floor signs, envelopes and verifies with: the test PKI's keys and certificates.
struct FloorKeys {
    std::vector<std::uint8_t> merchant_key, exchange_key, gateway_key;
    std::string merchant, mca, exchange, gateway, pca;
    std::vector<std::vector<std::uint8_t>> trust;
    std::vector<std::uint8_t> cardholder_signed;  // a PI-TBS signed by the cardholder
    FloorKeys() {
        const std::string pki = SETPKI_DIR "/";
        if (!setgateway::ReadPrivateKey(pki + "merchant42.key", merchant_key) ||
            !setgateway::ReadPrivateKey(pki + "merchant42x.key", exchange_key) ||
            !setgateway::ReadPrivateKey(pki + "gateway.key", gateway_key))
            std::abort();
        merchant = ReadFile(pki + "merchant42.der");
        mca = ReadFile(pki + "mca.der");
        exchange = ReadFile(pki + "merchant42x.der");
        gateway = ReadFile(pki + "gateway.der");
        pca = ReadFile(pki + "pca.der");
        // The CAs the parties hold between them.
        for (const char* ca : {"root", "bca", "mca", "gca", "cca", "pca"}) {
            const std::string der = ReadFile(pki + ca + ".der");
            trust.emplace_back(der.begin(), der.end());
        }
        const auto& cardholder = Install().cardholder;
        const std::string content(160, 'T');
        if (setkit::internal::SignWith(Bytes(cardholder.key),
                                       {Bytes(cardholder.certificate), Bytes(cardholder.ca)},
                                       VKLASN_id_set_content_PI_TBS, Bytes(content),
                                       cardholder_signed) != 0)
            std::abort();
    }
};
const FloorKeys& Keys() {
    static FloorKeys keys;
    return keys;
}

// The floor's purchase: each party's cryptography, the rows and the frames.
bool FloorPurchase(std::uint16_t echo, const Leg& leg, gwodbc::CDatabase& db) {
    using namespace setkit::internal;
    const FloorKeys& k = Keys();
    const auto& cardholder = Install().cardholder;
    std::vector<std::uint8_t> content(200), signed_data, enveloped, opened, out, pi_envelope;
    if (::getrandom(content.data(), content.size(), 0) != static_cast<ssize_t>(content.size()))
        return false;
    const std::vector<std::span<const std::uint8_t>> merchant{Bytes(k.merchant), Bytes(k.mca)},
        gateway{Bytes(k.gateway), Bytes(k.pca)};
    bool ok = true;
    // PInitRes: the merchant signs, the wallet verifies.
    ok = ok && SignWith(k.merchant_key, merchant, VKLASN_id_set_content_PInitResData, content,
                        signed_data) == 0;
    ok = ok && VerifySignedDataTo(k.trust, signed_data, VKLASN_id_set_content_PInitResData, out) == 0;
    // PReq: the wallet dual-signs and envelopes its instruction; the merchant verifies.
    setkit::CardholderPurchase purchase;
    purchase.lid_c.length = purchase.lid_m.length = purchase.xid.length = purchase.rrpid.length =
        purchase.chall_c.length = purchase.chall_m.length = purchase.od_salt.length = 20;
    purchase.language = "en";
    purchase.brand_id = "Atlas";
    purchase.bin = "411111";
    purchase.description = "One book";
    purchase.currency = 840;
    purchase.amount = 1999;
    purchase.exponent = -2;
    const std::vector<std::uint8_t> pi = setkit::PaymentInstruction(kPan, "202812", 840, 1999, -2);
    purchase.pi_data = pi;
    purchase.key = Bytes(cardholder.key);
    purchase.gateway = Bytes(cardholder.gateway);
    purchase.certificates = {Bytes(cardholder.certificate), Bytes(cardholder.ca)};
    std::vector<std::uint8_t> preq;
    ok = ok && setkit::EncodePReq(purchase, preq);
    ok = ok && VerifySignedDataTo(k.trust, k.cardholder_signed, VKLASN_id_set_content_PI_TBS, out) == 0;
    // AuthReq: the merchant signs and envelopes for the gateway, which opens it, verifies it and
    // opens the payment instruction.
    ok = ok && SignWith(k.merchant_key, merchant, VKLASN_id_set_content_AuthReqTBS, content,
                        signed_data) == 0;
    ok = ok && Envelope(Bytes(k.gateway), signed_data, VKLASN_id_set_content_AuthReqTBS,
                        enveloped) == 0;
    ok = ok && OpenEnvelope(k.gateway_key, Bytes(k.gateway), enveloped,
                            VKLASN_id_set_content_AuthReqTBS, opened) == 0;
    ok = ok && VerifySignedDataTo(k.trust, opened, VKLASN_id_set_content_AuthReqTBS, out) == 0;
    ok = ok && Envelope(Bytes(k.gateway), pi, VKLASN_id_set_content_PIData, pi_envelope) == 0;
    ok = ok && OpenEnvelope(k.gateway_key, Bytes(k.gateway), pi_envelope,
                            VKLASN_id_set_content_PIData, out) == 0;
    setkit::CardInstruction card;
    ok = ok && setkit::ReadPaymentInstruction(out, card);
    // AuthRes: the gateway signs and envelopes for the merchant, which opens and verifies it.
    ok = ok && SignWith(k.gateway_key, gateway, VKLASN_id_set_content_AuthResTBS, content,
                        signed_data) == 0;
    ok = ok && Envelope(Bytes(k.exchange), signed_data, VKLASN_id_set_content_AuthResTBS,
                        enveloped) == 0;
    ok = ok && OpenEnvelope(k.exchange_key, Bytes(k.exchange), enveloped,
                            VKLASN_id_set_content_AuthResTBS, opened) == 0;
    ok = ok && VerifySignedDataTo(k.trust, opened, VKLASN_id_set_content_AuthResTBS, out) == 0;
    // PRes: the merchant signs, the wallet verifies.
    ok = ok && SignWith(k.merchant_key, merchant, VKLASN_id_set_content_PResData, content,
                        signed_data) == 0;
    ok = ok && VerifySignedDataTo(k.trust, signed_data, VKLASN_id_set_content_PResData, out) == 0;
    if (!ok) return false;

    // The rows of the order, its transaction and its authorization.
    std::string lid, xid, rrpid;
    for (std::string* id : {&lid, &xid, &rrpid}) {
        std::uint8_t bytes[20];
        if (::getrandom(bytes, sizeof bytes, 0) != sizeof bytes) return false;
        for (std::uint8_t b : bytes) *id += "0123456789ABCDEF"[b >> 4], *id += "0123456789ABCDEF"[b & 15];
    }
    const std::string order = "F" + std::to_string(next_order++);
    try {
        for (const std::string& sql : {
                 "INSERT INTO jlt_order (stOrderID, abyLocalID_M, stMerchantID, snJLTStatus) VALUES ('" +
                     order + "', " + leg.Binary(lid) + ", 'M1', 0)",
                 "UPDATE jlt_order SET tOrderDesc = 'One book', nAmount = '000000001999', "
                 "nCurrency = 840, nExponent = 2 WHERE abyLocalID_M = " + leg.Binary(lid),
                 "INSERT INTO MerchPayTrans1 (lidm, xid) VALUES ('" + lid.substr(0, 28) + "', '" +
                     xid.substr(0, 28) + "')",
                 "INSERT INTO jlt_idempotency (abyRRPid, nReplay, nSETMessageType) VALUES (" +
                     leg.Binary(rrpid) + ", 0, 3)",
                 "INSERT INTO set_trans (abyXId, abyLocalID_M, szPAN, szPANExpiry, snJLTStatus) "
                 "VALUES (" + leg.Binary(xid) + ", " + leg.Binary(lid) + ", '0', '0', 0)",
                 "INSERT INTO MerchPayTrans2 (lidm, xid) VALUES ('" + lid.substr(0, 28) + "', '" +
                     xid.substr(0, 28) + "')",
                 "INSERT INTO set_trans_auth (abyAuthRRPId, abyXId, szAuthRespCode, szAuthCode) "
                 "VALUES (" + leg.Binary(rrpid) + ", " + leg.Binary(xid) + ", '0', '123456')",
                 "UPDATE set_trans SET snJLTStatus = 1 WHERE abyXId = " + leg.Binary(xid),
                 "UPDATE jlt_order SET snJLTStatus = 1 WHERE abyLocalID_M = " + leg.Binary(lid)})
            db.ExecuteSQL(sql);
    } catch (const gwodbc::CDBException&) {
        return false;
    }

    // The five frames: 48, 40, the PInitReq, the PReq and the AuthReq.
    for (std::size_t size : {std::size_t{24}, std::size_t{120}, std::size_t{260}, preq.size(),
                             preq.size() + 2 * enveloped.size()}) {
        const std::string frame = Frame(42, {{1, std::string(size, 'F')}});
        if (Exchange(echo, frame).size() != frame.size()) return false;
    }
    return true;
}

template <typename Purchase>
void Measure(benchmark::State& state, Purchase&& buy) {
    const int wallets = static_cast<int>(state.range(0));
    std::vector<double> latencies;
    std::atomic<int> lost{0};
    for (auto _ : state) {
        std::mutex mutex;
        std::vector<std::thread> threads;
        for (int t = 0; t < wallets; ++t)
            threads.emplace_back([&] {
                std::vector<double> mine;
                for (int i = 0; i < kPurchasesPerWallet; ++i) {
                    const auto start = Clock::now();
                    if (!buy()) ++lost;
                    mine.push_back(
                        std::chrono::duration<double, std::micro>(Clock::now() - start).count());
                }
                std::lock_guard lock(mutex);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
            });
        for (auto& t : threads) t.join();
    }
    zov::bench::LatencyCounters(state, latencies);
    state.counters["lost"] = lost.load();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * wallets *
                            kPurchasesPerWallet);
    if (lost) state.SkipWithError("purchases were lost");
}

void Purchases(benchmark::State& state, const Leg& leg) {
    const std::uint16_t port = ChainOn(leg).Port();
    Measure(state, [port] { return Buy(port); });
}

void Floor(benchmark::State& state, const Leg& leg) {
    static EchoServer echo;
    Keys();
    leg.Use();
    Measure(state, [&leg] {
        // A connection per wallet, as each of the service's workers keeps its own.
        thread_local gwodbc::CDatabase db;
        thread_local bool opened = db.OpenEx(leg.connect, jlt::kOpenOptions);
        return opened && FloorPurchase(echo.Port(), leg, db);
    });
}

void BM_SetPurchase(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_SetPurchaseFloor", "2x");
    Purchases(state, SQLite());
}
void BM_SetPurchaseFloor(benchmark::State& state) { Floor(state, SQLite()); }
void BM_SetPurchasePostgreSQL(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_SetPurchasePostgreSQLFloor", "2x");
    Purchases(state, PostgreSQL());
}
void BM_SetPurchasePostgreSQLFloor(benchmark::State& state) { Floor(state, PostgreSQL()); }

// Each driver's runs and its floor's side by side; the wallets' threads are new on every run, so
// a thread's connection never outlives its leg.
BENCHMARK(BM_SetPurchase)->Arg(1)->Arg(4)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetPurchaseFloor)->Arg(1)->Arg(4)->Arg(16)->UseRealTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_SetPurchasePostgreSQL)->Arg(1)->Arg(4)->Arg(16)->UseRealTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_SetPurchasePostgreSQLFloor)->Arg(1)->Arg(4)->Arg(16)->UseRealTime()->Unit(
    benchmark::kMillisecond);

}  // namespace
