#include "capture_fsm.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <new>
#include <string>

#include "db/merchant_db.h"
#include "db/recordsets.h"
#include "jw_log.h"
#include "lid_status.h"
#include "registry/registry.h"
#include "worker.h"

namespace jlt {

namespace {

enum : int {
    ST_START_CAPTURE = 0,
    ST_SEND_CAPREQ = 1,
    ST_REPLY2CARD_CAP = 2,
    ST_REPLY2CARD_NOCAP = 3,
    ST_WAIT_CAPRES = 4,
    ST_PROCESS_CAPRES = 5,
};
enum : int {
    EV_START_SUCCESS = 1,
    EV_START_FAIL = 2,
    EV_SEND_SUCCESS = 3,
    EV_SEND_FAIL = 4,
    EV_N1 = 5,
    EV_GOOD_CAP_RES = 6,
    EV_BAD_CAP_RES = 7,
    EV_GET_RESPONSE = 8,
    EV_T1 = 9,
    EV_SOCKET_NULL = 10,
    EV_CAP_RES_RECVD_BEFORE = 11,
};

CByteArray Bytes(const setkit::SetId& id) {
    CByteArray bytes;
    vSetByteArrayFromId(bytes, id);
    return bytes;
}

std::span<const std::uint8_t> Span(const setkit::SetId& id) {
    return {id.data, std::min<std::size_t>(id.length, sizeof id.data)};
}

std::string Text(CMessage* message, unsigned number) {
    const SubMessage* sub = message ? message->pstGetSubMessage(number) : nullptr;
    return sub && sub->pcData ? std::string(sub->pcData.get(), sub->ulDataLen) : std::string();
}

void SetIdOf(const std::string& bytes, setkit::SetId& id) {
    id.length = static_cast<std::uint16_t>(std::min(bytes.size(), sizeof id.data));
    std::memcpy(id.data, bytes.data(), id.length);
}

CCapReqFsm& Self(JwFsmB* machine) { return *static_cast<CCapReqFsm*>(machine); }

// The authorization of the transaction: exactly one set_trans_auth row of the XID.
int nGetAuthRRPId(CCapReqFsm& fsm, const setkit::SetId& xid) {
    try {
        CTrAuthJLTSet set(fsm.database_);
        set.m_stRRPidParam = Bytes(xid);
        set.m_strFilter = "abyXId = ?";
        set.m_params = {&set.m_stRRPidParam};
        if (!set.Open() || set.IsEOF()) {
            fsm.log_->eWrite(JwLog::kError, 2, 543, fsm.SlotName(), "Trans_Auth_JLT");
            return 2;
        }
        const CByteArray rrpid = set.m_abyAuthRRPId;
        int count = 0;
        while (!set.IsEOF()) {
            ++count;
            set.MoveNext();
        }
        if (count != 1) {
            fsm.log_->eWrite(JwLog::kError, 3, 546, fsm.SlotName(), "Trans_Auth_JLT",
                             std::to_string(count));
            return 2;
        }
        fsm.auth_rrpid_.length = static_cast<std::uint16_t>(
            std::min(rrpid.size(), sizeof fsm.auth_rrpid_.data));
        std::memcpy(fsm.auth_rrpid_.data, rrpid.data(), fsm.auth_rrpid_.length);
        return 0;
    } catch (const gwodbc::CDBException& e) {
        fsm.log_->eWrite(JwLog::kError, 2, 523, e.m_strError, fsm.SlotName());
    } catch (const std::bad_alloc&) {
        fsm.log_->eWrite(JwLog::kError, 1, 541, fsm.SlotName());
    }
    return 2;
}

// TRUE when the two amounts differ by at most the reference divided by `divisor`. A divisor of 0
// allows no use of the row: the caller refuses it before.
bool bWithinTolerance(const std::string& amount, const std::string& reference, int divisor) {
    const long long value = std::atoll(amount.c_str()), limit = std::atoll(reference.c_str());
    return std::llabs(value - limit) <= limit / divisor;
}

bool bGetCaptureDivisors(CCapReqFsm& fsm, int& to_order, int& to_auth) {
    try {
        SETBrandRecSet set(fsm.database_);
        if (set.Open() && !set.IsEOF() && set.m_snCapPurchPerCent != 0 &&
            set.m_snCapAuthPerCent != 0) {
            to_order = set.m_snCapPurchPerCent;
            to_auth = set.m_snCapAuthPerCent;
            return true;
        }
        fsm.log_->eWrite(JwLog::kError, 0, 671);
    } catch (const gwodbc::CDBException& e) {
        fsm.log_->eWrite(JwLog::kError, 1, 523, e.m_strError);
    } catch (const std::bad_alloc&) {
        fsm.log_->eWrite(JwLog::kError, 0, 541);
    }
    return false;
}

bool bCheckAuthorizedAmount(const CByteArray& lid_m, const std::string& amount, int divisor,
                            CCapReqFsm& fsm) {
    try {
        TransJoinAuthTransSet set(fsm.database_);
        set.m_abyLIDMParam = lid_m;
        set.m_nStatusParam[0] = 1;
        set.m_nStatusParam[1] = 3;
        set.m_strFilter =
            "abyLocalID_M = ? AND (snJLTStatus = ? OR snJLTStatus = ?) AND "
            "set_trans.abyXId = set_trans_auth.abyXId";
        fsm.log_->eWrite(JwLog::kDebug, 1, 667, set.m_strFilter);
        if (!set.Open() || set.IsEOF()) {
            fsm.log_->eWrite(JwLog::kError, 1, 668, set.m_strFilter);
            return false;
        }
        if (!bWithinTolerance(amount, set.m_mAuthAmt, divisor)) {
            fsm.log_->eWrite(JwLog::kError, 3, 669, amount, set.m_mAuthAmt,
                             std::to_string(divisor));
            return false;
        }
        set.MoveNext();
        if (!set.IsEOF()) {
            fsm.log_->eWrite(JwLog::kError, 0, 670);
            return false;
        }
        return true;
    } catch (const gwodbc::CDBException& e) {
        fsm.log_->eWrite(JwLog::kError, 1, 523, e.m_strError);
    } catch (const std::bad_alloc&) {
        fsm.log_->eWrite(JwLog::kError, 0, 541);
    }
    return false;
}

// The order in status 1 or 3 and the amount against it and its authorization: 0 or 2.
int nCheckOrderForCapture(CCapReqFsm& fsm) {
    const std::string order_id = Text(fsm.request_, 2), amount = Text(fsm.request_, 4),
                      lid_m = Text(fsm.request_, 8);
    int to_order = 0, to_auth = 0;
    if (!bGetCaptureDivisors(fsm, to_order, to_auth)) return 2;
    const CByteArray lid(lid_m.begin(), lid_m.end());
    try {
        COrderJLTSet order(fsm.database_);
        order.SelectByOrderId(order_id, {1, 3});
        if (!lid_m.empty()) {
            order.m_stLidMParam = lid;
            order.m_strFilter += " AND abyLocalID_M = ?";
            order.m_params.push_back(&order.m_stLidMParam);
        }
        fsm.log_->eWrite(JwLog::kDebug, 2, 666, "Order_jlt", order.m_strFilter);
        if (!order.Open() || order.IsEOF()) {
            if (!lid_m.empty())
                fsm.log_->eWriteBinary(JwLog::kError, 2, 664,
                                       {reinterpret_cast<const std::uint8_t*>(lid_m.data()),
                                        lid_m.size()},
                                       order.m_strFilter, "Order_jlt");
            else
                fsm.log_->eWrite(JwLog::kError, 2, 663, order.m_strFilter, "Order_jlt");
            return 2;
        }
        if (!bWithinTolerance(amount, order.m_nAmount, to_order)) {
            fsm.log_->eWrite(JwLog::kError, 4, 665, amount, "Order_jlt", order.m_nAmount,
                             std::to_string(to_order));
            return 2;
        }
    } catch (const gwodbc::CDBException& e) {
        fsm.log_->eWrite(JwLog::kError, 1, 523, e.m_strError);
        return 2;
    }
    return bCheckAuthorizedAmount(lid, amount, to_auth, fsm) ? 0 : 2;
}

// The kit's CapReq for the LID-M of the request, handed to the send-message callout.
int nBuildCapReq(CCapReqFsm& fsm, setkit::Pool* pool) {
    setkit::SetId lid_m;
    SetIdOf(Text(fsm.request_, 8), lid_m);
    setkit::PaymentRecord* record = nullptr;
    int not_found = 0;
    const int read = setkit::GetPaymentRecordByLidM(*fsm.context_, pool, lid_m, record, not_found);
    if (read != 0 || not_found || !record) {
        fsm.log_->eWrite(JwLog::kError, 2, 530, fsm.SlotName(), std::to_string(read));
        return 2;
    }
    fsm.capture_amount_ =
        static_cast<std::uint32_t>(std::strtoul(Text(fsm.request_, 4).c_str(), nullptr, 10));
    fsm.log_->eWrite(JwLog::kInformation, 1, 595, fsm.SlotName());
    const std::string given = Text(fsm.request_, 14);
    if (!given.empty())
        SetIdOf(given, fsm.auth_rrpid_);
    else if (nGetAuthRRPId(fsm, record->xid) != 0)
        return 2;
    try {
        COrderJLTSet order(fsm.database_);
        order.SelectByLidM(Bytes(lid_m));
        if (!order.Open() || order.IsEOF()) {
            fsm.log_->eWrite(JwLog::kError, 2, 543, fsm.SlotName(), "Order_jlt");
            return 2;
        }
        fsm.currency_ = static_cast<std::uint16_t>(order.m_nCurrency);
        fsm.exponent_ = order.m_nExponent;
        setkit::CaptureRequestData request;
        request.lid_c = record->lid_c;
        request.lid_m = record->lid_m;
        request.xid = record->xid;
        request.auth_rrpid = fsm.auth_rrpid_;
        request.language = {1, static_cast<std::int32_t>(order.m_stLang.size()),
                            order.m_stLang.c_str()};
        request.merchant_id = record->merchant_id;
        request.currency = fsm.currency_;
        request.amount = fsm.capture_amount_;
        request.exponent = static_cast<std::int16_t>(fsm.exponent_);
        if (fsm.use_batch_id_) {
            request.batch_id_present = 1;
            request.batch_id = std::atoi(fsm.batch_.batch_number.c_str());
        }
        fsm.toolkit_result_ = setkit::CaptureRequest(*fsm.context_, fsm.toolkit_, request);
    } catch (const gwodbc::CDBException& e) {
        fsm.log_->eWrite(JwLog::kError, 2, 523, e.m_strError, fsm.SlotName());
        return 2;
    }
    if (fsm.toolkit_result_ != 0) {
        fsm.log_->eWrite(JwLog::kError, 2, 593, fsm.SlotName(),
                         std::to_string(fsm.toolkit_result_));
        fsm.vFreeOutgoingMessage();
        return 2;
    }
    return 0;
}

// Sub-messages 1 (the CapReq) and 10 (the acquirer BIN) of the gateway request.
int nFillCaptureGatewayRequest(CCapReqFsm& fsm) {
    std::string bin;
    try {
        CAcqMerJoin join(fsm.database_);
        const std::string lid_m = Text(fsm.request_, 8);
        join.SelectByLidM(CByteArray(lid_m.begin(), lid_m.end()));
        if (!join.Open() || join.IsEOF()) {
            fsm.log_->eWrite(JwLog::kError, 1, 539, fsm.SlotName());
            return 2;
        }
        char text[24];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(join.m_nAcquirerBin));
        bin = text;
        fsm.log_->eWrite(JwLog::kInformation, 2, 540, fsm.SlotName(), bin);
    } catch (const gwodbc::CDBException& e) {
        fsm.log_->eWrite(JwLog::kError, 2, 523, e.m_strError, fsm.SlotName());
        return 2;
    } catch (const std::bad_alloc&) {
        fsm.log_->eWrite(JwLog::kError, 1, 541, fsm.SlotName());
        return 2;
    }
    const CalloutContext* callouts = fsm.Callouts();
    const bool built =
        callouts &&
        fsm.gateway_request_->bSetSubMessage(1, reinterpret_cast<const char*>(callouts->outgoing),
                                             callouts->outgoing_length) &&
        fsm.gateway_request_->bSetSubMessage(10, bin.data(), bin.size());
    return built ? 0 : 2;
}

int nInsertCaptureItem(CCapReqFsm& fsm) {
    try {
        CCapItemSet set(fsm.database_);
        set.m_strFilter = "(1 = 0)";
        set.Open();
        set.AddNew();
        set.m_abyCapRRPId = Bytes(fsm.Callouts()->capture_rrpid);
        set.m_nIdx = 1;
        vNowLocal(set.m_dtCreateTimeLoc);
        vNowLocal(set.m_dtUpdateTimeLoc);
        vNowUtc(set.m_dtCreateTimeUTC);
        vNowUtc(set.m_dtUpdateTimeUTC);
        set.m_mCapReqAmt = std::to_string(fsm.capture_amount_);
        set.m_nCapCode = 0;
        set.m_abyAuthRRPID = Bytes(fsm.auth_rrpid_);
        set.m_nResponseTimems = 0;
        set.m_nTransNum = 0;
        if (!set.Update()) {
            fsm.log_->eWrite(JwLog::kError, 2, 545, fsm.SlotName(), "Set_Trans_Cap_Item");
            return 2;
        }
        return 0;
    } catch (const gwodbc::CDBException& e) {
        fsm.log_->eWrite(JwLog::kError, 2, 523, e.m_strError, fsm.SlotName());
    } catch (const std::bad_alloc&) {
        fsm.log_->eWrite(JwLog::kError, 1, 541, fsm.SlotName());
    }
    return 2;
}

int nStartCapture(JwFsmB* machine) {
    CCapReqFsm& fsm = Self(machine);
    CalloutContext* callouts = fsm.Callouts();
    setkit::Pool* pool = nullptr;
    const int created = setkit::CreatePool(pool);
    bool started = false;
    if (created != setkit::kOk) {
        fsm.log_->eWrite(JwLog::kError, 2, 530, fsm.SlotName(), std::to_string(created));
    } else if (callouts) {
        if (nCheckOrderForCapture(fsm) == 0 && nBuildCapReq(fsm, pool) == 0) {
            fsm.gateway_request_ = std::make_unique<CMessage>(52, pstVersion1);
            const bool filled = nFillCaptureGatewayRequest(fsm) == 0;
            fsm.vFreeOutgoingMessage();
            setkit::WrapperHeader header;
            if (!filled) {
                fsm.gateway_request_.reset();
            } else if (fsm.bDecodeWrapper(CMerchantFsm::SetMessageOf(fsm.gateway_request_.get()),
                                          header, 530, JwLog::kError)) {
                callouts->capture_rrpid = header.rrpid;
                fsm.log_->eWriteBinary(JwLog::kInformation, 1, 618, Span(fsm.auth_rrpid_),
                                       fsm.SlotName());
                fsm.log_->eWriteBinary(JwLog::kInformation, 1, 619, Span(header.rrpid),
                                       fsm.SlotName());
                started = nInsertCaptureItem(fsm) == 0;
            }
        }
    }
    if (pool) setkit::DestroyPool(pool);
    if (started) {
        fsm.log_->eWrite(JwLog::kInformation, 2, 596, fsm.SlotName(), "Set_Trans_Cap_Item");
        return EV_START_SUCCESS;
    }
    fsm.log_->eWrite(JwLog::kError, 2, 545, fsm.SlotName(), "Set_Trans_Cap_Item");
    return EV_START_FAIL;
}

void vReadCaptureSendRetries(JwFsmB* machine) {
    CCapReqFsm& fsm = Self(machine);
    fsm.sends_left_ = ReadGatewaySendRetries(fsm.log_);
}

int nSendCapReq(JwFsmB* machine) {
    CCapReqFsm& fsm = Self(machine);
    return fsm.nTrySendToGateway(fsm.gateway_request_.get(), &fsm.sends_left_, 606, 607,
                                 {EV_SEND_SUCCESS, EV_SEND_FAIL, EV_N1});
}

int nWaitCapRes(JwFsmB* machine) {
    CCapReqFsm& fsm = Self(machine);
    return fsm.bReadGatewayAnswer(fsm.gateway_answer_, 609, 608) ? EV_GET_RESPONSE : EV_T1;
}

int nProcessCapRes(JwFsmB* machine) {
    CCapReqFsm& fsm = Self(machine);
    CalloutContext* callouts = fsm.Callouts();
    const std::span<const std::uint8_t> message =
        CMerchantFsm::SetMessageOf(fsm.gateway_answer_.get());
    if (!callouts) return EV_BAD_CAP_RES;
    const int seen = nCheckCapResIdempotency(message, *callouts);
    if (seen == 1) return EV_CAP_RES_RECVD_BEFORE;
    if (seen != 0) return EV_BAD_CAP_RES;
    fsm.log_->eWrite(JwLog::kInformation, 1, 599, fsm.SlotName());
    setkit::ProcessStatus status;
    fsm.toolkit_result_ = setkit::ProcessMessage(*fsm.context_, fsm.toolkit_, message, status);
    if (fsm.toolkit_result_ != 0) {
        fsm.vFreeOutgoingMessage();
        fsm.log_->eWrite(JwLog::kInformation, 1, 601, fsm.SlotName());
        return EV_BAD_CAP_RES;
    }
    auto reply = std::make_unique<CMessage>(51, pstVersion1);
    const std::string flag = std::to_string(callouts->result_flag);
    const std::string amount = std::to_string(static_cast<std::uint32_t>(callouts->captured_amount));
    reply->bSetSubMessage(23, flag.data(), flag.size());
    reply->bSetSubMessage(4, amount.data(), amount.size());
    const bool built = reply->bSetSubMessage(19, fsm.batch_.batch_number.data(),
                                             fsm.batch_.batch_number.size());
    fsm.vFreeOutgoingMessage();
    if (!built) return EV_BAD_CAP_RES;
    fsm.SetReply(std::move(reply));
    fsm.log_->eWrite(JwLog::kInformation, 1, 600, fsm.SlotName());
    return EV_GOOD_CAP_RES;
}

int nReplyCapture(JwFsmB* machine) {
    CCapReqFsm& fsm = Self(machine);
    if (!fsm.cardholder_) {
        fsm.log_->eWrite(JwLog::kInformation, 1, 620, fsm.SlotName());
        return EV_SOCKET_NULL;
    }
    if (fsm.eSendToCardholder() == 0) {
        fsm.log_->eWrite(JwLog::kInformation, 1, 602, fsm.SlotName());
        return EV_SEND_SUCCESS;
    }
    fsm.log_->eWrite(JwLog::kError, 1, 603, fsm.SlotName());
    return EV_SEND_FAIL;
}

int nReplyNoCapture(JwFsmB* machine) {
    CCapReqFsm& fsm = Self(machine);
    if (CalloutContext* callouts = fsm.Callouts()) {
        const std::string lid_m = Text(fsm.request_, 8);
        nSetLidMStatus(5, CByteArray(lid_m.begin(), lid_m.end()), *callouts);
    }
    if (!fsm.cardholder_) {
        fsm.log_->eWrite(JwLog::kError, 1, 620, fsm.SlotName());
        return EV_SOCKET_NULL;
    }
    fsm.UseErrorReply();
    if (fsm.eSendToCardholder() == 0) {
        fsm.log_->eWrite(JwLog::kError, 1, 604, fsm.SlotName());
        return EV_SEND_SUCCESS;
    }
    fsm.log_->eWrite(JwLog::kError, 1, 605, fsm.SlotName());
    return EV_SEND_FAIL;
}

using E = JwFsmB::EventInfo;
constexpr E kEnd{JwFsmB::kEndOfTable, nullptr, 0, nullptr};
constexpr E kStart[] = {{EV_START_SUCCESS, nullptr, ST_SEND_CAPREQ, "EV_START_SUCCESS"},
                        {EV_START_FAIL, nullptr, ST_REPLY2CARD_NOCAP, "EV_START_FAIL"},
                        kEnd};
constexpr E kSend[] = {{EV_SEND_SUCCESS, nullptr, ST_WAIT_CAPRES, "EV_SEND_SUCCESS"},
                       {EV_SEND_FAIL, nullptr, JwFsmB::kStay, "EV_SEND_FAIL"},
                       {EV_N1, nullptr, ST_REPLY2CARD_NOCAP, "EV_N1"},
                       kEnd};
constexpr E kWait[] = {{EV_GET_RESPONSE, nullptr, ST_PROCESS_CAPRES, "EV_GET_RESPONSE"},
                       {EV_T1, nullptr, ST_REPLY2CARD_NOCAP, "EV_T1"},
                       kEnd};
constexpr E kProcess[] = {
    {EV_GOOD_CAP_RES, nullptr, ST_REPLY2CARD_CAP, "EV_GOOD_CAP_RES"},
    {EV_BAD_CAP_RES, CMerchantFsm::nToolkitErrorAction, ST_REPLY2CARD_NOCAP, "EV_BAD_CAP_RES"},
    {EV_CAP_RES_RECVD_BEFORE, nullptr, JwFsmB::kFinal, "EV_CAP_RES_RECVD_BEFORE"},
    kEnd};
constexpr E kReply[] = {{EV_SEND_SUCCESS, nullptr, JwFsmB::kFinal, "EV_SEND_SUCCESS"},
                        {EV_SEND_FAIL, nullptr, JwFsmB::kFinal, "EV_SEND_FAIL"},
                        {EV_SOCKET_NULL, nullptr, JwFsmB::kFinal, "EV_SOCKET_NULL"},
                        kEnd};
constexpr JwFsmB::StateInfo kTable[] = {
    {ST_START_CAPTURE, nullptr, nStartCapture, kStart, "ST_START_CAPTURE"},
    {ST_SEND_CAPREQ, vReadCaptureSendRetries, nSendCapReq, kSend, "ST_SEND_CAPREQ"},
    {ST_WAIT_CAPRES, nullptr, nWaitCapRes, kWait, "ST_WAIT_CAPRES"},
    {ST_PROCESS_CAPRES, nullptr, nProcessCapRes, kProcess, "ST_PROCESS_CAPRES"},
    {ST_REPLY2CARD_CAP, nullptr, nReplyCapture, kReply, "ST_REPLY2CARD_CAP"},
    {ST_REPLY2CARD_NOCAP, nullptr, nReplyNoCapture, kReply, "ST_REPLY2CARD_NOCAP"},
    {JwFsmB::kEndOfTable, nullptr, nullptr, nullptr, nullptr}};

}  // namespace

