#pragma once
// The two control requests that register a web order before its purchase: the transaction
// initialisation (48), which makes the order's row and LID-M, and the order information (40),
// which completes that row.
#include <string>

#include "merchant_fsm.h"

namespace jlt {

class CInitTransFsm : public CMerchantFsm {
  public:
    CInitTransFsm(CMessage* request, JwTalkingSocket* cardholder, JwLog* log,
                  gwodbc::CDatabase* database, setkit::ToolkitAppContext* context,
                  setkit::Toolkit* toolkit);
    std::string merchant_id_;
    std::string order_id_;
    setkit::SetId lid_m_;
};

class COrderInfoFsm : public CMerchantFsm {
  public:
    // Takes its values from the request, which must outlive it.
    COrderInfoFsm(CMessage* request, JwTalkingSocket* cardholder, JwLog* log,
                  gwodbc::CDatabase* database, setkit::ToolkitAppContext* context,
                  setkit::Toolkit* toolkit);
    struct Field {
        const char* data = "";
        unsigned long length = 0;
        std::string Text() const { return std::string(data, length); }
    };
    Field order_id_, currency_, amount_, exponent_, description_, terminal_id_, language_;
    setkit::SetId lid_m_;
};

// Marks the order's authorized rows (1 or 3) abandoned (6). 0, or 2 when nothing can be read.
int nAbandonEarlierOrders(gwodbc::CDatabase& database, const std::string& order_id, JwLog* log,
                          const char* slot_name);
// A new row in status 0 for the LID-M. 0 or 2.
int nInsertOrder(gwodbc::CDatabase& database, const setkit::SetId& lid_m,
                 const std::string& order_id, const std::string& merchant_id, JwLog* log,
                 const char* slot_name);
// Completes the LID-M's row while it is still in status 0. 0 or 2.
int nUpdateOrderInfo(gwodbc::CDatabase& database, const COrderInfoFsm& info, JwLog* log,
                     const char* slot_name);

}  // namespace jlt
