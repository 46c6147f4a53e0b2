#pragma once
// The purchase initiation: the kit answers the cardholder's PInitReq with a PInitRes, which
// goes back to the web component in a type-43 reply; a refused request gets the error reply and
// the kit's payment record of the transaction is deleted.
#include "merchant_fsm.h"

namespace jlt {

class CPInitReqFsm : public CMerchantFsm {
  public:
    CPInitReqFsm(CMessage* request, JwTalkingSocket* cardholder, JwLog* log,
                 gwodbc::CDatabase* database, setkit::ToolkitAppContext* context,
                 setkit::Toolkit* toolkit);
};

}  // namespace jlt
