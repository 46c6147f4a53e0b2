#pragma once
// One capture of an authorized order: the kit builds the CapReq for the authorization, the
// capture item is recorded, the request goes to the gateway interface service (52) with
// retries, and a CapRes not seen before is processed into the type-51 reply. Every failure
// before that ends with the error reply and the order in status 5.
#include <cstdint>
#include <memory>
#include <string>

#include "merchant_fsm.h"

namespace jlt {

class CCapReqFsm : public CMerchantFsm {
  public:
    // `cardholder` may be null (the periodic run): the outcome is then only logged.
    CCapReqFsm(CMessage* request, JwTalkingSocket* cardholder, JwLog* log,
               gwodbc::CDatabase* database, setkit::ToolkitAppContext* context,
               setkit::Toolkit* toolkit);
    ~CCapReqFsm() override;

    CaptureBatch batch_;  // batch number text and merchant id, read by the CapRes callout
    std::int32_t sequence_number_ = 1;
    setkit::SetId auth_rrpid_;
    std::uint16_t currency_ = 0;
    std::uint32_t capture_amount_ = 0;
    std::int32_t exponent_ = 0;
    std::unique_ptr<CMessage> gateway_request_;
    std::unique_ptr<CMessage> gateway_answer_;
    std::int32_t sends_left_ = 0;
    std::int32_t use_batch_id_ = 0;
};

// 0 for a CapRes whose RRPID is new (now recorded), 1 for one seen before, 2 on failure.
int nCheckCapResIdempotency(std::span<const std::uint8_t> message, CalloutContext& callouts);

}  // namespace jlt