int nCheckCapResIdempotency(std::span<const std::uint8_t> message, CalloutContext& callouts) {
    JwLog& log = *callouts.log;
    setkit::Pool* pool = nullptr;
    const int created = setkit::CreatePool(pool);
    if (created != setkit::kOk) {
        log.eWrite(JwLog::kError, 2, 530, callouts.slot_name, std::to_string(created));
        return 2;
    }
    int kind = 0;
    setkit::WrapperHeader header;
    const int decoded = setkit::DecodeWrapper(pool, message, kind, header);
    setkit::DestroyPool(pool);
    if (decoded != setkit::kWrapperDecoded) {
        log.eWrite(JwLog::kError, 2, 530, callouts.slot_name, std::to_string(decoded));
        return 2;
    }
    try {
        CIdemSet set(callouts.database);
        set.SelectByRRPid(Bytes(header.rrpid));
        if (set.Open() && !set.IsEOF()) {
            log.eWrite(JwLog::kInformation, 0, 622);
            return 1;
        }
        CIdemSet add(callouts.database);
        add.m_strFilter = "1 = 0";
        add.Open();
        add.AddNew();
        add.m_abyRRPid = Bytes(header.rrpid);
        add.m_nReplay = 0;
        add.m_nSETMessageType = kind;
        vNowLocal(add.m_dtCreateDate);
        if (!add.Update()) {
            log.eWrite(JwLog::kError, 2, 545, callouts.slot_name, "Idempotency");
            return 2;
        }
        log.eWrite(JwLog::kInformation, 2, 596, callouts.slot_name, "Idempotency");
        return 0;
    } catch (const gwodbc::CDBException& e) {
        log.eWrite(JwLog::kError, 2, 523, e.m_strError, callouts.slot_name);
    } catch (const std::bad_alloc&) {
        log.eWrite(JwLog::kError, 1, 541, callouts.slot_name);
    }
    return 2;
}

CCapReqFsm::CCapReqFsm(CMessage* request, JwTalkingSocket* cardholder, JwLog* log,
                       gwodbc::CDatabase* database, setkit::ToolkitAppContext* context,
                       setkit::Toolkit* toolkit)
    : CMerchantFsm(kTable, ST_START_CAPTURE, request, cardholder, log, database, context,
                   toolkit) {
    if (CalloutContext* callouts = Callouts()) callouts->capture_fsm = &batch_;
    const auto use = registry::read_integer(registry::Hive::LocalMachine, kServiceKey,
                                            "UseBatchIDInCapture");
    if (use)
        use_batch_id_ = static_cast<std::int32_t>(*use);
    else
        log_->eBarf("CapReq", __LINE__, 100,
                    "Failed to get [UseBatchIDInCapture] value from Registry\n");
}

CCapReqFsm::~CCapReqFsm() {
    if (CalloutContext* callouts = Callouts(); callouts && callouts->capture_fsm == &batch_)
        callouts->capture_fsm = nullptr;
}

}  // namespace jlt
