#include "windows/property_page_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "win32/message_box.h"

namespace hubpay {
namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

enum : int { kStoreName = 1014, kTransType = 1012, kAddrVerify = 1013, kHost = 1003, kPort = 1002 };

wxChoice* MakeList(wxWindow* parent, int id, const char* const (&items)[2],
                   const std::string& value) {
    auto* list = new wxChoice(parent, id);
    for (const char* item : items) list->Append(item);
    // A stored value the list lacks is kept as one more item, so applying keeps it.
    if (list->FindString(W(value), true) == wxNOT_FOUND && !value.empty()) list->Append(W(value));
    list->SetStringSelection(W(value));
    return list;
}

}  // namespace

PropertyPageDialog::PropertyPageDialog(wxWindow* parent, CHubPayPropertyPage& page)
    : wxDialog(parent, 132, kUserType), page_(page) {
    const CHubPayPropertyPage::Boxes values = page_.Fill();
    auto* options = new wxStaticBoxSizer(wxVERTICAL, this, "Transaction Options");
    auto* optionGrid = new wxFlexGridSizer(2, 4, 8);
    optionGrid->Add(new wxStaticText(this, wxID_ANY, "Store Name:"), 0, wxALIGN_CENTER_VERTICAL);
    optionGrid->Add(
        new wxTextCtrl(this, kStoreName, W(values.storeName), wxDefaultPosition, wxSize(220, -1)));
    optionGrid->Add(new wxStaticText(this, wxID_ANY, "Default Transaction Type:"), 0,
                    wxALIGN_CENTER_VERTICAL);
    optionGrid->Add(MakeList(this, kTransType, CHubPayPropertyPage::kTransTypes, values.transType));
    optionGrid->Add(new wxStaticText(this, wxID_ANY, "Use Address Verification:"), 0,
                    wxALIGN_CENTER_VERTICAL);
    optionGrid->Add(
        MakeList(this, kAddrVerify, CHubPayPropertyPage::kAddrVerify, values.addrVerify));
    options->Add(optionGrid, 0, wxALL, 6);
    options->Add(
        new wxStaticText(this, wxID_ANY,
                         "Address verification results in better discount rates for most "
                         "businesses. Refer to Orlenta documentation for Transaction Types."),
        0, wxALL, 6);
    auto* hub = new wxStaticBoxSizer(wxVERTICAL, this, "Orlenta Hub Connection");
    auto* hubGrid = new wxFlexGridSizer(2, 4, 8);
    hubGrid->Add(new wxStaticText(this, wxID_ANY, "HostName / IP Address:"), 0,
                 wxALIGN_CENTER_VERTICAL);
    hubGrid->Add(new wxTextCtrl(this, kHost, W(values.host), wxDefaultPosition, wxSize(220, -1)));
    hubGrid->Add(new wxStaticText(this, wxID_ANY, "\"Well Known\" Port Number:"), 0,
                 wxALIGN_CENTER_VERTICAL);
    hubGrid->Add(new wxTextCtrl(this, kPort, W(values.port), wxDefaultPosition, wxSize(90, -1)));
    hub->Add(hubGrid, 0, wxALL, 6);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(options, 0, wxEXPAND | wxALL, 8);
    top->Add(hub, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_APPLY, "&Apply"), 0, wxALL, 4);
    top->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(top);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Apply(); }, wxID_APPLY);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent& e) {
            if (Apply()) e.Skip();
        },
        wxID_OK);
}

wxTextCtrl* PropertyPageDialog::Edit(int id) const {
    return static_cast<wxTextCtrl*>(FindWindow(id));
}
wxChoice* PropertyPageDialog::List(int id) const { return static_cast<wxChoice*>(FindWindow(id)); }

CHubPayPropertyPage::Boxes PropertyPageDialog::Boxes() const {
    return {U(Edit(kStoreName)->GetValue()), U(List(kTransType)->GetStringSelection()),
            U(List(kAddrVerify)->GetStringSelection()), U(Edit(kHost)->GetValue()),
            U(Edit(kPort)->GetValue())};
}

bool PropertyPageDialog::Apply() {
    const std::string why = page_.Apply(Boxes());
    if (why.empty()) return true;
    win32::message_box(0, why.c_str(), kUserType, win32::kMbOk | win32::kMbIconError);
    return false;
}

}  // namespace hubpay
