#include "merchant_fsm.h"

#include <cstdio>
#include <vector>

#include "jw_log.h"
#include "registry/registry.h"
#include "win32/durable_file.h"
#include "win32/file_names.h"

namespace jlt {

namespace {

constexpr const char* kMsgKey = "SOFTWARE\\Vostrane\\JLT\\Msg\\CurrentVersion";

std::optional<std::int64_t> MsgInteger(const char* name) {
    return registry::read_integer(registry::Hive::LocalMachine, kMsgKey, name);
}

// Dumps the SET message of sub-message 1 for debugging; a failed dump is not the request's.
void DumpSetMessage(CMessage& message, const char* suffix, JwLog* log, const char* slot) {
    const auto path = registry::read_string(registry::Hive::LocalMachine, kMsgKey,
                                            "SetMessagesPath");
    if (!path || path->empty()) return;
    const SubMessage* set = message.pstGetSubMessage(1);
    if (!set || !set->pcData) return;
    // The dump is the SET message as it went: owner-only, and never half written.
    const std::string file = win32::map_file_name(*path + suffix);
    if (win32::replace_file_durably(file, {set->pcData.get(), set->ulDataLen}, 0600))
        log->eWrite(JwLog::kInformation, 2, 718, slot, file);
}

}  // namespace

std::unique_ptr<CMessage> MakeTechnicalError() {
    auto reply = std::make_unique<CMessage>(46, pstVersion1);
    reply->bSetSubMessage(9, kTechnicalError, kTechnicalErrorLength);
    return reply;
}

CMerchantFsm::CMerchantFsm(const StateInfo* table, int initial_state, CMessage* request,
                           JwTalkingSocket* cardholder, JwLog* log, gwodbc::CDatabase* database,
                           setkit::ToolkitAppContext* context, setkit::Toolkit* toolkit)
    : JwFsmB(table, initial_state),
      request_(request),
      cardholder_(cardholder),
      database_(database),
      log_(log),
      context_(context),
      toolkit_(toolkit),
      error_reply_(MakeTechnicalError()) {}

CMerchantFsm::~CMerchantFsm() { FreeReply(); }

void CMerchantFsm::FreeReply() {
    if (reply_ != error_reply_.get()) delete reply_;
    reply_ = nullptr;
}

void CMerchantFsm::SetReply(std::unique_ptr<CMessage> reply) {
    FreeReply();
    reply_ = reply.release();
}

void CMerchantFsm::UseErrorReply() {
    FreeReply();
    reply_ = error_reply_.get();
}

CalloutContext* CMerchantFsm::Callouts() const {
    return context_ ? static_cast<CalloutContext*>(context_->callout_context) : nullptr;
}

const char* CMerchantFsm::SlotName() const {
    const CalloutContext* callouts = Callouts();
    return callouts && callouts->slot_name ? callouts->slot_name : "";
}

int CMerchantFsm::eSendToCardholder() {
    if (!reply_) {
        log_->eWrite(JwLog::kError, 1, 574, SlotName());
        return 2;
    }
    std::vector<char> buffer(reply_->ulGetTotalCMessageLen());
    unsigned long length = 0;
    reply_->vWrite(buffer.data(), length);
    if (!cardholder_->bWriteIPC(buffer.data(), length)) {
        log_->eWrite(JwLog::kError, 1, 575, SlotName());
        return 2;
    }
    log_->eWrite(JwLog::kInformation, 2, 586, SlotName(), std::to_string(length));
    return 0;
}

int CMerchantFsm::eSendToGateway(CMessage* request) {
    if (!request) {
        log_->eWrite(JwLog::kError, 1, 576, SlotName());
        return 2;
    }
    DumpSetMessage(*request, "authreq.txt", log_, SlotName());
    if (!bConnectToGateway(gateway_, log_, SlotName())) {
        log_->eWrite(JwLog::kError, 1, 577, SlotName());
        return 2;
    }
    std::vector<char> buffer(request->ulGetTotalCMessageLen());
    unsigned long length = 0;
    request->vWrite(buffer.data(), length);
    if (!gateway_.bWriteIPC(buffer.data(), length)) {
        log_->eWrite(JwLog::kError, 1, 578, SlotName());
        return 2;
    }
    log_->eWrite(JwLog::kInformation, 2, 585, SlotName(), std::to_string(length));
    return 0;
}

int CMerchantFsm::eReadFromGateway(std::unique_ptr<CMessage>& answer) {
    auto timeout = MsgInteger("JltReadFromPGwyTimeout");
    if (!timeout) {
        log_->eWrite(JwLog::kDebug, 1, 579, SlotName());
        timeout = 10;
    }
    unsigned char* raw = nullptr;
    unsigned long length = 0;
    const int result = gateway_.nReadIPC(&raw, &length, static_cast<int>(*timeout));
    std::unique_ptr<unsigned char[]> frame(raw);
    if (result == JwTalkingSocket::kReadTimeout) {
        log_->eWrite(JwLog::kError, 1, 581, SlotName());
        return 2;
    }
    if (result != JwTalkingSocket::kReadDone) {
        log_->eWrite(JwLog::kError, 1, 580, SlotName());
        return 2;
    }
    log_->eWrite(JwLog::kInformation, 2, 587, SlotName(), std::to_string(length));
    answer = std::make_unique<CMessage>(pstVersion1);
    try {
        answer->vRead(reinterpret_cast<const char*>(frame.get()), length);
    } catch (const CMessageError&) {
        return 2;
    }
    DumpSetMessage(*answer, "authres.txt", log_, SlotName());
    return 0;
}

int CMerchantFsm::nTrySendToGateway(CMessage* request, std::int32_t* tries_left, int sent,
                                    int not_sent, GatewaySendEvents events) {
    if (tries_left && *tries_left <= 0) return events.none_left;
    if (eSendToGateway(request) != 0) {
        log_->eWrite(JwLog::kError, 1, not_sent, SlotName());
        if (tries_left) --*tries_left;
        return events.not_sent;
    }
    log_->eWrite(JwLog::kInformation, 1, sent, SlotName());
    return events.sent;
}

bool CMerchantFsm::bReadGatewayAnswer(std::unique_ptr<CMessage>& answer, int read,
                                      int not_read) {
    if (eReadFromGateway(answer) != 0) {
        log_->eWrite(JwLog::kError, 1, not_read, SlotName());
        return false;
    }
    log_->eWrite(JwLog::kInformation, 1, read, SlotName());
    return true;
}

void CMerchantFsm::vFreeOutgoingMessage() {
    CalloutContext* callouts = Callouts();
    if (!callouts) return;
    delete[] callouts->outgoing;
    callouts->outgoing = nullptr;
    callouts->outgoing_length = 0;
}

bool CMerchantFsm::bDecodeWrapper(std::span<const std::uint8_t> message,
                                  setkit::WrapperHeader& header, int not_decoded, int severity) {
    setkit::Pool* pool = nullptr;
    const int created = setkit::CreatePool(pool);
    if (created != setkit::kOk) {
        log_->eWrite(JwLog::kError, 2, 530, SlotName(), std::to_string(created));
        return false;
    }
    int kind = 0;
    const int decoded = setkit::DecodeWrapper(pool, message, kind, header);
    setkit::DestroyPool(pool);
    if (decoded != setkit::kWrapperDecoded) {
        log_->eWrite(severity, 2, not_decoded, SlotName(), std::to_string(decoded));
        return false;
    }
    return true;
}

std::span<const std::uint8_t> CMerchantFsm::SetMessageOf(CMessage* message) {
    const SubMessage* sub = message ? message->pstGetSubMessage(1) : nullptr;
    if (!sub || !sub->pcData) return {};
    return {reinterpret_cast<const std::uint8_t*>(sub->pcData.get()), sub->ulDataLen};
}

int CMerchantFsm::nToolkitErrorAction(JwFsmB* fsm) {
    auto* self = static_cast<CMerchantFsm*>(fsm);
    self->log_->eWrite(JwLog::kError, 2, 530, self->SlotName(),
                       std::to_string(self->toolkit_result_));
    return kTakeNext;
}

std::int32_t ReadGatewaySendRetries(JwLog* log) {
    const auto retries = MsgInteger("GWay_Send_Retries");
    if (!retries || *retries < 0 || *retries > 0x7FFFFFFF) {
        log->eWrite(JwLog::kError, 1, 534, "GWay_Send_Retries");
        return 2;
    }
    return static_cast<std::int32_t>(*retries);
}

bool bConnectToGateway(JwTalkingSocket& gateway, JwLog* log, const char* slot_name) {
    const auto port = MsgInteger("PGwyPort");
    if (!port) {
        log->eWrite(JwLog::kError, 1, 583, slot_name);
        return false;
    }
    const auto host = registry::read_string(registry::Hive::LocalMachine, kMsgKey, "PGwyHost");
    if (!host) {
        log->eWrite(JwLog::kError, 1, 584, slot_name);
        return false;
    }
    if (!gateway.Open(host->substr(0, 255), static_cast<std::uint16_t>(*port))) {
        log->eWrite(JwLog::kError, 1, 582, slot_name);
        return false;
    }
    return true;
}

}  // namespace jlt
