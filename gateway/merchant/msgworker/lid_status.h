#pragma once
// The status of a SET transaction and of its order, kept in step by the callouts and machines.
#include "merchant_fsm.h"
#include "odbc/recordset.h"

namespace jlt {

// Both rows of the LID-M in one database transaction. 0, or 2 with neither changed.
int nSetLidMStatus(short status, const gwodbc::CByteArray& lid_m, CalloutContext& context);
// The one set_trans row, or the one jlt_order row, of the LID-M. 0 or 2.
int nSetTransStatus(short status, const gwodbc::CByteArray& lid_m, CalloutContext& context);
int nSetOrderStatus(short status, const gwodbc::CByteArray& lid_m, CalloutContext& context);

}  // namespace jlt
