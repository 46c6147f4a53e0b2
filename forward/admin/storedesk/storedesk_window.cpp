#include "storedesk_window.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/windows/owner_draw_list_window.h"

namespace storedesk {

StoreDeskWindow::StoreDeskWindow(wxWindow* parent)
    : fwd::StoreListWindow(parent, fwd::kStoreDeskEditor, kTitle) {
    const auto menu = [this](wxContextMenuEvent&) {
        wxMenu about;
        about.Append(kAboutCommand, "&About StoreDesk...");
        PopupMenu(&about);
    };
    Bind(wxEVT_CONTEXT_MENU, menu);
    List().Bind(wxEVT_CONTEXT_MENU, menu);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowAbout(); }, kAboutCommand);
}

void StoreDeskWindow::ShowAbout() {
    wxDialog about(this, 100, "About StoreDesk");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(&about, wxID_ANY, kTitle), 0, wxALL, 20);
    sizer->Add(new wxButton(&about, wxID_OK, "OK"), 0, wxALL | wxALIGN_CENTER, 10);
    about.SetSizerAndFit(sizer);
    about.ShowModal();
}

}  // namespace storedesk
