#include "ui/window_post.h"

#include <wx/app.h>

namespace ui {

void PostToWindowThread(std::function<void()> call) {
    // The application's own queue takes events from any thread.
    if (wxTheApp) wxTheApp->CallAfter([call = std::move(call)] { call(); });
}

}  // namespace ui
