// AdminDesk: the administrator's list of store-and-forward servers.
#include <wx/app.h>

#include <memory>

#include "ui/message_boxes.h"
#include "windows/admin_windows.h"

namespace fwd {

class AdminDeskProgram : public wxApp {
  public:
    bool OnInit() override {
        ui::install_message_box_dialogs();
        SetAppDisplayName(kAdminTitle);
        settings_ = std::make_unique<CAdminSettings>();
        auto* frame = new CMainFrame(*settings_);
        WindowRect place;
        if (settings_->GetWindowPosition(place))
            frame->SetSize(place.left, place.top, place.right - place.left,
                           place.bottom - place.top);
        frame->Show();
        frame->View().Start();
        return true;
    }

  private:
    std::unique_ptr<CAdminSettings> settings_;
};

}  // namespace fwd

wxIMPLEMENT_APP(fwd::AdminDeskProgram);
