// YVCLIENT: the teller's transaction form, calling the client library by name.
#include <wx/app.h>

#include "teller_view.h"
#include "ui/message_boxes.h"
#include "win32/string_table.h"
#include "teller_windows/teller_frame.h"

namespace {

class TellerProgram : public wxApp {
  public:
    bool OnInit() override {
        ui::install_message_box_dialogs();
        win32::register_string_table(teller::kTellerModule, {{teller::kLogoutTextId, "Logout in progress..."}});
        auto* frame = new teller::TellerFrame(teller::LibraryExports());
        frame->Show();
        return true;
    }
};

}  // namespace

wxIMPLEMENT_APP(TellerProgram);
