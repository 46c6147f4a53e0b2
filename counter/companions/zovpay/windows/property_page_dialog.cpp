#include "property_page_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/valtext.h>

namespace zovpay {
namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

struct BoxSpec {
    int id;
    const char* label;
};
const BoxSpec kBoxes[] = {{203, "Request Directory"},
                          {201, "Merchant Code"},
                          {202, "Transaction Code"},
                          {206, "AVS Mode"},
                          {207, "Comment Field"}};

}  // namespace

PropertyPageDialog::PropertyPageDialog(wxWindow* parent, CZovPayPropSheet1& page)
    : wxDialog(parent, wxID_ANY, "Processing Properties"), page_(page) {
    const CZovPayPropSheet1::Boxes values = page_.Fill();
    const std::string* texts[] = {&values.reqDir, &values.merchCode, &values.tranCode,
                                  &values.avsMode, &values.commentField};
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    grid->AddGrowableCol(1);
    for (std::size_t i = 0; i < std::size(kBoxes); ++i) {
        grid->Add(new wxStaticText(this, wxID_ANY, kBoxes[i].label), 0, wxALIGN_CENTER_VERTICAL);
        auto* box =
            new wxTextCtrl(this, kBoxes[i].id, W(*texts[i]), wxDefaultPosition, wxSize(260, -1));
        if (kBoxes[i].id == 206) box->SetValidator(wxTextValidator(wxFILTER_DIGITS));
        box->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { page_.SetDirty(); });
        grid->Add(box, 1, wxEXPAND);
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);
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
            if (com::Succeeded(Apply())) e.Skip();
        },
        wxID_OK);
}

wxTextCtrl* PropertyPageDialog::Box(int id) const {
    return static_cast<wxTextCtrl*>(FindWindow(id));
}

CZovPayPropSheet1::Boxes PropertyPageDialog::Boxes() const {
    return {U(Box(203)->GetValue()), U(Box(201)->GetValue()), U(Box(202)->GetValue()),
            U(Box(206)->GetValue()), U(Box(207)->GetValue())};
}

com::HRESULT PropertyPageDialog::Apply() { return page_.Apply(Boxes()); }

}  // namespace zovpay
