#include "shell/zovapi_pending.h"

namespace station::zovapi {

int zovSerDevBeginSession(const std::string&, int, int) { return -1; }
int zovSerDevCallbackIs(int, SwipeCallback) { return -2; }
int zovSerDevActivateCardSwipe(int) { return -2; }
int zovSerDevEndSession(int) { return -2; }

}  // namespace station::zovapi
