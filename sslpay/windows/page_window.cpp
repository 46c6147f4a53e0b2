#include "page_window.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "win32/message_box.h"

namespace sslpay {
namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

wxTextCtrl* AddEdit(wxWindow* parent, wxFlexGridSizer* grid, int id, const char* label,
                    const std::string& value, bool hidden) {
    grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* edit = new wxTextCtrl(parent, id, W(value), wxDefaultPosition, wxSize(240, -1),
                                hidden ? wxTE_PASSWORD : 0);
    grid->Add(edit, 1, wxEXPAND);
    return edit;
}

wxSizer* OkCancel(wxWindow* parent, bool cancel = true) {
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(parent, wxID_OK, "OK"), 0, wxALL, 4);
    if (cancel) buttons->Add(new wxButton(parent, wxID_CANCEL, "Cancel"), 0, wxALL, 4);
    return buttons;
}

}  // namespace

PageWindow::PageWindow(wxWindow* parent, SSLCreditPaymentPage& page, const Identity& identity)
    : wxPanel(parent, wxID_ANY), page_(page), identity_(identity) {
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, "Key:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(this, wxID_ANY, "_payment_method"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(this, wxID_ANY, "Apply &when:"), 0, wxALIGN_CENTER_VERTICAL);
    auto* list = new wxChoice(this, kApplyWhenList);
    for (const std::string& t : SSLCreditPaymentPage::ApplyWhenTexts()) list->Append(W(t));
    list->SetSelection(page.applyWhen);
    grid->Add(list, 1, wxEXPAND);
    AddEdit(this, grid, kMethodEdit, "&Method:", page.method, false);
    AddEdit(this, grid, kSecretEdit, "&Secret:", page.secret, true);
    AddEdit(this, grid, kZridEdit, "ZR&ID:", page.zrid, false);
    AddEdit(this, grid, kHostLocationEdit, "&Host location:", page.hostLocation, false);
    for (const int id : {kMethodEdit, kSecretEdit, kZridEdit, kHostLocationEdit})
        Edit(id)->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { page_.ControlChanged(); });
    list->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { page_.ControlChanged(); });

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, 215, "C&urrency..."), 0, wxALL, 4);
    buttons->Add(new wxButton(this, 211, "S&ecurity..."), 0, wxALL, 4);
    buttons->Add(new wxButton(this, 212, "&About..."), 0, wxALL, 4);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { CurrencyWindow(this, page_).ShowModal(); }, 215);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { SecurityWindow(this, page_).ShowModal(); }, 211);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { AboutWindow(this, page_, identity_).ShowModal(); },
        212);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);
    top->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(top);
}

void PageWindow::Store() {
    page_.zrid = U(Edit(kZridEdit)->GetValue());
    page_.secret = U(Edit(kSecretEdit)->GetValue());
    page_.method = U(Edit(kMethodEdit)->GetValue());
    page_.hostLocation = U(Edit(kHostLocationEdit)->GetValue());
    page_.applyWhen = ApplyWhenList()->GetSelection();
}

CurrencyWindow::CurrencyWindow(wxWindow* parent, SSLCreditPaymentPage& page)
    : wxDialog(parent, wxID_ANY, "Currency"), model_(page) {
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    grid->Add(new wxStaticText(this, wxID_ANY, "Cu&rrency:"), 0, wxALIGN_CENTER_VERTICAL);
    auto* list = new wxChoice(this, 3203);
    for (const std::string& n : model_.Names()) list->Append(W(n));
    grid->Add(list, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "Cu&rrency Code:"), 0, wxALIGN_CENTER_VERTICAL);
    auto* code = new wxComboBox(this, 3201);
    for (const Currency& c : CurrencyDialog::Table()) code->Append(c.code);
    code->SetMaxLength(3);
    grid->Add(code, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "No. of digits af&ter decimal:"), 0,
              wxALIGN_CENTER_VERTICAL);
    auto* digits = new wxChoice(this, 3202);
    for (int i = 0; i <= 9; ++i) digits->Append(wxString::Format("%d", i));
    grid->Add(digits, 1, wxEXPAND);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);
    top->Add(OkCancel(this), 0, wxALIGN_RIGHT);
    SetSizerAndFit(top);
    ShowSelection(model_.selection());
    list->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) { ShowSelection(e.GetSelection()); });
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent& e) {
            Ok();
            e.Skip();
        },
        wxID_OK);
}

