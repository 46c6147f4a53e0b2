#include "control_fsm.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "db/recordsets.h"
#include "jw_log.h"

namespace jlt {

namespace {

enum : int {
    EV_GOOD = 1,
    EV_BAD = 2,
    EV_SEND_SUCCESS = 3,
    EV_SEND_FAIL = 4,
};

std::span<const std::uint8_t> Bytes(const CByteArray& bytes) { return {bytes.data(), bytes.size()}; }
std::span<const std::uint8_t> Bytes(const setkit::SetId& id) {
    return {id.data, std::min<std::size_t>(id.length, sizeof id.data)};
}

template <int kId>
int LogSlotError(JwFsmB* fsm) {
    auto* self = static_cast<CMerchantFsm*>(fsm);
    self->log_->eWrite(JwLog::kError, 1, kId, self->SlotName());
    return JwFsmB::kTakeNext;
}

// Sends the LID-M back in a reply of `type`.
int ReplyWithLidM(CMerchantFsm& fsm, unsigned type, const setkit::SetId& lid_m) {
    auto reply = std::make_unique<CMessage>(type, pstVersion1);
    const auto bytes = Bytes(lid_m);
    if (!reply->bSetSubMessage(8, reinterpret_cast<const char*>(bytes.data()), bytes.size()))
        return EV_SEND_FAIL;
    fsm.SetReply(std::move(reply));
    return fsm.eSendToCardholder() == 0 ? EV_SEND_SUCCESS : EV_SEND_FAIL;
}

int ReplyFailure(CMerchantFsm& fsm, int log_id) {
    fsm.UseErrorReply();
    const SubMessage* text = fsm.ErrorReply()->pstGetSubMessage(9);
    fsm.log_->eWrite(JwLog::kError, 2, log_id, fsm.SlotName(),
                     text && text->pcData ? text->pcData.get() : "");
    return fsm.eSendToCardholder() == 0 ? EV_SEND_SUCCESS : EV_SEND_FAIL;
}

int nProcessTransInitReq(JwFsmB* fsm) {
    auto* self = static_cast<CInitTransFsm*>(fsm);
    self->log_->eWrite(JwLog::kDebug, 1, 557, self->SlotName());
    const int abandoned =
        nAbandonEarlierOrders(*self->database_, self->order_id_, self->log_, self->SlotName());
    const int inserted = nInsertOrder(*self->database_, self->lid_m_, self->order_id_,
                                      self->merchant_id_, self->log_, self->SlotName());
    return abandoned == 0 && inserted == 0 ? EV_GOOD : EV_BAD;
}

int nReplyTransInit(JwFsmB* fsm) {
    auto* self = static_cast<CInitTransFsm*>(fsm);
    self->log_->eWrite(JwLog::kDebug, 1, 556, self->SlotName());
    return ReplyWithLidM(*self, 49, self->lid_m_);
}

int nReplyTransInitFailure(JwFsmB* fsm) {
    return ReplyFailure(*static_cast<CMerchantFsm*>(fsm), 555);
}

int nProcessOrderInfoReq(JwFsmB* fsm) {
    auto* self = static_cast<COrderInfoFsm*>(fsm);
    self->log_->eWrite(JwLog::kDebug, 1, 565, self->SlotName());
    return nUpdateOrderInfo(*self->database_, *self, self->log_, self->SlotName()) == 0 ? EV_GOOD
                                                                                       : EV_BAD;
}

int nReplyOrderInfo(JwFsmB* fsm) {
    auto* self = static_cast<COrderInfoFsm*>(fsm);
    self->log_->eWrite(JwLog::kDebug, 1, 566, self->SlotName());
    return ReplyWithLidM(*self, 41, self->lid_m_);
}

int nReplyOrderInfoFailure(JwFsmB* fsm) {
    return ReplyFailure(*static_cast<CMerchantFsm*>(fsm), 564);
}

constexpr JwFsmB::EventInfo kInitProcess[] = {
    {EV_GOOD, nullptr, 1, "EV_GOOD_CTLSETTRANSINITREQ"},
    {EV_BAD, LogSlotError<558>, 2, "EV_BAD_CTLSETTRANSINITREQ"},
    {JwFsmB::kEndOfTable, nullptr, 0, ""}};
constexpr JwFsmB::EventInfo kInitSuccess[] = {
    {EV_SEND_SUCCESS, nullptr, JwFsmB::kFinal, "EV_SEND_SUCCESS"},
    {EV_SEND_FAIL, LogSlotError<559>, JwFsmB::kFinal, "EV_SEND_FAIL"},
    {JwFsmB::kEndOfTable, nullptr, 0, ""}};
constexpr JwFsmB::EventInfo kReplyFailure[] = {
    {EV_SEND_SUCCESS, nullptr, JwFsmB::kFinal, "EV_SEND_SUCCESS"},
    {EV_SEND_FAIL, nullptr, JwFsmB::kFinal, "EV_SEND_FAIL"},
    {JwFsmB::kEndOfTable, nullptr, 0, ""}};
constexpr JwFsmB::StateInfo kInitTransTable[] = {
    {0, nullptr, nProcessTransInitReq, kInitProcess, "ST_PROCESS_CTLSETTRANSINITREQ"},
    {1, nullptr, nReplyTransInit, kInitSuccess, "ST_REPLY2CARD_CTLSETTRANSINITREQ_SUCCESS"},
    {2, nullptr, nReplyTransInitFailure, kReplyFailure, "ST_REPLY2CARD_CTLSETTRANSINITREQ_FAILURE"},
    {JwFsmB::kEndOfTable, nullptr, nullptr, nullptr, ""}};

constexpr JwFsmB::EventInfo kInfoProcess[] = {
    {EV_GOOD, nullptr, 1, "EV_GOOD_CTLSETORDERINFOREQ"},
    {EV_BAD, LogSlotError<567>, 2, "EV_BAD_CTLSETORDERINFOREQ"},
    {JwFsmB::kEndOfTable, nullptr, 0, ""}};
constexpr JwFsmB::EventInfo kInfoSuccess[] = {
    {EV_SEND_SUCCESS, nullptr, JwFsmB::kFinal, "EV_SEND_SUCCESS"},
    {EV_SEND_FAIL, LogSlotError<568>, JwFsmB::kFinal, "EV_SEND_FAIL"},
    {JwFsmB::kEndOfTable, nullptr, 0, ""}};
constexpr JwFsmB::StateInfo kOrderInfoTable[] = {
    {0, nullptr, nProcessOrderInfoReq, kInfoProcess, "ST_PROCESS_CTLSETORDERINFOREQ"},
    {1, nullptr, nReplyOrderInfo, kInfoSuccess, "ST_REPLY2CARD_CTLSETORDERINFOREQ_SUCCESS"},
    {2, nullptr, nReplyOrderInfoFailure, kReplyFailure, "ST_REPLY2CARD_CTLSETORDERINFOREQ_FAILURE"},
    {JwFsmB::kEndOfTable, nullptr, nullptr, nullptr, ""}};

COrderInfoFsm::Field Take(CMessage& request, unsigned number) {
    COrderInfoFsm::Field field;
    const SubMessage* sub = request.pstGetSubMessage(number);
    if (sub && sub->pcData && sub->ulDataLen) field = {sub->pcData.get(), sub->ulDataLen};
    return field;
}

}  // namespace

CInitTransFsm::CInitTransFsm(CMessage* request, JwTalkingSocket* cardholder, JwLog* log,
                             gwodbc::CDatabase* database, setkit::ToolkitAppContext* context,
                             setkit::Toolkit* toolkit)
    : CMerchantFsm(kInitTransTable, 0, request, cardholder, log, database, context, toolkit) {}

COrderInfoFsm::COrderInfoFsm(CMessage* request, JwTalkingSocket* cardholder, JwLog* log,
                             gwodbc::CDatabase* database, setkit::ToolkitAppContext* context,
                             setkit::Toolkit* toolkit)
    : CMerchantFsm(kOrderInfoTable, 0, request, cardholder, log, database, context, toolkit) {
    order_id_ = Take(*request, 2);
    currency_ = Take(*request, 3);
    amount_ = Take(*request, 4);
    exponent_ = Take(*request, 5);
    description_ = Take(*request, 6);
    terminal_id_ = Take(*request, 11);
    if (!terminal_id_.length) terminal_id_ = {"00000001", 8};
    language_ = Take(*request, 12);
    if (!language_.length) language_ = {"en ", 3};
    const Field lid = Take(*request, 8);
    lid_m_.length = static_cast<std::uint16_t>(std::min<unsigned long>(lid.length, 20));
    std::copy_n(lid.data, lid_m_.length, lid_m_.data);
}

int nAbandonEarlierOrders(gwodbc::CDatabase& database, const std::string& order_id, JwLog* log,
                          const char* slot_name) {
    COrderJLTSet set(&database);
    set.SelectByOrderId(order_id, {1, 3});
    try {
        if (!set.Open()) throw gwodbc::CDBException(-1, "not opened");
    } catch (const gwodbc::CDBException&) {
        log->eWrite(JwLog::kError, 1, 561, slot_name);
        return 2;
    }
    for (; !set.IsEOF(); set.MoveNext()) {
        if (!set.CanUpdate()) continue;
        const CByteArray lid = set.m_abyLocalID_M;
        try {
            log->eWriteBinary(JwLog::kError, 2, 644, Bytes(lid), set.m_stOrderID,
                              std::to_string(set.m_snJLTStatus));
            set.Edit();
            set.m_snJLTStatus = 6;
            if (set.Update()) log->eWrite(JwLog::kDebug, 1, 645, slot_name);
        } catch (const gwodbc::CDBException& e) {
            log->eWriteBinary(JwLog::kAuditFailure, 3, 694, Bytes(lid), slot_name, e.m_strError,
                              order_id);
        }
    }
    return 0;
}

int nInsertOrder(gwodbc::CDatabase& database, const setkit::SetId& lid_m,
                 const std::string& order_id, const std::string& merchant_id, JwLog* log,
                 const char* slot_name) {
    COrderJLTSet set(&database);
    set.SelectNone();
    try {
        if (!set.Open()) {
            log->eWrite(JwLog::kError, 1, 561, slot_name);
            return 2;
        }
        if (!set.CanAppend()) {
            log->eWrite(JwLog::kError, 1, 560, slot_name);
            return 2;
        }
        set.AddNew();
        set.m_stOrderID = order_id;
        set.m_stMerchantID = merchant_id;
        set.m_nCurrency = 840;
        set.m_nExponent = 0;
        set.m_snJLTStatus = 0;
        vSetByteArrayFromId(set.m_abyLocalID_M, lid_m);
        if (!set.Update()) return 2;
        log->eWrite(JwLog::kDebug, 1, 563, slot_name);
        return 0;
    } catch (const gwodbc::CDBException& e) {
        log->eWrite(JwLog::kError, 2, 562, slot_name, e.m_strError);
        return 2;
    }
}

int nUpdateOrderInfo(gwodbc::CDatabase& database, const COrderInfoFsm& info, JwLog* log,
                     const char* slot_name) {
    COrderJLTSet set(&database);
    CByteArray lid;
    vSetByteArrayFromId(lid, info.lid_m_);
    set.SelectByLidM(lid);
    try {
        if (!set.Open()) {
            log->eWrite(JwLog::kError, 1, 570, slot_name);
            return 2;
        }
        if (set.IsEOF()) {
            log->eWriteBinary(JwLog::kError, 1, 573, Bytes(lid), slot_name);
            return 2;
        }
        // Once a purchase has begun, the amount it authorized is the one a capture checks.
        if (!set.CanUpdate() || set.m_snJLTStatus != 0) {
            log->eWrite(JwLog::kError, 1, 569, slot_name);
            return 2;
        }
        set.Edit();
        set.m_stOrderID = info.order_id_.Text();
        set.m_nCurrency = std::atoi(info.currency_.Text().c_str());
        set.m_nAmount = info.amount_.Text();
        set.m_nExponent = -std::atoi(info.exponent_.Text().c_str());
        set.m_tOrderDesc = info.description_.Text();
        set.m_stTerminalID = info.terminal_id_.Text();
        set.m_stLang = info.language_.Text();
        if (!set.Update()) return 2;
        log->eWrite(JwLog::kDebug, 1, 572, slot_name);
        return 0;
    } catch (const gwodbc::CDBException& e) {
        log->eWrite(JwLog::kError, 2, 571, slot_name, e.m_strError);
        return 2;
    }
}

}  // namespace jlt
