#include "ui/dialog_window.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace ui {
namespace {

wxString Text(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

}  // namespace

wxWindow* CreateDialogWindow(wxWindow* parent, const DialogDescription& d) {
    const wxPoint origin = parent->ConvertDialogToPixels(wxPoint(d.x, d.y));
    const wxSize size = parent->ConvertDialogToPixels(wxSize(d.cx, d.cy));
    wxWindow* page;
    if (d.style & kWsVScroll) {
        auto* scrolled = new wxScrolledWindow(parent, wxID_ANY, origin, size,
                                              wxVSCROLL | ((d.style & kWsBorder) ? wxBORDER_SIMPLE : 0));
        scrolled->SetScrollRate(0, 1);
        page = scrolled;
    } else {
        page = new wxPanel(parent, wxID_ANY, origin, size, wxTAB_TRAVERSAL);
    }
    for (const DialogItem& item : d.items) {
        const wxPoint at = parent->ConvertDialogToPixels(wxPoint(item.x, item.y));
        wxSize extent = parent->ConvertDialogToPixels(wxSize(item.cx, item.cy));
        wxWindow* control = nullptr;
        switch (item.classAtom) {
            case kClassButton:
                control = new wxButton(page, item.id, Text(item.text), at, extent);
                break;
            case kClassEdit:
                control = new wxTextCtrl(page, item.id, Text(item.text), at, extent);
                break;
            case kClassStatic:
                control = new wxStaticText(page, item.id, Text(item.text), at, extent, wxALIGN_RIGHT);
                break;
            case kClassComboBox:
                extent.y = wxDefaultCoord;  // the list drops below the edit
                control = new wxComboBox(page, item.id, Text(item.text), at,
                                         wxSize(extent.x, extent.y));
                break;
            default:
                break;
        }
        if (control && !(item.style & kWsVisible)) control->Hide();
    }
    if (d.style & kWsVScroll) {
        int bottom = 0;
        for (wxWindow* child : page->GetChildren())
            bottom = std::max(bottom, child->GetPosition().y + child->GetSize().y);
        static_cast<wxScrolledWindow*>(page)->SetVirtualSize(size.x, bottom);
    }
    if (d.style & kWsDisabled) page->Disable();
    if (!(d.style & kWsVisible)) page->Show(d.style & kWsVisible);
    return page;
}

}  // namespace ui
