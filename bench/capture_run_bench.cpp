// The merchant service's periodic capture run over N authorized orders of one merchant, through
// its capture machines, against a gateway in this process that answers each CapReq with the
// gateway's signed CapRes; beside a floor in the same run that does each order's essential work
// without the machines: the same reads and writes on the same connection, the kit's CapReq and
// its processing of the CapRes, and the same 52/53 frames through the same gateway.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "callouts.h"
#include "capture_fsm.h"
#include "capture_run.h"
#include "db/merchant_db.h"
#include "db/recordsets.h"
#include "floor.h"
#include "forward_db/data_source.h"
#include "jlt_msg.h"
#include "jw_listening_socket.h"
#include "jw_log.h"
#include "jw_talking_socket.h"
#include "merchant_fsm.h"
#include "registry/registry.h"
#include "setkit/setkit.h"
#include "toolkit_error.h"
#include "win32/events.h"
#include "worker.h"

namespace {

constexpr auto kHive = registry::Hive::LocalMachine;
constexpr const char* kMsgKey = "SOFTWARE\\Vostrane\\JLT\\Msg\\CurrentVersion";
constexpr char kPin[] = "bench-pin";

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Payload(const CMessage& message) {
    std::string bytes(message.ulGetTotalCMessageLen(), '\0');
    unsigned long length = 0;
    message.vWrite(bytes.data(), length);
    bytes.resize(length);
    return bytes;
}

std::string Sub(CMessage& message, unsigned number) {
    const SubMessage* sub = message.pstGetSubMessage(number);
    return sub && sub->pcData ? std::string(sub->pcData.get(), sub->ulDataLen) : std::string();
}

// Order i's identifiers: its number, then a tag per kind.
setkit::SetId Id(int i, std::uint8_t tag) {
    setkit::SetId id;
    id.length = 20;
    std::memset(id.data, tag, 20);
    std::memcpy(id.data, &i, sizeof i);
    return id;
}

gwodbc::CByteArray Array(const setkit::SetId& id) { return {id.data, id.data + id.length}; }

// The gateway: each connection's CapReq answered with the capture of its authorization whole.
class Gateway {
  public:
    explicit Gateway(const std::string& folder) {
        const std::string pki = SETPKI_DIR "/";
        if (std::system(
                ("openssl pkey -in " + pki + "gateway.key -outform DER -out " + folder + "/gw.der")
                    .c_str()) != 0)
            std::abort();
        key_ = ReadAll(folder + "/gw.der");
        certificate_ = ReadAll(pki + "gateway.der");
        pca_ = ReadAll(pki + "pca.der");
        merchant_ = ReadAll(pki + "merchant42x.der");
        listener_.Open("127.0.0.1", 0);
        listener_.BindEvent(accept_);
        thread_ = std::thread([this] {
            while (!done_) {
                win32::wait_for_one(accept_, 20);
                for (int s = listener_.Accept(); s >= 0; s = listener_.Accept()) Answer(s);
            }
        });
    }
    ~Gateway() {
        done_ = true;
        thread_.join();
    }
    std::uint16_t Port() { return listener_.GetPort(); }
    // The authorization of each transaction, by its XID bytes.
    std::map<std::string, setkit::SetId> auth_of_xid;

  private:
    void Answer(int accepted) {
        JwTalkingSocket socket(accepted, nullptr);
        unsigned char* raw = nullptr;
        unsigned long length = 0;
        const int read = socket.nReadIPC(&raw, &length, 10);
        std::unique_ptr<unsigned char[]> frame(raw);
        if (read != JwTalkingSocket::kReadDone) return;
        CMessage request(pstVersion1);
        request.vRead(reinterpret_cast<const char*>(frame.get()), length);
        const std::string cap_req = Sub(request, 1);
        setkit::Pool* pool = nullptr;
        setkit::CreatePool(pool);
        int kind = 0;
        setkit::WrapperHeader header;
        setkit::DecodeWrapper(pool, Bytes(cap_req), kind, header);
        setkit::DestroyPool(pool);
        setkit::GatewayCapture capture;
        capture.lid_c = header.lid_c;
        capture.lid_m = header.lid_m;
        capture.xid = header.xid;
        capture.auth_rrpid =
            auth_of_xid[std::string(reinterpret_cast<const char*>(header.xid.data), 20)];
        capture.cap_rrpid = header.rrpid;
        capture.language = "en";
        capture.currency = 840;
        capture.amount = 1500;
        capture.exponent = 2;
        capture.batch_number = 31;
        capture.key = Bytes(key_);
        capture.merchant = Bytes(merchant_);
        capture.certificates = {Bytes(certificate_), Bytes(pca_)};
        std::vector<std::uint8_t> body, wrapped;
        setkit::EncodeCapRes(capture, body);
        header.lid_c = {};
        setkit::EncodeWrapper(header, setkit::kCapRes, body, wrapped);
        CMessage answer(53, pstVersion1);
        answer.bSetSubMessage(1, reinterpret_cast<const char*>(wrapped.data()), wrapped.size());
        const std::string bytes = Payload(answer);
        socket.bWriteIPC(bytes.data(), bytes.size());
    }

