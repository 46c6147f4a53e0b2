#pragma once
// The periodic capture: every order waiting for it, grouped by merchant, brand and currency;
// each group gets a new batch number, its batch opened locally or at the gateway as the
// acquirer's batch mode asks, one capture machine per order, and the batch closed after the
// group's last order.
#include <string>

#include "odbc/database.h"
#include "setkit/setkit.h"
#include "worker.h"

namespace jlt {

struct CalloutContext;

// The thread that the run loop starts on a slot: 0 after a run, 1 when none could start.
unsigned nCaptureThread(CSocketThreadSlot& slot, const WorkerSettings& settings);

// The walk over the orders in status 3: 0, or 2 when there was none or the database failed.
// `callouts` is the slot's context; each order gets it fresh.
int nRunCapture(CSocketThreadSlot& slot, setkit::Toolkit* toolkit, CalloutContext& callouts);

bool bFindOrderAcquirerBin(CSocketThreadSlot& slot, const gwodbc::CByteArray& lid_m,
                           std::string& bin);
bool bGetBatchMode(CSocketThreadSlot& slot, const std::string& bin, int& mode);
bool bNextBatchNumber(CSocketThreadSlot& slot, const std::string& merchant_id,
                      const std::string& brand_id, int currency, int& number);
bool bOpenBatch(CSocketThreadSlot& slot, setkit::Toolkit* toolkit, const std::string& merchant_id,
                int currency, const std::string& brand_id, int batch_number, int batch_mode);
bool bCloseBatch(CSocketThreadSlot& slot, setkit::Toolkit* toolkit, const std::string& merchant_id,
                 int currency, const std::string& brand_id, int batch_number, int batch_mode);
bool bWriteLocalBatch(CSocketThreadSlot& slot, const std::string& merchant_id, int batch_number,
                      int currency, const std::string& brand_id, int status);
bool bRunBatchAdmin(CSocketThreadSlot& slot, setkit::Toolkit* toolkit,
                    const std::string& merchant_id, int batch_number, int currency,
                    const std::string& brand_id, int operation);
void vCaptureOrder(CSocketThreadSlot& slot, setkit::Toolkit* toolkit, const std::string& order_id,
                   const gwodbc::CByteArray& lid_m, const std::string& amount,
                   const std::string& batch_number, const std::string& merchant_id,
                   int sequence_number);

}  // namespace jlt
