#pragma once
// The purchase: a PReq seen once (by its RRPID), processed by the kit into an AuthReq, sent to
// the gateway interface service (52) with retries, its AuthRes (53) processed into the PRes,
// which goes back with the authorization's outcome in a type-3 reply. Every failure ends with
// the error reply.
#include <cstdint>
#include <memory>

#include "merchant_fsm.h"

namespace jlt {

class CPReqFsm : public CMerchantFsm {
  public:
    CPReqFsm(CMessage* request, JwTalkingSocket* cardholder, JwLog* log,
             gwodbc::CDatabase* database, setkit::ToolkitAppContext* context,
             setkit::Toolkit* toolkit);
    ~CPReqFsm() override;

    setkit::SetId rrpid_, lid_m_, xid_;
    std::unique_ptr<CMessage> gateway_request_;
    std::unique_ptr<CMessage> gateway_answer_;
    std::int32_t sends_left_ = 0;
};

}  // namespace jlt
