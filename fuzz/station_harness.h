#pragma once
// A station without windows for one fuzz input, set up as the station's tests set it up: the
// resource library loaded, the registry in a temporary folder of the process, every message box
// answered with its default button and recorded, the clock standing still, and an engine behind
// the bridge that answers "Y". The registry folder is emptied for every input.
#include <memory>
#include <string>

#include "form/pending_view.h"
#include "registry/profile.h"
#include "shell/main_frame.h"
#include "shell/station_app.h"
#include "shell/station_ui.h"

namespace zov::fuzz {

class Station {
  public:
    Station();
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // The process's temporary folder, ending with "/"; every file an input makes is in it.
    static const std::string& dir();

    station::RecordingUi ui;
    station::PendingView view;
    std::unique_ptr<station::CZOVgui32App> app;
    std::unique_ptr<station::CMainFrame> frame;
    int boxes = 0;
};

}  // namespace zov::fuzz
