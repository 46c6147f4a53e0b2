// StoreDesk: the machine's store list edited in one dialog; the program ends with it.
#include <wx/app.h>

#include "storedesk_window.h"
#include "ui/message_boxes.h"

namespace {

class StoreDeskProgram : public wxApp {
  public:
    bool OnInit() override {
        ui::install_message_box_dialogs();
        {
            storedesk::StoreDeskWindow window;
            window.ShowModal();
        }
        return false;
    }
};

}  // namespace

wxIMPLEMENT_APP(StoreDeskProgram);