    std::string key_, certificate_, pca_, merchant_;
    JwListeningSocket listener_;
    win32::Event accept_{false, false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// The data source, the tables, the kit with the merchant's certificates and N orders in status
// 3 with their transactions, authorizations and the kit's payment records.
class Installation {
  public:
    explicit Installation(int orders) {
        char pattern[] = "/tmp/capture-run-bench-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        ::setenv("ZOV_REGISTRY_ROOT", (folder_ + "/registry").c_str(), 1);
        ::setenv("ZOV_EVENTLOG_FILE", (folder_ + "/events").c_str(), 1);
        registry::set_root(folder_ + "/registry");
        registry::write_string(kHive, jlt::kServiceKey, "LogGroup", "LOGEVENT");
        registry::write_integer(kHive, jlt::kServiceKey, "UseBatchIDInCapture", 1);
        forward_db::DataSourceOptions options;
        options.name = "JltCaptureBench";
        forward_db::WriteDataSource(folder_, folder_ + "/jlt.db", options);
        db.OpenEx("DSN=JltCaptureBench", jlt::kOpenOptions);
        std::ifstream file(JLT_TABLES_SQLITE);
        std::stringstream script;
        script << file.rdbuf();
        db.ExecuteScript(script.str());
        context.hdbc = db.m_hdbc;
        setkit::Install(context, Bytes(kPin), {1000});
        setkit::Startup(context, Bytes(kPin), kit);
        LoadCertificates();
        gateway = std::make_unique<Gateway>(folder_);
        registry::write_integer(kHive, kMsgKey, "PGwyPort", gateway->Port());
        registry::write_string(kHive, kMsgKey, "PGwyHost", "127.0.0.1");
        registry::write_integer(kHive, kMsgKey, "GWay_Send_Retries", 1);
        db.ExecuteSQL(
            "INSERT INTO jlt_merchant_map (stMerchantID, szBrandID, stSETMerchantId) "
            "VALUES ('M1', 'VISA', 'MER-0042')");
        db.ExecuteSQL(
            "INSERT INTO jlt_merchant_set (stSETMerchantId, stLMerchantID, nAcquirerBin) "
            "VALUES ('MER-0042', 'M1', 42)");
        db.ExecuteSQL("INSERT INTO jlt_acquirer (nAcquirerID, nBatchAdminFunc) VALUES (42, 0)");
        db.ExecuteSQL(
            "INSERT INTO set_brand (szBrandID, snCapAuthPerCent, snCapPurchPerCent) "
            "VALUES ('VISA', 10, 10)");
        db.BeginTrans();
        for (int i = 0; i < orders; ++i) AddOrder(i);
        db.CommitTrans();
    }
    ~Installation() {
        if (const char* keep = std::getenv("CAPTURE_BENCH_EVENTS"))
            std::filesystem::copy_file(folder_ + "/events", keep,
                                       std::filesystem::copy_options::overwrite_existing);
        gateway.reset();
        setkit::Shutdown(context, kit);
        db.Close();
        std::filesystem::remove_all(folder_);
    }
    // Every order due again, no batch, no capture recorded.
    void Reset() {
        db.ExecuteSQL("UPDATE jlt_order SET snJLTStatus = 3");
        db.ExecuteSQL("UPDATE set_trans SET snJLTStatus = 3, mNetCapAmt = '0'");
        db.ExecuteSQL("UPDATE set_trans_auth SET mNetCapAmt = '0'");
        db.ExecuteSQL("DELETE FROM jlt_batch");
        db.ExecuteSQL("DELETE FROM set_trans_cap_item");
        db.ExecuteSQL("DELETE FROM jlt_idempotency");
    }
    int Captured() {
        jlt::COrderJLTSet set(&db);
        set.m_strFilter = "snJLTStatus = 4";
        set.Open();
        return static_cast<int>(set.GetRecordCount());
    }

    gwodbc::CDatabase db;
    setkit::ToolkitAppContext context;
    setkit::Toolkit* kit = nullptr;
    std::unique_ptr<Gateway> gateway;

  private:
    void LoadCertificates() {
        const std::string pki = SETPKI_DIR "/";
        for (const char* name : {"merchant42", "merchant42x"})
            if (std::system(("openssl pkey -in " + pki + name + ".key -outform DER -out " +
                             folder_ + "/" + name + ".der")
                                .c_str()) != 0)
                std::abort();
        key_ = ReadAll(folder_ + "/merchant42.der");
        exchange_key_ = ReadAll(folder_ + "/merchant42x.der");
        signature_ = ReadAll(pki + "merchant42.der");
        exchange_ = ReadAll(pki + "merchant42x.der");
        gateway_ = ReadAll(pki + "gateway.der");
        setkit::MerchantCertificates certificates;
        certificates.key = Bytes(key_);
        certificates.signature = Bytes(signature_);
        certificates.gateway = Bytes(gateway_);
        certificates.key_exchange_key = Bytes(exchange_key_);
        certificates.key_exchange = Bytes(exchange_);
        for (const char* name : {"mca", "gca", "bca", "root"})
            chain_.push_back(ReadAll(pki + name + ".der"));
        for (const auto& der : chain_) certificates.chain.push_back(Bytes(der));
        if (setkit::LoadMerchantCertificates(context, kit, certificates) != 0) std::abort();
    }
    void AddOrder(int i) {
        const setkit::SetId lid_m = Id(i, 0x11), xid = Id(i, 0x22), lid_c = Id(i, 0x33),
                            auth = Id(i, 0x44);
        jlt::COrderJLTSet order(&db);
        order.SelectNone();
        order.Open();
        order.AddNew();
        order.m_stOrderID = "O" + std::to_string(i);
        order.m_abyLocalID_M = Array(lid_m);
        order.m_nAmount = "000000001500";
        order.m_nCurrency = 840;
        order.m_nExponent = 2;
        order.m_stMerchantID = "M1";
        order.m_stLang = "en";
        order.m_snJLTStatus = 3;
        order.Update();
        jlt::CTransJLTSet trans(&db);
        trans.m_strFilter = "1 = 0";
        trans.Open();
        trans.AddNew();
        trans.m_abyXId = Array(xid);
        trans.m_abyLocalID_M = Array(lid_m);
        trans.m_abyLocalID_C = Array(lid_c);
        trans.m_stMerchantId = "M1";
        trans.m_szBrandID = "VISA";
        trans.m_snCurrency = 840;
        trans.m_mPurchAmt = trans.m_mNetAuthAmt = "1500";
        trans.m_mNetCapAmt = "0";
        trans.m_snJLTStatus = 3;
        trans.Update();
        jlt::CTrAuthJLTSet authorization(&db);
        authorization.m_strFilter = "1 = 0";
        authorization.Open();
        authorization.AddNew();
        authorization.m_abyAuthRRPId = Array(auth);
        authorization.m_abyXId = Array(xid);
        authorization.m_mAuthReqAmt = authorization.m_mAuthAmt = "1500";
        authorization.m_mNetCapAmt = "0";
        authorization.Update();
        db.ExecuteSQL(
            "INSERT INTO MerchPayTrans1 (lidm, xid, lidc, brandid, merchantid) VALUES ('" +
            setkit::IdText(lid_m) + "', '" + setkit::IdText(xid) + "', '" + setkit::IdText(lid_c) +
            "', 'VISA', 'MER-0042')");
        setkit::AuthRecord record;
        record.xid = xid;
        record.auth_rrpid = auth;
        record.lid_m = lid_m;
        record.auth_req_amount = 1500;
        setkit::StoreAuthRecord(context, record);
        gateway->auth_of_xid[std::string(reinterpret_cast<const char*>(xid.data), 20)] = auth;
    }

    std::string folder_, key_, exchange_key_, signature_, exchange_, gateway_;
    std::vector<std::string> chain_;
};

void BM_CaptureRun(benchmark::State& state) {
    const int orders = static_cast<int>(state.range(0));
    Installation installation(orders);
    jlt::WorkerSettings settings;
    settings.connect = "DSN=JltCaptureBench";
    settings.toolkit = installation.kit;
    jlt::CSocketThreadSlot slot;
    slot.name = "0";
    for (auto _ : state) {
        state.PauseTiming();
        installation.Reset();
        state.ResumeTiming();
        slot.start_event.Set();
        jlt::nCaptureThread(slot, settings);
        state.PauseTiming();
        const int captured = installation.Captured();
        state.ResumeTiming();
        if (captured != orders) {
            const std::string error = std::to_string(captured) + " of the orders captured";
            state.SkipWithError(error.c_str());
            break;
        }
    }
    slot.database.Close();
    state.SetItemsProcessed(state.iterations() * orders);
    zov::bench::AgainstFloor(state, "BM_CaptureRunFloor", "1.5x,linear");
}

// One order's capture without a machine: its order, brand and authorization read, the kit's
// CapReq, the acquirer BIN, the capture item, the 52/53 exchange with the gateway, the CapRes's
// idempotency row and the kit's processing of it (whose callout records the capture).
bool CaptureDirectly(Installation& installation, jlt::CalloutContext& callouts,
                     const jlt::TransSetOrderJoinSet& row, std::uint16_t port) {
    gwodbc::CDatabase& db = installation.db;
    jlt::COrderJLTSet order(&db);
    order.SelectByOrderId(row.m_stOrderID, {1, 3});
    order.m_stLidMParam = row.m_abyLocalID_M;
    order.m_strFilter += " AND abyLocalID_M = ?";
    order.m_params.push_back(&order.m_stLidMParam);
    if (!order.Open() || order.IsEOF()) return false;
    jlt::SETBrandRecSet brand(&db);
    if (!brand.Open() || brand.IsEOF()) return false;
    jlt::TransJoinAuthTransSet authorized(&db);
    authorized.m_abyLIDMParam = row.m_abyLocalID_M;
    authorized.m_nStatusParam[0] = 1;
    authorized.m_nStatusParam[1] = 3;
    authorized.m_strFilter =
        "abyLocalID_M = ? AND (snJLTStatus = ? OR snJLTStatus = ?) AND "
        "set_trans.abyXId = set_trans_auth.abyXId";
    if (!authorized.Open() || authorized.IsEOF()) return false;
    setkit::Pool* pool = nullptr;
    setkit::CreatePool(pool);
    setkit::SetId lid_m;
    lid_m.length = 20;
    std::memcpy(lid_m.data, row.m_abyLocalID_M.data(), 20);
    setkit::PaymentRecord* record = nullptr;
    int not_found = 0;
    setkit::GetPaymentRecordByLidM(installation.context, pool, lid_m, record, not_found);
    if (!record) {
        setkit::DestroyPool(pool);
        return false;
    }
    jlt::CTrAuthJLTSet auth(&db);
    auth.m_stRRPidParam = Array(record->xid);
    auth.m_strFilter = "abyXId = ?";
    auth.m_params = {&auth.m_stRRPidParam};
    if (!auth.Open() || auth.IsEOF()) return false;
    setkit::CaptureRequestData request;
    request.lid_c = record->lid_c;
    request.lid_m = record->lid_m;
    request.xid = record->xid;
    request.auth_rrpid.length = 20;
    std::memcpy(request.auth_rrpid.data, auth.m_abyAuthRRPId.data(), 20);
    request.language = {1, 2, "en"};
    request.merchant_id = record->merchant_id;
    request.currency = 840;
    request.amount = 1500;
    request.exponent = 2;
    request.batch_id_present = 1;
    request.batch_id = 1;
    const int built = setkit::CaptureRequest(installation.context, installation.kit, request);
    setkit::DestroyPool(pool);
    if (built != 0) return false;
    jlt::CAcqMerJoin join(&db);
    join.SelectByLidM(row.m_abyLocalID_M);
    if (!join.Open() || join.IsEOF()) return false;
    const std::string bin = std::to_string(join.m_nAcquirerBin);
    CMessage to_gateway(52, pstVersion1);
    to_gateway.bSetSubMessage(1, reinterpret_cast<const char*>(callouts.outgoing),
                              callouts.outgoing_length);
    to_gateway.bSetSubMessage(10, bin.data(), bin.size());
    delete[] callouts.outgoing;
    callouts.outgoing = nullptr;
    callouts.outgoing_length = 0;
    setkit::WrapperHeader header;
    int kind = 0;
    setkit::CreatePool(pool);
    const std::string sent = Sub(to_gateway, 1);
    setkit::DecodeWrapper(pool, Bytes(sent), kind, header);
    setkit::DestroyPool(pool);
    callouts.capture_rrpid = header.rrpid;
    jlt::CCapItemSet item(&db);
    item.m_strFilter = "(1 = 0)";
    item.Open();
    item.AddNew();
    item.m_abyCapRRPId = Array(header.rrpid);
    item.m_nIdx = 1;
    item.m_mCapReqAmt = "1500";
    item.m_abyAuthRRPID = auth.m_abyAuthRRPId;
    if (!item.Update()) return false;
    JwTalkingSocket gateway("127.0.0.1", port);
    if (!gateway.Open()) return false;
    const std::string frame = Payload(to_gateway);
    if (!gateway.bWriteIPC(frame.data(), frame.size())) return false;
    unsigned char* raw = nullptr;
    unsigned long length = 0;
    const int read = gateway.nReadIPC(&raw, &length, 10);
    std::unique_ptr<unsigned char[]> answer_bytes(raw);
    if (read != JwTalkingSocket::kReadDone) return false;
    CMessage answer(pstVersion1);
    answer.vRead(reinterpret_cast<const char*>(answer_bytes.get()), length);
    const std::string res = Sub(answer, 1);
    if (jlt::nCheckCapResIdempotency(Bytes(res), callouts) != 0) return false;
    setkit::ProcessStatus status;
    return setkit::ProcessMessage(installation.context, installation.kit, Bytes(res), status) == 0;
}

// The run's essential work without its machines: the same selection, one local batch numbered,
// opened and closed, and each order captured directly.
void BM_CaptureRunFloor(benchmark::State& state) {
    const int orders = static_cast<int>(state.range(0));
    Installation installation(orders);
    JwLog log("jlt", 0, nullptr, 0, 0, JwLog::kEventLog);
    log.bSetRegLogGroup(jlt::kServiceKey);
    const jlt::CaptureBatch batch{"1", "M1"};
    const std::uint16_t port = installation.gateway->Port();
    for (auto _ : state) {
        state.PauseTiming();
        installation.Reset();
        state.ResumeTiming();
        jlt::CalloutContext callouts;
        callouts.database = &installation.db;
        callouts.log = &log;
        callouts.slot_name = "0";
        callouts.capture_fsm = &batch;
        installation.context.callout_context = &callouts;
        installation.context.callouts = &jlt::MerchantCallouts();
        installation.context.error_hook = jlt::vReportToolkitError;
        jlt::TransSetOrderJoinSet rows(&installation.db);
        rows.SelectByStatus(3);
        rows.Open();
        jlt::JLTBatchInfoSet number(&installation.db);
        number.SelectByGroup("M1", 840, "VISA");
        if (!number.Open() || number.IsEOF()) {
            number.AddNew();
            number.m_stMerchantID = "M1";
            number.m_szBrandID = "VISA";
            number.m_nCurrency = 840;
        } else {
            number.Edit();
        }
        number.m_nuJLTBatchId = 1;
        number.Update();
        jlt::CJLTBatchSet open(&installation.db);
        open.SelectByKey("1", "M1", 840, "VISA");
        open.Open();
        open.AddNew();
        open.m_nuJLTBatchId = "1";
        open.m_stMerchantID = "M1";
        open.m_nCurrency = 840;
        open.m_szBrandID = "VISA";
        open.m_nStatus = 1;
        open.Update();
        int captured = 0;
        for (; !rows.IsEOF(); rows.MoveNext())
            captured += CaptureDirectly(installation, callouts, rows, port) ? 1 : 0;
        jlt::CJLTBatchSet close(&installation.db);
        close.SelectByKey("1", "M1", 840, "VISA");
        close.Open();
        close.Edit();
        close.m_nStatus = 0;
        close.Update();
        installation.context.callout_context = nullptr;
        delete[] callouts.outgoing;
        if (captured != orders) {
            const std::string error = std::to_string(captured) + " of the orders captured";
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * orders);
}

}  // namespace

BENCHMARK(BM_CaptureRunFloor)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(BM_CaptureRun)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
