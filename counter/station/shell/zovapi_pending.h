#pragma once
// The card reader and PIN pad library's entries as the station calls them. Until that library
// is built every session is refused.
#include <functional>
#include <string>

namespace station::zovapi {

using SwipeCallback = std::function<void(const std::string& raw)>;

int zovSerDevBeginSession(const std::string& port, int kind, int mode);
int zovSerDevCallbackIs(int handle, SwipeCallback callback);
int zovSerDevActivateCardSwipe(int handle);
int zovSerDevEndSession(int handle);

}  // namespace station::zovapi
