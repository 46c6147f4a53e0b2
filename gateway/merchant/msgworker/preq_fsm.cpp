#include "preq_fsm.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <string>

#include "db/recordsets.h"
#include "jw_log.h"
#include "lid_status.h"

namespace jlt {

namespace {

enum : int {
    ST_PROCESS_PREQ = 0,
    ST_GET_OD = 1,
    ST_GET_GWAY_CERT = 2,
    ST_SEND_AUTHREQ = 3,
    ST_WAIT_AUTHRES = 4,
    ST_PROCESS_AUTHRES = 5,
    ST_REPLY2CARD_AUTH = 6,
    ST_REPLY2CARD_NOAUTH = 7,
    ST_IDEMPOTENCY = 8,
};
enum : int {
    EV_GOOD_PREQ = 1,
    EV_NO_OD = 2,
    EV_NO_GWAY_CERT = 3,
    EV_BAD_PREQ = 4,
    EV_SEND_SUCCESS = 5,
    EV_SEND_FAIL = 6,
    EV_N1 = 7,
    EV_GET_RESPONSE = 8,
    EV_T1 = 9,
    EV_GOOD_AUTHRES = 10,
    EV_BAD_AUTHRES = 11,
    EV_IGNORE_PREQ = 12,
    EV_SEND_PREQ_AGAIN = 13,
    EV_NEW_PREQ = 14,
    EV_IDEM_FAIL = 15,
};

CByteArray Bytes(const setkit::SetId& id) {
    CByteArray bytes;
    vSetByteArrayFromId(bytes, id);
    return bytes;
}

CPReqFsm& Self(JwFsmB* machine) { return *static_cast<CPReqFsm*>(machine); }

bool RowOf(CPReqFsm& fsm) {
    CIdemSet set(fsm.database_);
    set.SelectByRRPid(Bytes(fsm.rrpid_));
    return set.Open() && !set.IsEOF();
}

int nCheckIdempotency(JwFsmB* machine) {
    CPReqFsm& fsm = Self(machine);
    setkit::WrapperHeader header;
    if (!fsm.bDecodeWrapper(CMerchantFsm::SetMessageOf(fsm.request_), header, 530, JwLog::kError))
        return EV_IDEM_FAIL;
    fsm.lid_m_ = header.lid_m;
    fsm.xid_ = header.xid;
    fsm.rrpid_ = header.rrpid;
    const auto repeated = [&] {
        fsm.log_->eWriteBinary(JwLog::kError, 1, 647, Bytes(fsm.rrpid_), fsm.SlotName());
        return EV_IGNORE_PREQ;
    };
    try {
        if (RowOf(fsm)) return repeated();
        CIdemSet set(fsm.database_);
        set.m_strFilter = "1 = 0";
        set.Open();
        set.AddNew();
        set.m_abyRRPid = Bytes(fsm.rrpid_);
        set.m_nReplay = 0;
        set.m_nSETMessageType = 3;
        vNowLocal(set.m_dtCreateDate);
        bool inserted = false;
        try {
            inserted = set.Update();
        } catch (const gwodbc::CDBException&) {
            // The table takes one row per RRPID: a worker that inserted it first has the
            // request.
            if (RowOf(fsm)) return repeated();
            throw;
        }
        if (!inserted) {
            if (RowOf(fsm)) return repeated();
            fsm.log_->eWrite(JwLog::kError, 2, 545, fsm.SlotName(), "Idempotency");
            return EV_IDEM_FAIL;
        }
        fsm.log_->eWrite(JwLog::kInformation, 2, 596, fsm.SlotName(), "Idempotency");
        return EV_NEW_PREQ;
    } catch (const gwodbc::CDBException& e) {
        fsm.log_->eWrite(JwLog::kError, 2, 523, e.m_strError, fsm.SlotName());
    } catch (const std::bad_alloc&) {
        fsm.log_->eWrite(JwLog::kError, 1, 541, fsm.SlotName());
    }
    return EV_IDEM_FAIL;
}

// The acquirer BIN of the transaction's merchant as "%ld"; false after logging why not.
bool nFindAcquirerBin(CPReqFsm& fsm, std::string& bin) {
    setkit::WrapperHeader header;
    if (!fsm.bDecodeWrapper(CMerchantFsm::SetMessageOf(fsm.request_), header, 529, JwLog::kError))
        return false;
    try {
        CAcqMerJoin join(fsm.database_);
        join.SelectByLidM(Bytes(header.lid_m));
        if (!join.Open() || join.IsEOF()) return false;
        char text[24];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(join.m_nAcquirerBin));
        bin = text;
        return true;
    } catch (const gwodbc::CDBException& e) {
        fsm.log_->eWrite(JwLog::kError, 2, 523, e.m_strError, fsm.SlotName());
    } catch (const std::bad_alloc&) {
        fsm.log_->eWrite(JwLog::kError, 1, 541, fsm.SlotName());
    }
    return false;
}

int nProcessPReq(JwFsmB* machine) {
    CPReqFsm& fsm = Self(machine);
    setkit::ProcessStatus status;
    fsm.toolkit_result_ = setkit::ProcessMessage(*fsm.context_, fsm.toolkit_,
                                                 CMerchantFsm::SetMessageOf(fsm.request_), status);
    if (fsm.toolkit_result_ != 0) {
        fsm.vFreeOutgoingMessage();
        return EV_BAD_PREQ;
    }
    std::string bin;
    if (!nFindAcquirerBin(fsm, bin)) {
        fsm.log_->eWrite(JwLog::kError, 1, 539, fsm.SlotName());
        fsm.vFreeOutgoingMessage();
        return EV_BAD_PREQ;
    }
    const CalloutContext* callouts = fsm.Callouts();
    auto request = std::make_unique<CMessage>(52, pstVersion1);
    // The BIN's text up to its end, at most six bytes.
    const bool built =
        callouts &&
        request->bSetSubMessage(1, reinterpret_cast<const char*>(callouts->outgoing),
                                callouts->outgoing_length) &&
        request->bSetSubMessage(10, bin.data(), std::min<std::size_t>(bin.size(), 6));
    fsm.vFreeOutgoingMessage();
    if (!built) return EV_BAD_PREQ;
    fsm.gateway_request_ = std::move(request);
    return EV_GOOD_PREQ;
}

int nNoEvent(JwFsmB*) { return EV_SEND_SUCCESS; }

void vReadSendRetries(JwFsmB* machine) {
    CPReqFsm& fsm = Self(machine);
    fsm.sends_left_ = ReadGatewaySendRetries(fsm.log_);
}

int nSendAuthReq(JwFsmB* machine) {
    CPReqFsm& fsm = Self(machine);
    return fsm.nTrySendToGateway(fsm.gateway_request_.get(), &fsm.sends_left_, 547, 548,
                                 {EV_SEND_SUCCESS, EV_SEND_FAIL, EV_N1});
}

int nWaitAuthRes(JwFsmB* machine) {
    CPReqFsm& fsm = Self(machine);
    return fsm.bReadGatewayAnswer(fsm.gateway_answer_, 550, 549) ? EV_GET_RESPONSE : EV_T1;
}

int nProcessAuthRes(JwFsmB* machine) {
    CPReqFsm& fsm = Self(machine);
    setkit::ProcessStatus status;
    fsm.toolkit_result_ = setkit::ProcessMessage(
        *fsm.context_, fsm.toolkit_, CMerchantFsm::SetMessageOf(fsm.gateway_answer_.get()), status);
    if (fsm.toolkit_result_ != 0) {
        fsm.vFreeOutgoingMessage();
        return EV_BAD_AUTHRES;
    }
    const CalloutContext* callouts = fsm.Callouts();
    bool built = false;
    if (!callouts || !callouts->auth_flag) {
        fsm.log_->eWrite(JwLog::kError, 1, 646, fsm.SlotName());
    } else {
        auto reply = std::make_unique<CMessage>(3, pstVersion1);
        built =
            reply->bSetSubMessage(1, reinterpret_cast<const char*>(callouts->outgoing),
                                  callouts->outgoing_length) &&
            reply->bSetSubMessage(7, "1", 1) &&
            reply->bSetSubMessage(16, callouts->auth_flag, std::strlen(callouts->auth_flag)) &&
            reply->bSetSubMessage(17, callouts->approval_code, strnlen(callouts->approval_code, 6));
        if (built) fsm.SetReply(std::move(reply));
    }
    fsm.vFreeOutgoingMessage();
    return built ? EV_GOOD_AUTHRES : EV_BAD_AUTHRES;
}

int nReplyAuth(JwFsmB* machine) {
    CPReqFsm& fsm = Self(machine);
    if (fsm.eSendToCardholder() == 0) {
        fsm.log_->eWrite(JwLog::kInformation, 1, 552, fsm.SlotName());
        return EV_SEND_SUCCESS;
    }
    fsm.log_->eWrite(JwLog::kError, 1, 553, fsm.SlotName());
    // The cardholder never learnt of the authorization: it must not be captured.
    if (CalloutContext* callouts = fsm.Callouts()) nSetLidMStatus(6, Bytes(fsm.lid_m_), *callouts);
    return EV_SEND_FAIL;
}

int nReplyNoAuth(JwFsmB* machine) {
    CPReqFsm& fsm = Self(machine);
    fsm.UseErrorReply();
    if (fsm.eSendToCardholder() == 0) {
        fsm.log_->eWrite(JwLog::kError, 1, 552, fsm.SlotName());
        return EV_SEND_SUCCESS;
    }
    fsm.log_->eWrite(JwLog::kError, 1, 553, fsm.SlotName());
    return EV_SEND_FAIL;
}

using E = JwFsmB::EventInfo;
constexpr E kEnd{JwFsmB::kEndOfTable, nullptr, 0, nullptr};
constexpr E kIdempotency[] = {
    {EV_IGNORE_PREQ, nullptr, ST_REPLY2CARD_NOAUTH, "EV_IGNORE_PREQ"},
    {EV_SEND_PREQ_AGAIN, nullptr, ST_REPLY2CARD_AUTH, "EV_SEND_PREQ_AGAIN"},
    {EV_NEW_PREQ, nullptr, ST_PROCESS_PREQ, "EV_NEW_PREQ"},
    {EV_IDEM_FAIL, nullptr, ST_REPLY2CARD_NOAUTH, "EV_IDEM_FAIL"},
    kEnd};
constexpr E kProcessPReq[] = {
    {EV_GOOD_PREQ, nullptr, ST_SEND_AUTHREQ, "EV_GOOD_PREQ"},
    {EV_NO_OD, nullptr, ST_GET_OD, "EV_NO_OD"},
    {EV_NO_GWAY_CERT, nullptr, ST_GET_GWAY_CERT, "EV_NO_GWAY_CERT"},
    {EV_BAD_PREQ, CMerchantFsm::nToolkitErrorAction, ST_REPLY2CARD_NOAUTH, "EV_BAD_PREQ"},
    kEnd};
constexpr E kNothing[] = {{EV_SEND_SUCCESS, nullptr, JwFsmB::kFinal, "EV_SEND_SUCCESS"}, kEnd};
constexpr E kSend[] = {{EV_SEND_SUCCESS, nullptr, ST_WAIT_AUTHRES, "EV_SEND_SUCCESS"},
                       {EV_SEND_FAIL, nullptr, JwFsmB::kStay, "EV_SEND_FAIL"},
                       {EV_N1, nullptr, ST_REPLY2CARD_NOAUTH, "EV_N1"},
                       kEnd};
constexpr E kWait[] = {{EV_GET_RESPONSE, nullptr, ST_PROCESS_AUTHRES, "EV_GET_RESPONSE"},
                       {EV_T1, nullptr, ST_REPLY2CARD_NOAUTH, "EV_T1"},
                       kEnd};
constexpr E kProcessAuthRes[] = {
    {EV_GOOD_AUTHRES, nullptr, ST_REPLY2CARD_AUTH, "EV_GOOD_AUTHRES"},
    {EV_BAD_AUTHRES, CMerchantFsm::nToolkitErrorAction, ST_REPLY2CARD_NOAUTH, "EV_BAD_AUTHRES"},
    kEnd};
constexpr E kReplyAuth[] = {
    {EV_SEND_SUCCESS, nullptr, JwFsmB::kFinal, "EV_SEND_SUCCESS"},
    {EV_SEND_FAIL, CMerchantFsm::nAlwaysTakeNext, JwFsmB::kFinal, "EV_SEND_FAIL"},
    kEnd};
constexpr E kReplyNoAuth[] = {{EV_SEND_SUCCESS, nullptr, JwFsmB::kFinal, "EV_SEND_SUCCESS"},
                              {EV_SEND_FAIL, nullptr, JwFsmB::kFinal, "EV_SEND_FAIL"},
                              kEnd};
constexpr JwFsmB::StateInfo kTable[] = {
    {ST_IDEMPOTENCY, nullptr, nCheckIdempotency, kIdempotency, "ST_IDEMPOTENCY"},
    {ST_PROCESS_PREQ, nullptr, nProcessPReq, kProcessPReq, "ST_PROCESS_PREQ"},
    {ST_GET_OD, nullptr, nNoEvent, kNothing, "ST_GET_OD"},
    {ST_GET_GWAY_CERT, nullptr, nNoEvent, kNothing, "ST_GET_GWAY_CERT"},
    {ST_SEND_AUTHREQ, vReadSendRetries, nSendAuthReq, kSend, "ST_SEND_AUTHREQ"},
    {ST_WAIT_AUTHRES, nullptr, nWaitAuthRes, kWait, "ST_WAIT_AUTHRES"},
    {ST_PROCESS_AUTHRES, nullptr, nProcessAuthRes, kProcessAuthRes, "ST_PROCESS_AUTHRES"},
    {ST_REPLY2CARD_AUTH, nullptr, nReplyAuth, kReplyAuth, "ST_REPLY2CARD_AUTH"},
    {ST_REPLY2CARD_NOAUTH, nullptr, nReplyNoAuth, kReplyNoAuth, "ST_REPLY2CARD_NOAUTH"},
    {JwFsmB::kEndOfTable, nullptr, nullptr, nullptr, nullptr}};

}  // namespace

CPReqFsm::CPReqFsm(CMessage* request, JwTalkingSocket* cardholder, JwLog* log,
                   gwodbc::CDatabase* database, setkit::ToolkitAppContext* context,
                   setkit::Toolkit* toolkit)
    : CMerchantFsm(kTable, ST_IDEMPOTENCY, request, cardholder, log, database, context, toolkit) {}

CPReqFsm::~CPReqFsm() = default;

}  // namespace jlt
