#include "pinit_fsm.h"

#include <span>
#include <string>

#include "jw_log.h"

namespace jlt {

namespace {

enum : int {
    ST_PROCESS_PINITREQ = 0,
    ST_REPLY2CARD_PINITRES = 1,
    ST_REPLY2CARD_NOPINITRES = 2,
};
enum : int {
    EV_GOOD_PINITREQ = 1,
    EV_BAD_PINITREQ = 2,
    EV_SEND_SUCCESS = 3,
    EV_SEND_FAIL = 4,
};

std::span<const std::uint8_t> Bytes(const setkit::SetId& id) {
    return {id.data, std::min<std::size_t>(id.length, sizeof id.data)};
}

int nProcessPInitReq(JwFsmB* machine) {
    auto* fsm = static_cast<CPInitReqFsm*>(machine);
    setkit::ProcessStatus status;
    fsm->toolkit_result_ = setkit::ProcessMessage(
        *fsm->context_, fsm->toolkit_, CMerchantFsm::SetMessageOf(fsm->request_), status);
    if (fsm->toolkit_result_ != 0) {
        fsm->log_->eWrite(JwLog::kError, 2, 631, fsm->SlotName(),
                          std::to_string(fsm->toolkit_result_));
        return EV_BAD_PINITREQ;
    }
    fsm->log_->eWrite(JwLog::kInformation, 1, 632, fsm->SlotName());
    return EV_GOOD_PINITREQ;
}

int nReplyPInitRes(JwFsmB* machine) {
    auto* fsm = static_cast<CPInitReqFsm*>(machine);
    CalloutContext* callouts = fsm->Callouts();
    auto reply = std::make_unique<CMessage>(43, pstVersion1);
    const char* bytes = callouts ? reinterpret_cast<const char*>(callouts->outgoing) : nullptr;
    const unsigned long length = callouts ? callouts->outgoing_length : 0;
    if (!reply->bSetSubMessage(1, bytes, length) || !reply->bSetSubMessage(7, "0", 1)) {
        fsm->vFreeOutgoingMessage();
        return EV_SEND_FAIL;
    }
    setkit::WrapperHeader header;
    if (fsm->bDecodeWrapper({reinterpret_cast<const std::uint8_t*>(bytes), length}, header, 530,
                            JwLog::kInformation)) {
        if (header.lid_m.length)
            fsm->log_->eWriteBinary(JwLog::kInformation, 1, 654, Bytes(header.lid_m),
                                    fsm->SlotName());
        if (header.xid.length)
            fsm->log_->eWriteBinary(JwLog::kInformation, 1, 655, Bytes(header.xid),
                                    fsm->SlotName());
        if (header.rrpid.length)
            fsm->log_->eWriteBinary(JwLog::kInformation, 1, 656, Bytes(header.rrpid),
                                    fsm->SlotName());
    }
    fsm->vFreeOutgoingMessage();
    fsm->SetReply(std::move(reply));
    if (fsm->eSendToCardholder() != 0) {
        fsm->log_->eWrite(JwLog::kError, 1, 633, fsm->SlotName());
        return EV_SEND_FAIL;
    }
    fsm->log_->eWrite(JwLog::kInformation, 1, 627, fsm->SlotName());
    return EV_SEND_SUCCESS;
}

int nReplyNoPInitRes(JwFsmB* machine) {
    auto* fsm = static_cast<CPInitReqFsm*>(machine);
    fsm->UseErrorReply();
    fsm->vFreeOutgoingMessage();
    setkit::WrapperHeader header;
    if (fsm->bDecodeWrapper(CMerchantFsm::SetMessageOf(fsm->request_), header, 530,
                            JwLog::kError)) {
        const int deleted = setkit::DeletePaymentRecords(*fsm->context_, header.lid_m);
        fsm->log_->eWrite(JwLog::kInformation, 2, deleted == setkit::kOk ? 597 : 598,
                          fsm->SlotName(), "RSA MerchPayTrans");
    }
    if (fsm->eSendToCardholder() != 0) {
        fsm->log_->eWrite(JwLog::kError, 1, 630, fsm->SlotName());
        return EV_SEND_FAIL;
    }
    fsm->log_->eWrite(JwLog::kError, 1, 629, fsm->SlotName());
    return EV_SEND_SUCCESS;
}

int nLogReplyNotSent(JwFsmB* machine) {
    auto* fsm = static_cast<CMerchantFsm*>(machine);
    fsm->log_->eWrite(JwLog::kError, 1, 633, fsm->SlotName());
    return JwFsmB::kTakeNext;
}

constexpr JwFsmB::EventInfo kProcess[] = {
    {EV_GOOD_PINITREQ, nullptr, ST_REPLY2CARD_PINITRES, "EV_GOOD_PINITREQ"},
    {EV_BAD_PINITREQ, CMerchantFsm::nToolkitErrorAction, ST_REPLY2CARD_NOPINITRES,
     "EV_BAD_PINITREQ"},
    {JwFsmB::kEndOfTable, nullptr, 0, nullptr}};
constexpr JwFsmB::EventInfo kReply[] = {
    {EV_SEND_SUCCESS, nullptr, JwFsmB::kFinal, "EV_SEND_SUCCESS"},
    {EV_SEND_FAIL, nLogReplyNotSent, JwFsmB::kFinal, "EV_SEND_FAIL"},
    {JwFsmB::kEndOfTable, nullptr, 0, nullptr}};
constexpr JwFsmB::EventInfo kNoReply[] = {
    {EV_SEND_SUCCESS, nullptr, JwFsmB::kFinal, "EV_SEND_SUCCESS"},
    {EV_SEND_FAIL, nullptr, JwFsmB::kFinal, "EV_SEND_FAIL"},
    {JwFsmB::kEndOfTable, nullptr, 0, nullptr}};
constexpr JwFsmB::StateInfo kTable[] = {
    {ST_PROCESS_PINITREQ, nullptr, nProcessPInitReq, kProcess, "ST_PROCESS_PINITREQ"},
    {ST_REPLY2CARD_PINITRES, nullptr, nReplyPInitRes, kReply, "ST_REPLY2CARD_PINITRES"},
    {ST_REPLY2CARD_NOPINITRES, nullptr, nReplyNoPInitRes, kNoReply, "ST_REPLY2CARD_NOPINITRES"},
    {JwFsmB::kEndOfTable, nullptr, nullptr, nullptr, nullptr}};

}  // namespace

CPInitReqFsm::CPInitReqFsm(CMessage* request, JwTalkingSocket* cardholder, JwLog* log,
                           gwodbc::CDatabase* database, setkit::ToolkitAppContext* context,
                           setkit::Toolkit* toolkit)
    : CMerchantFsm(kTable, ST_PROCESS_PINITREQ, request, cardholder, log, database, context,
                   toolkit) {}

}  // namespace jlt
