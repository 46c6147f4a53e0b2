// PENDING stand-ins for routines of other areas (see compose_pending.h). Remove each one once the
// real routine is in the tree.
#include "hostmsg/compose_pending.h"

namespace zov {

}  // namespace zov
