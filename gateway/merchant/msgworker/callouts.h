#pragma once
// The service's answers to the kit's callouts: each reads and writes the service's tables on
// the slot's database and hands its results to the running machine through the request's
// CalloutContext. A callout never throws; a failure is logged and returned as SE_BusinessRule.
#include <cstdint>

#include "setkit/setkit.h"

namespace jlt {

// Keeps a copy of every message the kit produces for the machine to send. 0.
int nCalloutSendMessage(setkit::ToolkitAppContext& context, void* unused, const std::uint8_t* bytes,
                        std::uint32_t length);
// The SET merchant id and acquirer BIN for a purchase initiation. 0 or 2401.
int nCalloutPInitReq(setkit::ToolkitAppContext& context, setkit::Pool* pool,
                     const setkit::PInitReqData& request, setkit::PInitResData& response);

// The order and the merchant's numbers of a PReq's LID-M, for the kit's check of the PReq.
// 0 or 2401.
int nCalloutGetPurchaseInfo(setkit::ToolkitAppContext& context, setkit::Pool* pool,
                            const setkit::PurchaseData& purchase, setkit::PurchaseInfo*& info);
// Records the purchase in set_trans and set_trans_auth and hands the kit the authorization's
// parameters. 0 or 2401.
int nCalloutProcessPReq(setkit::ToolkitAppContext& context, setkit::Pool* pool,
                        const setkit::PurchaseData& purchase, setkit::ResultBlock& result);
// Records the authorization's result and sets the outcome flag and approval code. 0 or 2401.
int nCalloutAuthRes(setkit::ToolkitAppContext& context, setkit::Pool* pool,
                    const setkit::AuthResData& response, setkit::ResultBlock& result);

// Records a capture's result: the gateway's batch number on the capture machine's open batch,
// the capture item, the captured amount on the transaction and its authorization, and status 4
// (5 when not captured) on the transaction and its order. Leaves the captured amount and the
// result flag (1 not captured) in the CalloutContext. 0 or 2401.
int nCalloutCapRes(setkit::ToolkitAppContext& context, setkit::Pool* pool,
                   const setkit::CapResData& response, setkit::ResultBlock& result);
// Sets the CalloutContext's result flag to 1 when the gateway did what was asked. 0.
int nCalloutBatchAdminRes(setkit::ToolkitAppContext& context, setkit::Pool* pool,
                          const setkit::BatchAdminResData& response);

// Writes record 650 "Processed InqReq."; 0.
int nCalloutInqReq(setkit::ToolkitAppContext& context);

// The table the worker gives the kit with every request.
const setkit::Callouts& MerchantCallouts();

}  // namespace jlt
