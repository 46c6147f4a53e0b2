// PENDING stand-ins for routines of other areas (see compose_pending.h). Remove each one once the
// real routine is in the tree.
#include "hostmsg/compose_pending.h"

namespace zov {

// PENDING (settlement area): processor "Q"'s message routine. Until it exists no processor "Q"
// reply is approved by its own rule; the common keyword pass still runs.
void ProcessorQMessages(std::int32_t, std::int32_t&, std::int32_t&, std::int32_t&, std::int32_t&,
                        Str&, Str&, Str&, Str&) {}

}  // namespace zov