void CurrencyWindow::ShowSelection(int selection) {
    model_.Select(selection);
    CurrencyList()->SetSelection(model_.selection());
    CodeCombo()->SetValue(W(model_.code));
    DigitsList()->SetSelection(model_.digits);
    CodeCombo()->Enable(model_.combosEnabled());
    DigitsList()->Enable(model_.combosEnabled());
}

void CurrencyWindow::Ok() {
    model_.code = U(CodeCombo()->GetValue());
    model_.digits = DigitsList()->GetSelection();
    model_.Ok();
}

SecurityWindow::SecurityWindow(wxWindow* parent, SSLCreditPaymentPage& page)
    : wxDialog(parent, wxID_ANY, "Security"), model_(page) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    const auto group = [&](const char* title, int user, int password, int confirm,
                           const char* labels[3], const std::string& u, const std::string& p) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, title);
        auto* grid = new wxFlexGridSizer(2, 4, 8);
        AddEdit(box->GetStaticBox(), grid, user, labels[0], u, false);
        AddEdit(box->GetStaticBox(), grid, password, labels[1], p, true);
        AddEdit(box->GetStaticBox(), grid, confirm, labels[2], "", true);
        box->Add(grid, 1, wxEXPAND | wxALL, 6);
        top->Add(box, 0, wxEXPAND | wxALL, 6);
    };
    const char* server[3] = {"&Username:", "&Password:", "&Confirm\nPassword:"};
    const char* proxy[3] = {"U&sername:", "P&assword:", "C&onfirm\nPassword:"};
    group("HTTP Server Authentication", 212, 215, 217, server, model_.serverUsername,
          model_.serverPassword);
    group("HTTP Proxy Authentication", 219, 222, 224, proxy, model_.proxyUsername,
          model_.proxyPassword);
    auto* verify = new wxCheckBox(this, 226, "&Verify Coinward Certificate");
    verify->SetValue(model_.verify);
    top->Add(verify, 0, wxALL, 6);
    top->Add(OkCancel(this), 0, wxALIGN_RIGHT);
    SetSizerAndFit(top);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent& e) {
            if (Ok()) e.Skip();
        },
        wxID_OK);
}

bool SecurityWindow::Ok() {
    model_.serverUsername = U(Edit(212)->GetValue());
    model_.serverPassword = U(Edit(215)->GetValue());
    model_.serverConfirm = U(Edit(217)->GetValue());
    model_.proxyUsername = U(Edit(219)->GetValue());
    model_.proxyPassword = U(Edit(222)->GetValue());
    model_.proxyConfirm = U(Edit(224)->GetValue());
    model_.verify = static_cast<wxCheckBox*>(FindWindow(226))->GetValue();
    const std::string message = model_.Ok();
    if (message.empty()) return true;
    win32::message_box(0, message, "Security", win32::kMbOk | win32::kMbIconWarning);
    if (wxWindow* w = FindWindow(model_.focusControl)) w->SetFocus();
    return false;
}

AboutWindow::AboutWindow(wxWindow* parent, const SSLCreditPaymentPage& page,
                         const Identity& identity)
    : wxDialog(parent, wxID_ANY, W(AboutCaption(identity.pageTitle))) {
    const char* labels[] = {"Product Name:", "Product Version:", "Component Name:",
                            "File Name:",    "File Version:",    "Legal Copyright:"};
    const std::vector<std::string> texts = AboutTexts(page);
    auto* grid = new wxFlexGridSizer(2, 4, 8);
    for (int i = 0; i < 6; ++i) {
        grid->Add(new wxStaticText(this, wxID_ANY, labels[i]));
        grid->Add(new wxStaticText(this, 230 + i, W(texts[static_cast<std::size_t>(i)])));
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);
    top->Add(OkCancel(this, false), 0, wxALIGN_RIGHT);
    SetSizerAndFit(top);
}

}  // namespace sslpay
