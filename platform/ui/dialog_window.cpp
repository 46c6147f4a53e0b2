#include "ui/dialog_window.h"

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>

#include "ui/window_model.h"
#include "win32/resource_module.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace ui {
namespace {

wxString Text(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

void ApplyFont(wxWindow* control, const DialogFont& font) {
    if (font.height <= 0) return;
    wxFontInfo info(wxSize(0, font.height));
    info.Family(font.swiss ? wxFONTFAMILY_SWISS : wxFONTFAMILY_DEFAULT).Weight(font.weight);
    if (!font.face.empty()) info.FaceName(Text(font.face));
    control->SetFont(wxFont(info));
}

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
        const wxPoint at = d.pixels ? wxPoint(item.x, item.y)
                                    : parent->ConvertDialogToPixels(wxPoint(item.x, item.y));
        wxSize extent = d.pixels ? wxSize(item.cx, item.cy)
                                 : parent->ConvertDialogToPixels(wxSize(item.cx, item.cy));
        // Id 0 is "any" to the toolkit.
        const int id = item.id != 0 ? int(item.id) : int(wxID_ANY);
        wxWindow* control = nullptr;
        switch (item.classAtom) {
            case kClassButton:
                if ((item.style & 0xF) == kBsGroupBox) {
                    control = new wxStaticBox(page, id, Text(item.text), at, extent);
                } else if ((item.style & 0xF) == kBsAutoCheckBox) {
                    control = new wxCheckBox(page, id, Text(item.text), at, extent);
                } else if ((item.style & 0xF) == kBsAutoRadioButton) {
                    control = new wxRadioButton(page, id, Text(item.text), at, extent,
                                                (item.style & kWsGroup) ? wxRB_GROUP : 0);
                } else {
                    auto* button = new wxButton(page, id, Text(item.text), at, extent);
                    if ((item.style & 0xF) == kBsDefPushButton) button->SetDefault();
                    control = button;
                }
                break;
            case kClassEdit: {
                auto* edit = new wxTextCtrl(page, id, Text(item.text), at, extent,
                                            (item.style & kWsBorder) ? long(wxBORDER_SUNKEN) : 0L);
                if (item.limitText > 0) edit->SetMaxLength(unsigned(item.limitText));
                control = edit;
                break;
            }
            case kClassStatic:
                // Templates made before alignment was given keep their right-aligned labels.
                control = new wxStaticText(
                    page, id, Text(item.text), at, extent,
                    (item.style & kSsRight) || (!d.pixels && !d.ownAlignment) ? long(wxALIGN_RIGHT)
                                                                              : long(wxALIGN_LEFT));
                break;
            case kClassComboBox:
                extent.y = wxDefaultCoord;  // the list drops below the edit
                control = new wxComboBox(page, id, Text(item.text), at,
                                         wxSize(extent.x, extent.y));
                break;
            default:
                break;
        }
        if (control) ApplyFont(control, item.font);
        if (control && !(item.style & kWsVisible)) control->Hide();
        if (control && (item.style & kWsDisabled)) control->Disable();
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

wxDialog* CreateTemplateDialog(wxWindow* parent, const win32::DialogTemplate& dialog) {
    auto* window = new wxDialog(parent, int(dialog.id), wxString::FromUTF8(dialog.caption.c_str()));
    // The template's face is the system's sans at the template's size.
    window->SetFont(wxFont(wxFontInfo(dialog.pointSize).Family(wxFONTFAMILY_SWISS)));
    DialogDescription d = DescriptionOf(dialog);
    window->SetClientSize(window->ConvertDialogToPixels(wxSize(d.cx, d.cy)));
    CreateDialogWindow(window, d);
    return window;
}

}  // namespace ui
