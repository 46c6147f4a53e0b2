#pragma once
// A batch opened or closed at the gateway: the batch table checked, the merchant's SET identity
// found, the kit's BatchAdminReq sent to the gateway interface service (52), its BatchAdminRes
// processed and the batch's new state recorded; a type-21 reply carries the outcome.
#include <cstdint>
#include <memory>
#include <string>

#include "merchant_fsm.h"

namespace jlt {

class CJLTBatchSet;

class CBatchAdminFsm : public CMerchantFsm {
  public:
    // `cardholder` may be null (the capture run): the outcome is then only logged.
    CBatchAdminFsm(CMessage* request, JwTalkingSocket* cardholder, JwLog* log,
                   gwodbc::CDatabase* database, setkit::ToolkitAppContext* context,
                   setkit::Toolkit* toolkit);
    ~CBatchAdminFsm() override;

    char merchant_id_[37] = {};
    char set_merchant_id_[37] = {};
    char batch_number_[7] = {};
    char currency_[4] = {};
    char brand_id_[41] = {};
    char acquirer_bin_[7] = {};
    char operation_[2] = {};
    char terminal_id_[257] = {};
    std::int32_t agent_number_ = 0, chain_number_ = 0, store_number_ = 0;
    setkit::Pool* pool_ = nullptr;
    setkit::BatchAdminRequestData request_data_;
    std::unique_ptr<CMessage> gateway_request_;
    std::unique_ptr<CMessage> gateway_answer_;
    std::int32_t reply_status_ = 3;
};

// The batch lookups and records of the machine, each true when it may go on.
bool bCheckBatchNotOpen(CBatchAdminFsm& fsm);
bool bFindOpenBatch(CJLTBatchSet& set, CBatchAdminFsm& fsm);
bool bGetMerchantMapping(CBatchAdminFsm& fsm);
bool bGetMerchantSet(CBatchAdminFsm& fsm);
bool bGetAcquirerBin(CBatchAdminFsm& fsm);
bool bRecordBatchOpen(CBatchAdminFsm& fsm);
bool bRecordBatchClose(int status, CBatchAdminFsm& fsm);
// A copy of `length` bytes in the request's pool; false after logging 523.
bool bPoolCopy(CBatchAdminFsm& fsm, const char*& block, const char* bytes, std::size_t length);

}  // namespace jlt
