#include "batch_fsm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "db/merchant_db.h"
#include "db/recordsets.h"
#include "jw_log.h"

namespace jlt {

namespace {

enum : int {
    ST_START_BATCH = 1,
    ST_SEND_BATCH_REQ = 2,
    ST_WAIT_BATCH_RES = 3,
    ST_PROCESS_BATCH_RES = 5,
    ST_SEND_REPLY_MSG = 6,
};
enum : int {
    EV_BATCH_OPEN = 1,
    EV_BATCH_CLOSE = 2,
    EV_BATCH_PURGE = 3,
    EV_BATCH_STATUS_REQ = 4,
    EV_BATCH_DETAIL_REQ = 5,
    EV_BATCH_STATUS_TRANSMIT = 6,
    EV_BATCH_DETAIL_TRANSMIT = 7,
    EV_BATCH_UNKNOWN_OPERATION = 8,
    EV_SEND_SUCCESS = 9,
    EV_SEND_FAIL = 10,
    EV_GET_RESPONSE = 11,
    EV_T1 = 12,
    EV_GOOD_BATCH_RES = 13,
    EV_BAD_BATCH_RES = 14,
    EV_EXIT = 15,
};

constexpr const char* kBatchTable = "JLT_Batch";
constexpr const char* kMapTable = "Jlt_Merchant_Map";
constexpr const char* kMerchantSetTable = "jlt_merchant_set";

CBatchAdminFsm& Self(JwFsmB* machine) { return *static_cast<CBatchAdminFsm*>(machine); }

// The sub-message's text, cut to the field (which keeps its final NUL).
template <std::size_t N>
void CopySub(CMessage* message, unsigned number, char (&field)[N]) {
    const SubMessage* sub = message ? message->pstGetSubMessage(number) : nullptr;
    if (!sub || !sub->pcData) return;
    const std::size_t length = std::min<std::size_t>(sub->ulDataLen, N - 1);
    std::memcpy(field, sub->pcData.get(), length);
    field[length] = '\0';
}

int Currency(const CBatchAdminFsm& fsm) { return std::atoi(fsm.currency_); }

void SelectBatch(CJLTBatchSet& set, const CBatchAdminFsm& fsm) {
    set.SelectByKey(fsm.batch_number_, fsm.merchant_id_, Currency(fsm), fsm.brand_id_);
}

// The body's result; a database failure logs 703 and fails with reply status 3.
template <typename Body>
bool bGuarded(CBatchAdminFsm& fsm, Body body) {
    try {
        return body();
    } catch (const gwodbc::CDBException& e) {
        fsm.log_->eWrite(JwLog::kError, 2, 703, fsm.SlotName(), e.m_strError);
        fsm.reply_status_ = 3;
        return false;
    }
}

// A batch row in status 1 or 0 is open or closed already: false after logging why.
bool bBatchRowAllowsOpen(const CJLTBatchSet& set, CBatchAdminFsm& fsm) {
    if (set.m_nStatus == 1) {
        fsm.log_->eWrite(JwLog::kInformation, 2, 706, kBatchTable, set.m_strFilter);
        fsm.reply_status_ = 4;
        return false;
    }
    if (set.m_nStatus == 0) {
        fsm.log_->eWrite(JwLog::kError, 2, 707, kBatchTable, set.m_strFilter);
        fsm.reply_status_ = 5;
        return false;
    }
    return true;
}

int nStartBatch(JwFsmB* machine) {
    const CBatchAdminFsm& fsm = Self(machine);
    char* end = nullptr;
    const long operation = std::strtol(fsm.operation_, &end, 10);
    if (end == fsm.operation_ || *end != '\0' || operation < 1 || operation > 7)
        return EV_BATCH_UNKNOWN_OPERATION;
    return static_cast<int>(operation);
}

// Steps shared by open and close: the SET merchant, its identification and BIN, the brand, then
// the kit's request and the gateway request around it. kTakeNext, or ST_SEND_REPLY_MSG.
int nBuildBatchRequest(CBatchAdminFsm& fsm) {
    setkit::BatchAdminRequestData& data = fsm.request_data_;
    if (!bGetMerchantMapping(fsm) || !bGetMerchantSet(fsm)) return ST_SEND_REPLY_MSG;
    data.merchant_id = {1, static_cast<std::int32_t>(std::strlen(fsm.set_merchant_id_)), nullptr};
    data.terminal_id = {1, static_cast<std::int32_t>(std::strlen(fsm.terminal_id_)), nullptr};
    if (!bPoolCopy(fsm, data.merchant_id.text, fsm.set_merchant_id_,
                   static_cast<std::size_t>(data.merchant_id.length)) ||
        !bPoolCopy(fsm, data.terminal_id.text, fsm.terminal_id_,
                   static_cast<std::size_t>(data.terminal_id.length)))
        return ST_SEND_REPLY_MSG;
    if (!bGetAcquirerBin(fsm)) return ST_SEND_REPLY_MSG;
    data.acquirer_bin = {1, static_cast<std::int32_t>(std::strlen(fsm.acquirer_bin_)),
                         fsm.acquirer_bin_};
    data.brand_id = {1, static_cast<std::int32_t>(std::strlen(fsm.brand_id_)), nullptr};
    if (!bPoolCopy(fsm, data.brand_id.text, fsm.brand_id_,
                   static_cast<std::size_t>(data.brand_id.length)))
        return ST_SEND_REPLY_MSG;
    fsm.toolkit_result_ = setkit::BatchAdminRequest(*fsm.context_, fsm.toolkit_, data);
    if (fsm.toolkit_result_ != 0) {
        fsm.vFreeOutgoingMessage();
        return ST_SEND_REPLY_MSG;
    }
    const CalloutContext* callouts = fsm.Callouts();
    auto request = std::make_unique<CMessage>(52, pstVersion1);
    const bool built =
        callouts && callouts->outgoing_length &&
        request->bSetSubMessage(1, reinterpret_cast<const char*>(callouts->outgoing),
                                callouts->outgoing_length) &&
        request->bSetSubMessage(10, fsm.acquirer_bin_, std::strlen(fsm.acquirer_bin_));
    fsm.vFreeOutgoingMessage();
    if (!built) return ST_SEND_REPLY_MSG;
    fsm.gateway_request_ = std::move(request);
    return JwFsmB::kTakeNext;
}

int nBatchOpenAction(JwFsmB* machine) {
    CBatchAdminFsm& fsm = Self(machine);
    if (!bCheckBatchNotOpen(fsm)) return ST_SEND_REPLY_MSG;
    fsm.request_data_.operation = setkit::kBatchOpen;
    fsm.request_data_.batch_id = std::atoi(fsm.batch_number_);
    return nBuildBatchRequest(fsm);
}

int nBatchCloseAction(JwFsmB* machine) {
    CBatchAdminFsm& fsm = Self(machine);
    CJLTBatchSet set(fsm.database_);
    if (!bFindOpenBatch(set, fsm)) return ST_SEND_REPLY_MSG;
    if (set.m_nStatus == 0) {
        fsm.reply_status_ = 5;
        return ST_SEND_REPLY_MSG;
    }
    fsm.request_data_.operation = setkit::kBatchClose;
    fsm.request_data_.batch_id = std::atoi(fsm.batch_number_);
    return nBuildBatchRequest(fsm);
}

int nUnknownBatchOperation(JwFsmB* machine) {
    CBatchAdminFsm& fsm = Self(machine);
    fsm.log_->eWrite(JwLog::kError, 1, 701, fsm.operation_);
    fsm.reply_status_ = 6;
    return JwFsmB::kTakeNext;
}

int nSendBatchReq(JwFsmB* machine) {
    CBatchAdminFsm& fsm = Self(machine);
    const int event = fsm.nTrySendToGateway(fsm.gateway_request_.get(), nullptr, 710, 709,
                                            {EV_SEND_SUCCESS, EV_SEND_FAIL, EV_SEND_FAIL});
    if (event == EV_SEND_FAIL) fsm.reply_status_ = 3;
    return event;
}

int nWaitBatchRes(JwFsmB* machine) {
    CBatchAdminFsm& fsm = Self(machine);
    if (fsm.bReadGatewayAnswer(fsm.gateway_answer_, 712, 711)) return EV_GET_RESPONSE;
    fsm.reply_status_ = 3;
    return EV_T1;
}

int nProcessBatchRes(JwFsmB* machine) {
    CBatchAdminFsm& fsm = Self(machine);
    CalloutContext* callouts = fsm.Callouts();
    fsm.log_->eWrite(JwLog::kInformation, 1, 713, fsm.SlotName());
    if (!callouts) return EV_BAD_BATCH_RES;
    callouts->result_flag = 0;
    setkit::ProcessStatus status;
    fsm.toolkit_result_ = setkit::ProcessMessage(
        *fsm.context_, fsm.toolkit_, CMerchantFsm::SetMessageOf(fsm.gateway_answer_.get()), status);
    int event = EV_GOOD_BATCH_RES;
    if (fsm.toolkit_result_ != 0 || callouts->result_flag != 1) {
        fsm.log_->eWrite(JwLog::kError, 1, 714, fsm.SlotName());
        fsm.reply_status_ = 2;
        event = EV_BAD_BATCH_RES;
    } else {
        fsm.reply_status_ = 0;
        const bool recorded = fsm.request_data_.operation == setkit::kBatchOpen
                                  ? bRecordBatchOpen(fsm)
                                  : bRecordBatchClose(0, fsm);
        if (!recorded) event = EV_BAD_BATCH_RES;
    }
    fsm.vFreeOutgoingMessage();
    return event;
}

int nSendBatchReply(JwFsmB* machine) {
    CBatchAdminFsm& fsm = Self(machine);
    const std::string status = std::to_string(fsm.reply_status_);
    if (!fsm.cardholder_) {
        fsm.log_->eWrite(JwLog::kInformation, 1, 737, fsm.SlotName());
        return EV_EXIT;
    }
    auto reply = std::make_unique<CMessage>(21, pstVersion1);
    if (reply->bSetSubMessage(22, status.data(), status.size()))
        fsm.log_->eWrite(JwLog::kInformation, 2, 715, fsm.SlotName(), status);
    fsm.SetReply(std::move(reply));
    if (fsm.eSendToCardholder() == 0)
        fsm.log_->eWrite(JwLog::kInformation, 1, 717, fsm.SlotName());
    else
        fsm.log_->eWrite(JwLog::kError, 1, 716, fsm.SlotName());
    return EV_EXIT;
}

using E = JwFsmB::EventInfo;
constexpr E kEnd{JwFsmB::kEndOfTable, nullptr, 0, nullptr};
// Purge, status and detail operations have no processing: they are answered as unknown.
constexpr E kStart[] = {
    {EV_BATCH_OPEN, nBatchOpenAction, ST_SEND_BATCH_REQ, "EV_BATCH_OPEN"},
    {EV_BATCH_CLOSE, nBatchCloseAction, ST_SEND_BATCH_REQ, "EV_BATCH_CLOSE"},
    {EV_BATCH_PURGE, nUnknownBatchOperation, ST_SEND_REPLY_MSG, "EV_BATCH_PURGE"},
    {EV_BATCH_STATUS_REQ, nUnknownBatchOperation, ST_SEND_REPLY_MSG, "EV_BATCH_STATUS_REQ"},
    {EV_BATCH_DETAIL_REQ, nUnknownBatchOperation, ST_SEND_REPLY_MSG, "EV_BATCH_DETAIL_REQ"},
    {EV_BATCH_STATUS_TRANSMIT, nUnknownBatchOperation, ST_SEND_REPLY_MSG,
     "EV_BATCH_STATUS_TRANSMIT"},
    {EV_BATCH_DETAIL_TRANSMIT, nUnknownBatchOperation, ST_SEND_REPLY_MSG,
     "EV_BATCH_DETAIL_TRANSMIT"},
    {EV_BATCH_UNKNOWN_OPERATION, nUnknownBatchOperation, ST_SEND_REPLY_MSG,
     "EV_BATCH_UNKNOWN_OPERATION"},
    kEnd};
constexpr E kSend[] = {{EV_SEND_SUCCESS, nullptr, ST_WAIT_BATCH_RES, "EV_SEND_SUCCESS"},
                       {EV_SEND_FAIL, nullptr, ST_SEND_REPLY_MSG, "EV_SEND_FAIL"},
                       {EV_T1, nullptr, ST_SEND_REPLY_MSG, "EV_T1"},
                       kEnd};
constexpr E kWait[] = {{EV_GET_RESPONSE, nullptr, ST_PROCESS_BATCH_RES, "EV_GET_RESPONSE"},
                       {EV_T1, nullptr, ST_SEND_REPLY_MSG, "EV_T1"},
                       kEnd};
constexpr E kProcess[] = {{EV_BAD_BATCH_RES, nullptr, ST_SEND_REPLY_MSG, "EV_BAD_BATCH_RES"},
                          {EV_GOOD_BATCH_RES, nullptr, ST_SEND_REPLY_MSG, "EV_GOOD_BATCH_RES"},
                          kEnd};
constexpr E kReply[] = {{EV_EXIT, nullptr, JwFsmB::kFinal, "EV_EXIT"}, kEnd};
constexpr JwFsmB::StateInfo kTable[] = {
    {ST_START_BATCH, nullptr, nStartBatch, kStart, "ST_START_BATCH"},
    {ST_SEND_BATCH_REQ, nullptr, nSendBatchReq, kSend, "ST_SEND_BATCH_REQ"},
    {ST_WAIT_BATCH_RES, nullptr, nWaitBatchRes, kWait, "ST_WAIT_BATCH_RES"},
    {ST_PROCESS_BATCH_RES, nullptr, nProcessBatchRes, kProcess, "ST_PROCESS_BATCH_RES"},
    {ST_SEND_REPLY_MSG, nullptr, nSendBatchReply, kReply, "ST_SEND_REPLY_MSG"},
    {JwFsmB::kEndOfTable, nullptr, nullptr, nullptr, nullptr}};

}  // namespace

bool bCheckBatchNotOpen(CBatchAdminFsm& fsm) {
    return bGuarded(fsm, [&] {
        CJLTBatchSet set(fsm.database_);
        SelectBatch(set, fsm);
        return !set.Open() || set.IsEOF() || bBatchRowAllowsOpen(set, fsm);
    });
}

bool bFindOpenBatch(CJLTBatchSet& set, CBatchAdminFsm& fsm) {
    return bGuarded(fsm, [&] {
        SelectBatch(set, fsm);
        if (!set.Open() || set.IsEOF()) {
            fsm.log_->eWrite(JwLog::kError, 3, 702, set.m_strFilter, kBatchTable, fsm.SlotName());
            fsm.reply_status_ = 7;
            return false;
        }
        if (set.GetRecordCount() > 1) {
            fsm.log_->eWrite(JwLog::kError, 3, 708, set.m_strFilter, kBatchTable, fsm.SlotName());
            fsm.reply_status_ = 3;
            return false;
        }
        return true;
    });
}

bool bGetMerchantMapping(CBatchAdminFsm& fsm) {
    return bGuarded(fsm, [&] {
        CMerchantMapSet set(fsm.database_);
        set.SelectByMerchantAndBrand(fsm.merchant_id_, fsm.brand_id_);
        const bool none = !set.Open() || set.IsEOF();
        if (none || set.GetRecordCount() > 1) {
            fsm.log_->eWrite(JwLog::kError, 3, none ? 702 : 708, set.m_strFilter, kMapTable,
                             fsm.SlotName());
            fsm.reply_status_ = 3;
            return false;
        }
        std::snprintf(fsm.set_merchant_id_, sizeof fsm.set_merchant_id_, "%s",
                      set.m_stSETMerchantId.c_str());
        return true;
    });
}

bool bGetMerchantSet(CBatchAdminFsm& fsm) {
    try {
        CMerJLTSet set(fsm.database_);
        set.SelectBySETMerchantId(fsm.set_merchant_id_);
        if (!set.Open() || set.GetRecordCount() != 1) {
            fsm.log_->eWrite(JwLog::kError, 2, 546, fsm.SlotName(), kMerchantSetTable,
                             std::to_string(set.GetRecordCount()));
            return false;
        }
        fsm.agent_number_ = set.m_nAgentNum;
        fsm.chain_number_ = set.m_nChainNum;
        fsm.store_number_ = set.m_nStoreNum;
        std::snprintf(fsm.terminal_id_, sizeof fsm.terminal_id_, "%s", set.m_stTerminalID.c_str());
        return true;
    } catch (const gwodbc::CDBException& e) {
        fsm.log_->eWrite(JwLog::kError, 2, 523, e.m_strError, fsm.SlotName());
    } catch (const std::bad_alloc&) {
        fsm.log_->eWrite(JwLog::kError, 1, 541, fsm.SlotName());
    }
    return false;
}

bool bGetAcquirerBin(CBatchAdminFsm& fsm) {
    return bGuarded(fsm, [&] {
        CMerJLTSet set(fsm.database_);
        set.SelectBySETAndWebMerchant(fsm.set_merchant_id_, fsm.merchant_id_);
        const bool none = !set.Open() || set.IsEOF();
        if (none || set.GetRecordCount() > 1) {
            fsm.log_->eWrite(JwLog::kError, 3, none ? 702 : 708, set.m_strFilter, kMerchantSetTable,
                             fsm.SlotName());
            fsm.reply_status_ = 3;
            return false;
        }
        std::snprintf(fsm.acquirer_bin_, sizeof fsm.acquirer_bin_, "%d",
                      static_cast<int>(set.m_nAcquirerBin));
        return true;
    });
}

bool bRecordBatchOpen(CBatchAdminFsm& fsm) {
    return bGuarded(fsm, [&] {
        CJLTBatchSet set(fsm.database_);
        SelectBatch(set, fsm);
        if (set.Open() && !set.IsEOF()) return bBatchRowAllowsOpen(set, fsm);
        set.AddNew();
        set.m_nuJLTBatchId = fsm.batch_number_;
        set.m_stMerchantID = fsm.merchant_id_;
        set.m_nCurrency = Currency(fsm);
        set.m_szBrandID = fsm.brand_id_;
        set.m_nQVNBatchNo = 0;
        set.m_nStatus = 1;
        vNowLocal(set.m_dtCreateDate);
        if (!set.Update()) {
            fsm.log_->eWrite(JwLog::kError, 2, 705, fsm.SlotName(), kBatchTable);
            fsm.reply_status_ = 3;
            return false;
        }
        return true;
    });
}

bool bRecordBatchClose(int status, CBatchAdminFsm& fsm) {
    return bGuarded(fsm, [&] {
        CJLTBatchSet set(fsm.database_);
        SelectBatch(set, fsm);
        if (!set.Open() || set.IsEOF()) {
            fsm.log_->eWrite(JwLog::kError, 3, 702, set.m_strFilter, kBatchTable, fsm.SlotName());
            fsm.reply_status_ = 3;
            return false;
        }
        set.Edit();
        set.m_nStatus = status;
        if (!set.Update()) {
            fsm.log_->eWrite(JwLog::kError, 1, 704, fsm.SlotName());
            fsm.reply_status_ = 3;
            return false;
        }
        return true;
    });
}

bool bPoolCopy(CBatchAdminFsm& fsm, const char*& block, const char* bytes, std::size_t length) {
    void* memory = nullptr;
    if (!fsm.pool_ || setkit::PoolAlloc(fsm.pool_, length + 1, memory) != setkit::kOk || !memory) {
        fsm.log_->eWrite(JwLog::kError, 2, 523, "", fsm.SlotName());
        return false;
    }
    std::memcpy(memory, bytes, length);
    static_cast<char*>(memory)[length] = '\0';
    block = static_cast<const char*>(memory);
    return true;
}

CBatchAdminFsm::CBatchAdminFsm(CMessage* request, JwTalkingSocket* cardholder, JwLog* log,
                               gwodbc::CDatabase* database, setkit::ToolkitAppContext* context,
                               setkit::Toolkit* toolkit)
    : CMerchantFsm(kTable, ST_START_BATCH, request, cardholder, log, database, context, toolkit) {
    CopySub(request, 13, merchant_id_);
    CopySub(request, 19, batch_number_);
    CopySub(request, 3, currency_);
    CopySub(request, 21, brand_id_);
    CopySub(request, 20, operation_);
    if (const int created = setkit::CreatePool(pool_); created != setkit::kOk) {
        pool_ = nullptr;
        log_->eWrite(JwLog::kError, 2, 530, SlotName(), std::to_string(created));
    }
    log_->eWrite(JwLog::kInformation, 5, 700, merchant_id_, batch_number_, currency_, brand_id_,
                 operation_);
}

CBatchAdminFsm::~CBatchAdminFsm() {
    if (pool_) setkit::DestroyPool(pool_);
}

}  // namespace jlt
