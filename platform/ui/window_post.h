#pragma once
// Work handed to the window thread from any thread: queued on the toolkit's event queue and run
// there between its events, in the order posted.
#include <functional>

namespace ui {

// Does nothing before the toolkit's application exists.
void PostToWindowThread(std::function<void()> call);

}  // namespace ui
