#include "worker.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <vector>

#include "batch_fsm.h"
#include "callouts.h"
#include "capture_fsm.h"
#include "control_fsm.h"
#include "db/recordsets.h"
#include "keyed_lock.h"
#include "merchant_fsm.h"
#include "net/event_select.h"
#include "pinit_fsm.h"
#include "preq_fsm.h"
#include "registry/registry.h"
#include "toolkit_error.h"
#include "win32/clock.h"

namespace jlt {

namespace {

std::string Text(CMessage& message, unsigned number) {
    const SubMessage* sub = message.pstGetSubMessage(number);
    return sub && sub->pcData ? std::string(sub->pcData.get(), sub->ulDataLen) : std::string();
}

bool WriteMessage(JwTalkingSocket& connection, const CMessage& message) {
    std::vector<char> buffer(message.ulGetTotalCMessageLen());
    unsigned long length = 0;
    message.vWrite(buffer.data(), length);
    return connection.bWriteIPC(buffer.data(), length);
}

// A failure before dispatch: the client sees the connection close a moment later.
unsigned EndEarly() {
    win32::clock::sleep_ms(500);
    return 1;
}

std::span<const std::uint8_t> Bytes(const setkit::SetId& id) {
    return {id.data, std::min<std::size_t>(id.length, sizeof id.data)};
}

}  // namespace

int nProcessCardholderMessage(setkit::Pool* pool, CMessage& message, JwTalkingSocket& connection,
                              CSocketThreadSlot& slot, gwodbc::CDatabase& database,
                              setkit::ToolkitAppContext& context, setkit::Toolkit* toolkit) {
    JwLog& log = *slot.log;
    int kind = 0;
    setkit::WrapperHeader header;
    const std::span<const std::uint8_t> bytes = CMerchantFsm::SetMessageOf(&message);
    if (setkit::DecodeWrapper(pool, bytes, kind, header) != setkit::kWrapperDecoded) {
        log.eWrite(JwLog::kError, 1, 649, slot.name);
        return 0;
    }
    if (header.lid_m.length)
        log.eWriteBinary(JwLog::kInformation, 1, 651, Bytes(header.lid_m), slot.name);
    if (header.xid.length)
        log.eWriteBinary(JwLog::kInformation, 1, 652, Bytes(header.xid), slot.name);
    log.eWriteBinary(JwLog::kInformation, 1, 653, Bytes(header.rrpid), slot.name);
    if (kind == setkit::kPInitReq) {
        log.eWrite(JwLog::kInformation, 1, 531, slot.name);
        CPInitReqFsm fsm(&message, &connection, &log, &database, &context, toolkit);
        fsm.vRun();
    } else if (kind == setkit::kPReq) {
        log.eWrite(JwLog::kInformation, 1, 532, slot.name);
        CPReqFsm fsm(&message, &connection, &log, &database, &context, toolkit);
        fsm.vRun();
    } else if (kind == setkit::kInqReq) {
        // The kit answers an inquiry with the purchase's signed completion; its refusals reach the
        // log through the error hook.
        log.eWrite(JwLog::kInformation, 1, 537, slot.name);
        auto* callouts = static_cast<CalloutContext*>(context.callout_context);
        setkit::ProcessStatus status;
        const int result = setkit::ProcessMessage(context, toolkit, bytes, status);
        std::unique_ptr<CMessage> reply = MakeTechnicalError();
        if (result == 0 && callouts && callouts->outgoing_length) {
            reply = std::make_unique<CMessage>(43, pstVersion1);
            reply->bSetSubMessage(1, reinterpret_cast<const char*>(callouts->outgoing),
                                  callouts->outgoing_length);
            reply->bSetSubMessage(7, "0", 1);
        }
        if (callouts) {
            delete[] callouts->outgoing;
            callouts->outgoing = nullptr;
            callouts->outgoing_length = 0;
        }
        WriteMessage(connection, *reply);
    } else {
        log.eWrite(JwLog::kInformation, 1, 537, slot.name);
    }
    return 1;
}

namespace {

// One batch machine at a time per batch: a second request for it waits, then finds what the
// first left.
int nProcessBatchAdmin(CMessage& message, JwTalkingSocket& connection, CSocketThreadSlot& slot,
                       setkit::Toolkit* toolkit) {
    CKeyedLocks::Hold hold(BatchLocks(),
                           BatchLockKey(Text(message, 13), Text(message, 21),
                                        std::atoi(Text(message, 3).c_str()), Text(message, 19)));
    CBatchAdminFsm fsm(&message, &connection, slot.log.get(), &slot.database, &slot.app_context,
                       toolkit);
    fsm.vRun();
    return 1;
}

int nProcessOrderInfo(CMessage& message, JwTalkingSocket& connection, CSocketThreadSlot& slot,
                      setkit::Toolkit* toolkit) {
    COrderInfoFsm fsm(&message, &connection, slot.log.get(), &slot.database, &slot.app_context,
                      toolkit);
    fsm.vRun();
    return 1;
}

int nProcessTransInit(CMessage& message, JwTalkingSocket& connection, CSocketThreadSlot& slot,
                      setkit::Toolkit* toolkit) {
    CInitTransFsm fsm(&message, &connection, slot.log.get(), &slot.database, &slot.app_context,
                      toolkit);
    fsm.order_id_ = Text(message, 2);
    fsm.merchant_id_ = Text(message, 13);
    // A LID-M ending in 0 would be cut short where it is handled as a text.
    for (;;) {
        if (setkit::NewIdentifier(slot.app_context, toolkit, fsm.lid_m_) != setkit::kOk) {
            slot.log->eWrite(JwLog::kError, 1, 691, slot.name);
            return 0;
        }
        if (fsm.lid_m_.data[19] != 0) break;
        slot.log->eWriteBinary(JwLog::kInformation, 1, 692, {fsm.lid_m_.data, 20}, slot.name);
    }
    fsm.vRun();
    return 1;
}

int Dispatch(setkit::Pool* pool, CMessage& message, JwTalkingSocket& connection,
             CSocketThreadSlot& slot, setkit::Toolkit* toolkit) {
    JwLog& log = *slot.log;
    switch (message.GetMessageA()) {
        case 2:
        case 42:
            return nProcessCardholderMessage(pool, message, connection, slot, slot.database,
                                             slot.app_context, toolkit);
        case 10:
        case 50:
            log.eWrite(JwLog::kInformation, 1, 662, slot.name);
            return nProcessCaptureRequest(message, connection, slot, toolkit);
        case 20:
            log.eWrite(JwLog::kInformation, 1, 699, slot.name);
            return nProcessBatchAdmin(message, connection, slot, toolkit);
        case 40:
            log.eWrite(JwLog::kInformation, 1, 536, slot.name);
            return nProcessOrderInfo(message, connection, slot, toolkit);
        case 48:
            log.eWrite(JwLog::kInformation, 1, 535, slot.name);
            return nProcessTransInit(message, connection, slot, toolkit);
        default:
            log.eWrite(JwLog::kInformation, 1, 533, slot.name);
            return 0;
    }
}

// Gives the peer the chance to close first, so that the reply is read before the close.
void WaitForPeerClose(JwTalkingSocket& connection, const WorkerSettings& settings) {
    win32::Event closed(false, false);
    if (!net::EventSelect(connection.sGetSockID(), closed, net::kFdClose)) return;
    std::vector<win32::Waitable*> objects{&closed};
    if (settings.stop) objects.push_back(settings.stop);
    win32::wait_for_any(objects, static_cast<std::int64_t>(settings.exit_timeout_seconds) * 1000);
    net::EventSelect(connection.sGetSockID(), closed, 0);
}

}  // namespace

bool bMakeSlotLog(CSocketThreadSlot& slot) {
    if (slot.log) return false;
    slot.log = std::make_unique<JwLog>("jlt", static_cast<int>(::gettid()), nullptr, 0, 0,
                                       JwLog::kEventLog);
    if (!slot.log->bSetRegLogGroup(kServiceKey)) slot.log->eSetLogGroup(JwLog::kGroupDebug);
    return true;
}

void vSendTechnicalError(JwTalkingSocket& connection) {
    WriteMessage(connection, *MakeTechnicalError());
}

bool bIsBatchOpen(CSocketThreadSlot& slot, const std::string& merchant_id, int currency,
                  const std::string& batch_number) {
    CJLTBatchSet set(&slot.database);
    set.m_nuJLTBatchIdParam = batch_number;
    set.m_stMerchantIDParam = merchant_id;
    set.m_nCurrencyParam = currency;
    set.m_strFilter = "nuJLTBatchId = ? AND stMerchantID = ? AND nCurrency = ? AND nStatus = 1";
    set.m_params = {&set.m_nuJLTBatchIdParam, &set.m_stMerchantIDParam, &set.m_nCurrencyParam};
    slot.log->eWrite(JwLog::kInformation, 2, 724, "JLT_Batch", set.m_strFilter);
    try {
        if (!set.Open() || set.IsEOF()) {
            slot.log->eWrite(JwLog::kError, 3, 723, set.m_strFilter, "JLT_Batch", slot.name);
            return false;
        }
    } catch (const gwodbc::CDBException& e) {
        slot.log->eWrite(JwLog::kError, 3, 725, e.m_strError, "JLT_Batch", slot.name);
        return false;
    }
    return true;
}

bool bFindOrderForCapture(COrderJLTSet& order, const std::string& order_id,
                          const gwodbc::CByteArray& lid_m, JwLog& log,
                          const std::string& slot_name) {
    try {
        order.SelectByOrderId(order_id, {1, 3});
        if (!lid_m.empty()) {
            order.m_stLidMParam = lid_m;
            order.m_strFilter += " AND abyLocalID_M = ?";
            order.m_params.push_back(&order.m_stLidMParam);
        }
        log.eWrite(JwLog::kDebug, 2, 666, "Order_jlt", order.m_strFilter);
        if (order.Open() && !order.IsEOF()) return true;
        if (!lid_m.empty())
            log.eWriteBinary(JwLog::kError, 3, 664, {lid_m.data(), lid_m.size()},
                             order.m_strFilter, "Order_jlt", slot_name);
        else
            log.eWrite(JwLog::kError, 3, 663, order.m_strFilter, "Order_jlt", slot_name);
    } catch (const gwodbc::CDBException& e) {
        log.eWrite(JwLog::kError, 2, 523, e.m_strError, slot_name);
    }
    return false;
}

int nProcessCaptureRequest(CMessage& message, JwTalkingSocket& connection,
                           CSocketThreadSlot& slot, setkit::Toolkit* toolkit) {
    JwLog& log = *slot.log;
    try {
        const std::string order_id = Text(message, 2);
        std::string amount = Text(message, 4);
        const std::string lid_text = Text(message, 8);
        CByteArray lid_m(lid_text.begin(), lid_text.end());
        COrderJLTSet order(&slot.database);
        // Without a LID-M the order's own is looked up first, to know which lock to wait for.
        std::string key = lid_text;
        if (lid_m.empty()) {
            if (!bFindOrderForCapture(order, order_id, lid_m, log, slot.name)) {
                vSendTechnicalError(connection);
                return 0;
            }
            key.assign(order.m_abyLocalID_M.begin(), order.m_abyLocalID_M.end());
        }
        // One capture machine per order at a time; the second looks once the first is done,
        // and a captured order is no longer found.
        CKeyedLocks::Hold hold(LidMLocks(), key);
        if (!bFindOrderForCapture(order, order_id, lid_m, log, slot.name)) {
            vSendTechnicalError(connection);
            return 0;
        }
        if (lid_m.empty())
            message.bSetSubMessage(8, reinterpret_cast<const char*>(order.m_abyLocalID_M.data()),
                                   order.m_abyLocalID_M.size());
        if (std::atoll(amount.c_str()) == 0) {
            amount = order.m_nAmount;
            message.bSetSubMessage(4, amount.data(), amount.size());
        }
        const std::string batch = Text(message, 19).substr(0, 10);
        if (bIsBatchOpen(slot, order.m_stMerchantID, order.m_nCurrency, batch)) {
            CCapReqFsm fsm(&message, &connection, &log, &slot.database, &slot.app_context,
                           toolkit);
            fsm.batch_ = {batch, order.m_stMerchantID};
            fsm.vRun();
            return 1;
        }
        CMessage reply(51, pstVersion1);
        reply.bSetSubMessage(23, "3", 1);
        reply.bSetSubMessage(4, amount.data(), amount.size());
        reply.bSetSubMessage(19, batch.data(), batch.size());
        WriteMessage(connection, reply);
        return 0;
    } catch (const gwodbc::CDBException& e) {
        log.eWrite(JwLog::kError, 2, 523, e.m_strError, slot.name);
    } catch (const std::bad_alloc&) {
        log.eWrite(JwLog::kError, 1, 541, slot.name);
    }
    vSendTechnicalError(connection);
    return 0;
}

unsigned nSocketThread(CSocketThreadSlot& slot, const WorkerSettings& settings) {
    CMessage message(pstVersion1);
    if (win32::wait_for_one(slot.start_event, win32::kInfinite) != win32::kWaitObject0) return 1;
    const bool new_log = bMakeSlotLog(slot);
    slot.log->eWrite(JwLog::kDebug, 1, new_log ? 513 : 514, slot.name);
    JwLog& log = *slot.log;
    JwTalkingSocket connection(slot.socket, nullptr);
    slot.socket = -1;  // the connection owns it now

    unsigned char* raw = nullptr;
    unsigned long length = 0;
    const int read = connection.nReadIPC(&raw, &length, settings.read_timeout_seconds);
    std::unique_ptr<unsigned char[]> frame(raw);
    if (read == JwTalkingSocket::kReadError) {
        log.eWrite(JwLog::kError, 1, 521, slot.name);
        return EndEarly();
    }
    if (read == JwTalkingSocket::kReadTimeout) {
        log.eWrite(JwLog::kError, 1, 522, slot.name);
        return EndEarly();
    }
    if (!bKeepDBConnectionAlive(slot.database, settings.connect)) {
        log.eWrite(JwLog::kError, 2, 523, "", slot.name);
        return EndEarly();
    }
    CalloutContext callouts;
    callouts.database = &slot.database;
    callouts.log = &log;
    callouts.slot_name = slot.name.c_str();
    slot.app_context.hdbc = slot.database.m_hdbc;
    slot.app_context.callout_context = &callouts;
    slot.app_context.callouts = &MerchantCallouts();
    slot.app_context.error_hook = vReportToolkitError;
    try {
        message.vRead(reinterpret_cast<const char*>(frame.get()), length);
    } catch (const CMessageError& e) {
        log.eWrite(JwLog::kError, 2, 693, e.what(), slot.name);
        slot.app_context.callout_context = nullptr;
        return EndEarly();
    }
    frame.reset();
    setkit::Pool* pool = nullptr;
    if (setkit::CreatePool(pool) != setkit::kOk) {
        log.eWrite(JwLog::kError, 1, 526, slot.name);
        slot.app_context.callout_context = nullptr;
        return EndEarly();
    }
    const int result = Dispatch(pool, message, connection, slot, settings.toolkit);
    log.eWrite(JwLog::kDebug, 1, 520, slot.name);
    setkit::DestroyPool(pool);
    delete[] callouts.outgoing;
    slot.app_context.callout_context = nullptr;
    WaitForPeerClose(connection, settings);
    return static_cast<unsigned>(result);
}

}  // namespace jlt
