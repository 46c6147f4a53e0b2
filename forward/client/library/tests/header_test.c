/* The public header as a C11 caller compiles it: the records' sizes and offsets are those of the
 * library's boundary. */
#include <stddef.h>

#include "yvclnt32.h"

_Static_assert(sizeof(PassiveAuthorizationInfo) == 423, "unversioned");
_Static_assert(sizeof(PassiveAuthorizationInfoV1) == 496, "version 1, padded");
_Static_assert(offsetof(PassiveAuthorizationInfoV1, AuthorizationSourceCode) == 491, "v1 end");
_Static_assert(sizeof(PassiveAuthorizationInfoV25) == 512, "version 25");
_Static_assert(offsetof(PassiveAuthorizationInfoV25, SessionId) == 508, "session id");
_Static_assert(sizeof(ActivePurchaseInfo) == 441, "unversioned");
_Static_assert(sizeof(ActivePurchaseInfoV1) == 524, "version 1");
_Static_assert(sizeof(ActivePurchaseInfoV25) == 544, "version 25");
_Static_assert(offsetof(ActivePurchaseInfoV25, SessionId) == 540, "session id");
_Static_assert(sizeof(SessionInfo) == 652, "session");
_Static_assert(offsetof(SessionInfo, SessionId) == 648, "session id");
_Static_assert(offsetof(ManualAuthorizationInfoV25, ApprovalCode) == 37, "approval code");
_Static_assert(sizeof(((ManualAuthorizationInfoV25*)0)->ApprovalCode) == 7, "7 bytes");
_Static_assert(sizeof(((ManualAuthorizationInfoV1*)0)->ApprovalCode) == 13, "13 bytes");
_Static_assert(sizeof(LookupTransactionInfoV25) == 496, "lookup");
_Static_assert(sizeof(OfflinePurchaseInfoV25) == 556, "offline purchase");

int main(void) { return YV_API_VERSION == 25 ? 0 : 1; }
