// AdminDesk: the administrator's list of store-and-forward servers.
#include <wx/app.h>

#include <memory>

#include "ui/message_boxes.h"
#include "windows/admin_windows.h"

namespace {

class AdminDeskProgram : public wxApp {
  public:
    bool OnInit() override {
        ui::install_message_box_dialogs();
        SetAppDisplayName(fwd::kAdminTitle);
        settings_ = std::make_unique<fwd::CAdminSettings>();
        auto* frame = new fwd::CMainFrame(*settings_);
        fwd::WindowRect place;
        if (settings_->GetWindowPosition(place))
            frame->SetSize(place.left, place.top, place.right - place.left,
                           place.bottom - place.top);
        frame->Show();
        frame->View().Start();
        return true;
    }

  private:
    std::unique_ptr<fwd::CAdminSettings> settings_;
};

}  // namespace

wxIMPLEMENT_APP(AdminDeskProgram);
