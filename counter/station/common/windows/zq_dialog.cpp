#include "common/windows/zq_dialog.h"

#include <wx/tooltip.h>

#include <functional>

#include "common/help_text.h"
#include "shell/main_frame.h"
#include "shell/station_app.h"

namespace station {

ZQDialog::ZQDialog(int templateId, wxWindow* parent, bool activeDialog, const wxString& title,
                   long style)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, style),
      templateId_(templateId),
      activeDialog_(activeDialog) {}

int ZQDialog::ShowModal() {
    activeDialog_ = true;
    ShowHelpText(kEmptyHelpPane);
    return wxDialog::ShowModal();
}

namespace {

void OnEnterControl(wxMouseEvent& event) {
    event.Skip();
    auto* control = dynamic_cast<wxWindow*>(event.GetEventObject());
    CZOVgui32App* app = TheApp();
    if (!control || !app || !app->MainFrame()) return;
    const CMainFrame& frame = *app->MainFrame();
    const int id = control->GetId();
    const TipDecision d = DecideToolTip(id, control->IsEnabled(), frame.Settings().m_bToolTips,
                                        frame.Settings().m_bHelpPane);
    const CHelpText help(GetResourceModuleName(), app->View());
    if (d.showTip)
        control->SetToolTip(wxString::FromUTF8(TipPopupText(help, id).c_str()));
    else
        control->UnsetToolTip();
    if (d.showHelp) ShowHelpText(help.GetHelpIdForControl(id));
}

}  // namespace

void BindControlToolTips(wxWindow* root) {
    wxToolTip::SetDelay(500);
    std::function<void(wxWindow*)> bind = [&](wxWindow* w) {
        for (wxWindow* child : w->GetChildren()) {
            child->Bind(wxEVT_ENTER_WINDOW, &OnEnterControl);
            bind(child);
        }
    };
    bind(root);
}

void ZQDialog::CreateDialogToolTips() { BindControlToolTips(this); }

}  // namespace station
