#include "capture_run.h"

#include <cstdlib>
#include <new>

#include "batch_fsm.h"
#include "callouts.h"
#include "capture_fsm.h"
#include "db/merchant_db.h"
#include "db/recordsets.h"
#include "jw_log.h"
#include "keyed_lock.h"
#include "toolkit_error.h"

namespace jlt {

namespace {

constexpr int kDueForCapture = 3;

// A zeroed context of the slot, its outgoing copy freed.
void vFreshCallouts(CSocketThreadSlot& slot, CalloutContext& callouts) {
    delete[] callouts.outgoing;
    callouts = CalloutContext{};
    callouts.database = &slot.database;
    callouts.log = slot.log.get();
    callouts.slot_name = slot.name.c_str();
    slot.app_context.callout_context = &callouts;
}

// The open or close of a batch under its lock, so that a batch request for the same batch
// waits and then finds what this left.
bool bChangeBatch(CSocketThreadSlot& slot, setkit::Toolkit* toolkit, const std::string& merchant_id,
                  int currency, const std::string& brand_id, int batch_number, int batch_mode,
                  bool open) {
    const std::string number = std::to_string(batch_number);
    slot.log->eWrite(JwLog::kAuditSuccess, 5, open ? 738 : 739, merchant_id, brand_id,
                     std::to_string(currency), number, std::to_string(batch_mode));
    CKeyedLocks::Hold hold(BatchLocks(), BatchLockKey(merchant_id, brand_id, currency, number));
    const bool at_gateway = batch_mode == 2 || (batch_mode == 1 && !open);
    if (at_gateway)
        return bRunBatchAdmin(slot, toolkit, merchant_id, batch_number, currency, brand_id,
                              open ? setkit::kBatchOpen : setkit::kBatchClose);
    return bWriteLocalBatch(slot, merchant_id, batch_number, currency, brand_id, open ? 1 : 0);
}

}  // namespace

unsigned nCaptureThread(CSocketThreadSlot& slot, const WorkerSettings& settings) {
    if (win32::wait_for_one(slot.start_event, win32::kInfinite) != win32::kWaitObject0) return 1;
    const bool new_log = bMakeSlotLog(slot);
    slot.log->eWrite(JwLog::kDebug, 1, new_log ? 513 : 514, slot.name);
    if (!slot.database.IsOpen()) {
        try {
            slot.database.OpenEx(settings.connect, kOpenOptions);
        } catch (const gwodbc::CDBException& e) {
            slot.log->eWrite(JwLog::kError, 2, 523, e.m_strError, slot.name);
            return 1;
        } catch (const std::bad_alloc&) {
            slot.log->eWrite(JwLog::kError, 1, 524, slot.name);
            return 1;
        }
    }
    CalloutContext callouts;
    vFreshCallouts(slot, callouts);
    slot.app_context.hdbc = slot.database.m_hdbc;
    slot.app_context.callouts = &MerchantCallouts();
    slot.app_context.error_hook = vReportToolkitError;
    nRunCapture(slot, settings.toolkit, callouts);
    delete[] callouts.outgoing;
    slot.app_context.callout_context = nullptr;
    slot.log->eWrite(JwLog::kDebug, 1, 520, slot.name);
    return 0;
}

int nRunCapture(CSocketThreadSlot& slot, setkit::Toolkit* toolkit, CalloutContext& callouts) {
    JwLog& log = *slot.log;
    std::string merchant_id, brand_id, bin;
    int currency = 0, batch_number = -1, batch_mode = -1, sequence = 1;
    bool batch_open = false, capture_allowed = false;
    try {
        TransSetOrderJoinSet orders(&slot.database);
        orders.SelectByStatus(kDueForCapture);
        if (!orders.Open() || orders.IsEOF()) {
            log.eWrite(JwLog::kAuditFailure, 2, 543, slot.name, "Order_jlt");
            return 2;
        }
        const auto close_batch = [&] {
            if (!batch_open) return;
            bCloseBatch(slot, toolkit, merchant_id, currency, brand_id, batch_number, batch_mode);
            batch_open = false;
            sequence = 1;
        };
        for (; !orders.IsEOF(); orders.MoveNext()) {
            // Exact comparisons: "ABC" and "abc" are two groups.
            const bool same_group = orders.m_stMerchantID == merchant_id &&
                                    orders.m_szBrandID == brand_id &&
                                    orders.m_nCurrency == currency;
            if (!same_group) {
                close_batch();
                merchant_id = orders.m_stMerchantID;
                brand_id = orders.m_szBrandID;
                currency = orders.m_nCurrency;
                capture_allowed = false;
                if (bFindOrderAcquirerBin(slot, orders.m_abyLocalID_M, bin) &&
                    bGetBatchMode(slot, bin, batch_mode) &&
                    bNextBatchNumber(slot, merchant_id, brand_id, currency, batch_number) &&
                    bOpenBatch(slot, toolkit, merchant_id, currency, brand_id, batch_number,
                               batch_mode)) {
                    batch_open = true;
                    capture_allowed = true;
                }
            }
            if (!capture_allowed) continue;
            vCaptureOrder(slot, toolkit, orders.m_stOrderID, orders.m_abyLocalID_M,
                          orders.m_nAmount, std::to_string(batch_number), merchant_id, sequence);
            vFreshCallouts(slot, callouts);
            ++sequence;
        }
        close_batch();
        return 0;
    } catch (const gwodbc::CDBException& e) {
        log.eWrite(JwLog::kError, 2, 523, e.m_strError, slot.name);
    } catch (const std::bad_alloc&) {
        log.eWrite(JwLog::kError, 1, 541, slot.name);
    }
    return 2;
}

bool bFindOrderAcquirerBin(CSocketThreadSlot& slot, const gwodbc::CByteArray& lid_m,
                           std::string& bin) {
    try {
        CAcqMerJoin join(&slot.database);
        join.SelectByLidM(lid_m);
        if (!join.Open() || join.IsEOF()) {
            slot.log->eWrite(JwLog::kError, 1, 539, slot.name);
            return false;
        }
        bin = std::to_string(static_cast<long>(join.m_nAcquirerBin));
        slot.log->eWrite(JwLog::kInformation, 2, 540, slot.name, bin);
        return true;
    } catch (const gwodbc::CDBException& e) {
        slot.log->eWrite(JwLog::kError, 2, 523, e.m_strError, slot.name);
    } catch (const std::bad_alloc&) {
        slot.log->eWrite(JwLog::kError, 1, 541, slot.name);
    }
    return false;
}

bool bGetBatchMode(CSocketThreadSlot& slot, const std::string& bin, int& mode) {
    try {
        CAcquirerSet set(&slot.database);
        set.SelectById(std::atoi(bin.c_str()));
        if (!set.Open() || set.IsEOF()) {
            slot.log->eWrite(JwLog::kError, 1, 730, bin);
            return false;
        }
        slot.log->eWrite(JwLog::kDebug, 1, 729, bin);
        mode = set.m_nBatchAdminFunc;
        return true;
    } catch (const gwodbc::CDBException&) {
        slot.log->eWrite(JwLog::kError, 1, 731, bin);
    }
    return false;
}

bool bNextBatchNumber(CSocketThreadSlot& slot, const std::string& merchant_id,
                      const std::string& brand_id, int currency, int& number) {
    try {
        JLTBatchInfoSet set(&slot.database);
        set.SelectByGroup(merchant_id, currency, brand_id);
        int next = 1;
        if (!set.Open() || set.IsEOF()) {
            set.AddNew();
            set.m_stMerchantID = merchant_id;
            set.m_nCurrency = currency;
            set.m_szBrandID = brand_id;
        } else {
            set.Edit();
            next = set.m_nuJLTBatchId >= 999 ? 1 : set.m_nuJLTBatchId + 1;
        }
        set.m_nuJLTBatchId = next;
        if (!set.Update()) {
            slot.log->eWrite(JwLog::kError, 2, 727, slot.name, "jlt_batch_info");
            return false;
        }
        number = next;
        return true;
    } catch (const gwodbc::CDBException& e) {
        slot.log->eWrite(JwLog::kError, 2, 728, slot.name, e.m_strError);
    }
    return false;
}

bool bOpenBatch(CSocketThreadSlot& slot, setkit::Toolkit* toolkit, const std::string& merchant_id,
                int currency, const std::string& brand_id, int batch_number, int batch_mode) {
    return bChangeBatch(slot, toolkit, merchant_id, currency, brand_id, batch_number, batch_mode,
                        true);
}

bool bCloseBatch(CSocketThreadSlot& slot, setkit::Toolkit* toolkit, const std::string& merchant_id,
                 int currency, const std::string& brand_id, int batch_number, int batch_mode) {
    return bChangeBatch(slot, toolkit, merchant_id, currency, brand_id, batch_number, batch_mode,
                        false);
}

bool bWriteLocalBatch(CSocketThreadSlot& slot, const std::string& merchant_id, int batch_number,
                      int currency, const std::string& brand_id, int status) {
    JwLog& log = *slot.log;
    try {
        CJLTBatchSet set(&slot.database);
        set.SelectByKey(std::to_string(batch_number), merchant_id, currency, brand_id);
        const bool exists = set.Open() && !set.IsEOF();
        if (exists && status == 1) {
            log.eWrite(JwLog::kError, 1, 734, set.m_strFilter);
            return false;
        }
        if (exists) {
            set.Edit();
            set.m_nStatus = 0;
            if (!set.Update()) {
                log.eWrite(JwLog::kError, 1, 735, "JLT_Batch");
                return false;
            }
            return true;
        }
        if (status != 1) {
            log.eWrite(JwLog::kError, 1, 732, set.m_strFilter);
            return false;
        }
        set.AddNew();
        set.m_nuJLTBatchId = std::to_string(batch_number);
        set.m_stMerchantID = merchant_id;
        set.m_nCurrency = currency;
        set.m_szBrandID = brand_id;
        set.m_nQVNBatchNo = 0;
        set.m_nStatus = 1;
        vNowLocal(set.m_dtCreateDate);
        if (!set.Update()) {
            log.eWrite(JwLog::kError, 1, 733, "JLT_Batch");
            return false;
        }
        return true;
    } catch (const gwodbc::CDBException& e) {
        log.eWrite(JwLog::kError, 2, 736, slot.name, e.m_strError);
    }
    return false;
}

bool bRunBatchAdmin(CSocketThreadSlot& slot, setkit::Toolkit* toolkit,
                    const std::string& merchant_id, int batch_number, int currency,
                    const std::string& brand_id, int operation) {
    CMessage request(20, pstVersion1);
    const std::string number = std::to_string(batch_number),
                      currency_text = std::to_string(currency),
                      operation_text = std::to_string(operation);
    if (!request.bSetSubMessage(13, merchant_id.data(), merchant_id.size()) ||
        !request.bSetSubMessage(19, number.data(), number.size()) ||
        !request.bSetSubMessage(3, currency_text.data(), currency_text.size()) ||
        !request.bSetSubMessage(21, brand_id.data(), brand_id.size()) ||
        !request.bSetSubMessage(20, operation_text.data(), operation_text.size()))
        return false;
    CBatchAdminFsm fsm(&request, nullptr, slot.log.get(), &slot.database, &slot.app_context,
                       toolkit);
    fsm.vRun();
    return true;
}

void vCaptureOrder(CSocketThreadSlot& slot, setkit::Toolkit* toolkit, const std::string& order_id,
                   const gwodbc::CByteArray& lid_m, const std::string& amount,
                   const std::string& batch_number, const std::string& merchant_id,
                   int sequence_number) {
    slot.log->eWriteBinary(JwLog::kInformation, 4, 617, {lid_m.data(), lid_m.size()}, slot.name,
                           order_id, amount, std::to_string(sequence_number));
    CMessage request(50, pstVersion1);
    if (!request.bSetSubMessage(4, amount.data(), amount.size()) ||
        !request.bSetSubMessage(2, order_id.data(), order_id.size()) ||
        !request.bSetSubMessage(8, reinterpret_cast<const char*>(lid_m.data()), lid_m.size()) ||
        !request.bSetSubMessage(19, batch_number.data(), batch_number.size()))
        return;
    // A web capture of the same order may have been first: then it is no longer due.
    CKeyedLocks::Hold hold(LidMLocks(), std::string(lid_m.begin(), lid_m.end()));
    COrderJLTSet order(&slot.database);
    if (!bFindOrderForCapture(order, order_id, lid_m, *slot.log, slot.name)) return;
    CCapReqFsm fsm(&request, nullptr, slot.log.get(), &slot.database, &slot.app_context, toolkit);
    fsm.batch_ = {batch_number, merchant_id};
    fsm.sequence_number_ = sequence_number;
    fsm.vRun();
}

}  // namespace jlt
