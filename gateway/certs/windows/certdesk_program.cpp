// CERTDESK: the certificate manager's program, its main frame over an empty document.
#include <wx/app.h>

#include "certs/windows/certdesk_windows.h"
#include "ui/message_boxes.h"

namespace certs {

class Program : public wxApp {
  public:
    bool OnInit() override {
        ui::install_message_box_dialogs();
        auto* frame = new MainFrame;
        SetTopWindow(frame);
        frame->Show();
        return true;
    }
};

}  // namespace certs

wxIMPLEMENT_APP_NO_MAIN(certs::Program);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
