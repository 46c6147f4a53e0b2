#include "teller_windows/teller_frame.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "win32/message_box.h"
#include "win32/profile_file.h"

namespace teller {
namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

constexpr int kRowHeight = 26, kFirstTop = 28, kTypeBoxTop = 8, kLabelLeft = 16, kValueLeft = 200;
constexpr int kValueWidth = 240, kFormWidth = 470, kBarWidth = 75;
constexpr int kButtonWidth = 64, kButtonHeight = 40;
constexpr int kOk = 1033, kLookupButton = 1034, kClearButton = 1035, kCloseButton = 2;
// The toolkit's menu ids stop below 32768: the commands are shifted down into its range.
constexpr int MenuId(int command) { return command - 20000; }
constexpr int kCommandLogin = MenuId(32771), kCommandLogout = MenuId(32772), kCommandBar = MenuId(32777),
              kCommandSize = MenuId(32775), kCommandDetails = MenuId(32787), kCommandCard = MenuId(32788),
              kCommandSettings = MenuId(32784), kCommandUser = MenuId(32786), kCommandStores = MenuId(32785);

// The bar's artwork, drawn here: a coloured face with the type's short name; down darker,
// focused framed.
wxBitmap ButtonBitmap(const char* text, const wxColour& face, char state) {
    wxBitmap bitmap(kButtonWidth, kButtonHeight);
    wxMemoryDC dc(bitmap);
    const wxColour fill = state == 'D' ? face.ChangeLightness(70) : face;
    dc.SetBrush(wxBrush(fill));
    dc.SetPen(state == 'F' ? wxPen(*wxBLACK, 2) : wxPen(fill.ChangeLightness(60)));
    dc.DrawRoundedRectangle(1, 1, kButtonWidth - 2, kButtonHeight - 2, 6);
    dc.SetTextForeground(*wxWHITE);
    dc.SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    dc.DrawLabel(text, wxRect(0, 0, kButtonWidth, kButtonHeight), wxALIGN_CENTER);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

struct Artwork {
    const char* text;
    wxColour colour;
};
Artwork TypeArtwork(TxType t) {
    switch (t) {
        case TxType::PassiveAuthorization: return {"Passive\nAuth", wxColour(40, 90, 160)};
        case TxType::OfflinePurchase: return {"Offline", wxColour(40, 130, 90)};
        case TxType::PassiveReversal: return {"Reversal", wxColour(160, 90, 40)};
        case TxType::Return: return {"Return", wxColour(130, 50, 130)};
        case TxType::ActivePurchase: return {"Active\nPurchase", wxColour(30, 120, 140)};
    }
    return {"", *wxBLACK};
}

// A small modal dialog of labelled boxes with OK and Cancel.
struct Prompt : wxDialog {
    Prompt(wxWindow* parent, int id, const char* title) : wxDialog(parent, id, title) {
        sizer = new wxBoxSizer(wxVERTICAL);
    }
    wxTextCtrl* AddEdit(int id, const char* label, int limit, long style = 0) {
        sizer->Add(new wxStaticText(this, wxID_ANY, label), 0, wxLEFT | wxRIGHT | wxTOP, 10);
        auto* edit = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(260, -1), style);
        if (limit) edit->SetMaxLength(static_cast<unsigned long>(limit));
        sizer->Add(edit, 0, wxALL | wxEXPAND, 10);
        return edit;
    }
    void Finish(long buttons = wxOK | wxCANCEL) {
        sizer->Add(CreateButtonSizer(buttons), 0, wxALL | wxEXPAND, 10);
        SetSizerAndFit(sizer);
    }
    wxBoxSizer* sizer;
};

void FilterKeys(wxTextCtrl* edit, KeyFilter filter) {
    if (filter == KeyFilter::None) return;
    edit->Bind(wxEVT_CHAR, [edit, filter](wxKeyEvent& e) {
        const int key = e.GetUnicodeKey();
        if (key == WXK_NONE || key < 0x20 || key >= 0x7f || e.HasModifiers()) {
            e.Skip();
            return;
        }
        long from = 0, to = 0;
        edit->GetSelection(&from, &to);
        // The text as it will stand around the caret once the selection is replaced.
        std::string text = U(edit->GetValue());
        text.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
        if (AcceptKey(filter, text, static_cast<std::size_t>(from), static_cast<char>(key))) e.Skip();
    });
}

}  // namespace

TellerFrame::TellerFrame(Exports exports)
    : wxFrame(nullptr, wxID_ANY, kBaseTitle, wxPoint(0, 0), wxDefaultSize) {
    frame_.ReadOptions();
    view_ = std::make_unique<CYvclientView>(std::move(exports), *this, options_);
    MakeMenus();
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    MakeBar();
    MakeForm();
    sizer->Add(bar_, 0, wxEXPAND);
    sizer->Add(form_, 1, wxEXPAND);
    SetSizer(sizer);
    bar_->Show(frame_.m_bBarShown);
    GetMenuBar()->Check(kCommandBar, frame_.m_bBarShown);
    SetTitleFor(std::nullopt);
    view_->FillStoreList();
    FillLists();
    LayoutType();
    wxFrame::Layout();
    ResizeToForm();
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        if (!destroyed_) {
            destroyed_ = true;
            view_->OnDestroy();
        }
        e.Skip();
    });
    CallAfter([this] {
        view_->OnInitialUpdate();
        if (auto start = frame_.StartType()) {
            OnType(*start);
        } else if (auto first = frame_.FirstEnabled()) {
            typeButtons_[*first]->SetFocus();
        }
    });
}

TellerFrame::~TellerFrame() {
    if (!destroyed_) {
        destroyed_ = true;
        view_->OnDestroy();
    }
}

void TellerFrame::MakeMenus() {
    auto* bar = new wxMenuBar;
    auto* file = new wxMenu;
    file->Append(kCommandLogin, "&Login", "Login to Tessaro Server");
    file->Append(kCommandLogout, "L&ogout", "Disconnect from tessaro server");
    file->Append(wxID_EXIT, "E&xit");
    bar->Append(file, "&File");
    auto* types = new wxMenu;
    const char* menuTexts[] = {"Passive &Authorization", "&Offline Purchase", "Passive &Reversal",
                               "Re&turn", "Active &Purchase"};
    for (int t = 0; t < kTypeCount; ++t)
        if (frame_.Enabled(static_cast<TxType>(t)))
            types->Append(MenuId(Type(static_cast<TxType>(t)).command), menuTexts[t]);
    bar->Append(types, "&Transaction");
    auto* view = new wxMenu;
    view->AppendCheckItem(kCommandCard, "Purchasing Card Fields");
    view->AppendCheckItem(kCommandDetails, "Detail Fields");
    view->AppendCheckItem(kCommandBar, "Transaction Bar", "Show or hide the Transaction Toolbar");
    view->Append(kCommandSize, "Size frame to view");
    bar->Append(view, "&View");
    auto* options = new wxMenu;
    options->Append(kCommandSettings, "&Settings", "Edit applications settings");
    options->Append(kCommandUser, "&User Fields", "Define User defined fields");
    options->Append(kCommandStores, "Store &Information", "Edit Store Information");
    bar->Append(options, "&Options");
    auto* help = new wxMenu;
    help->Append(wxID_ABOUT, "&About yvclient...");
    bar->Append(help, "&Help");
    SetMenuBar(bar);
    bar->Check(kCommandDetails, view_->Show().details);
    bar->Check(kCommandCard, view_->Show().purchasingCard);

    for (int t = 0; t < kTypeCount; ++t)
        Bind(wxEVT_MENU, [this, t](wxCommandEvent&) { OnType(static_cast<TxType>(t)); },
             MenuId(Type(static_cast<TxType>(t)).command));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { view_->OnLogin(); }, kCommandLogin);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { view_->CloseAllSessions(); }, kCommandLogout);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(!view_->Sessions().empty()); }, kCommandLogout);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        frame_.ToggleBar();
        bar_->Show(frame_.m_bBarShown);
        GetMenuBar()->Check(kCommandBar, frame_.m_bBarShown);
        wxFrame::Layout();
        if (frame_.m_bAutomaticResize) ResizeToForm();
    }, kCommandBar);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ResizeToForm(); }, kCommandSize);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        view_->ToggleDetails();
        GetMenuBar()->Check(kCommandDetails, view_->Show().details);
    }, kCommandDetails);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        view_->TogglePurchasingCard();
        GetMenuBar()->Check(kCommandCard, view_->Show().purchasingCard);
    }, kCommandCard);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSettings(); }, kCommandSettings);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnUserFields(); }, kCommandUser);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnStoreInformation(); }, kCommandStores);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnAbout(); }, wxID_ABOUT);
}

void TellerFrame::MakeBar() {
    bar_ = new wxPanel(this, 130, wxDefaultPosition, wxSize(kBarWidth, -1), wxBORDER_SIMPLE);
    for (const BarButton& b : frame_.PlaceButtons(kButtonHeight)) {
        const Artwork art = TypeArtwork(b.type);
        auto* button = new wxBitmapButton(bar_, b.id, ButtonBitmap(art.text, art.colour, 'U'),
                                          wxPoint(5, b.y), wxSize(kButtonWidth, kButtonHeight), wxBORDER_NONE);
        button->SetBitmapPressed(ButtonBitmap(art.text, art.colour, 'D'));
        button->SetBitmapFocus(ButtonBitmap(art.text, art.colour, 'F'));
        button->Bind(wxEVT_BUTTON, [this, type = b.type](wxCommandEvent&) { OnType(type); });
        typeButtons_[b.type] = button;
    }
    const int y = 5 + static_cast<int>(typeButtons_.size()) * (kButtonHeight + 5) + 10;
    connect_ = new wxBitmapButton(bar_, kConnectButton, ButtonBitmap("Offline", wxColour(120, 120, 120), 'U'),
                                  wxPoint(5, y), wxSize(kButtonWidth, kButtonHeight), wxBORDER_NONE);
}

void TellerFrame::MakeForm() {
    form_ = new wxPanel(this, 101);
    outer_ = new wxStaticBox(form_, 1032, wxEmptyString, wxPoint(4, 0), wxSize(kFormWidth, 200));
    typeBox_ = new wxStaticBox(form_, 1007, "Transaction Type", wxPoint(8, kTypeBoxTop), wxSize(kFormWidth - 8, 100));
    responseBox_ = new wxStaticBox(form_, 1031, "Response", wxPoint(8, 120), wxSize(kFormWidth - 8, 100));
    for (const InputField& f : Inputs()) {
        const int key = static_cast<int>(f.field);
        auto* label = new wxStaticText(form_, f.label, f.labelText, wxPoint(kLabelLeft, 0));
        inputLabels_[key] = label;
        if (f.field == In::NewAmount) {
            label->Hide();
            continue;
        }
        wxWindow* control = nullptr;
        const wxPoint at(kValueLeft, 0);
        const wxSize size(f.hint ? kValueWidth - 80 : kValueWidth, -1);
        if (f.field == In::MerchantName) {
            control = new wxComboBox(form_, f.control, wxEmptyString, at, size, 0, nullptr,
                                     wxCB_DROPDOWN | wxCB_READONLY | wxCB_SORT);
            control->Bind(wxEVT_COMBOBOX, [this, f](wxCommandEvent&) { TextChanged(f.field); });
        } else if (f.field == In::AddressResultCode) {
            control = new wxComboBox(form_, f.control, wxEmptyString, at, size, 0, nullptr,
                                     wxCB_DROPDOWN | wxCB_READONLY);
            control->Bind(wxEVT_COMBOBOX, [this, f](wxCommandEvent&) { TextChanged(f.field); });
        } else if (f.field == In::AccountDataSource) {
            auto* combo = new wxComboBox(form_, f.control, wxEmptyString, at, size, 0, nullptr, wxCB_DROPDOWN);
            for (const char* item : kAccountDataSources) combo->Append(item);
            combo->Bind(wxEVT_COMBOBOX, [this, f](wxCommandEvent&) { TextChanged(f.field); });
            combo->Bind(wxEVT_TEXT, [this, f](wxCommandEvent&) { TextChanged(f.field); });
            control = combo;
        } else {
            auto* edit = new wxTextCtrl(form_, f.control, wxEmptyString, at, size);
            if (f.max) edit->SetMaxLength(static_cast<unsigned long>(f.max));
            FilterKeys(edit, f.filter);
            edit->Bind(wxEVT_TEXT, [this, f](wxCommandEvent&) { TextChanged(f.field); });
            control = edit;
        }
        control->Bind(wxEVT_KILL_FOCUS, [this, f](wxFocusEvent& e) {
            e.Skip();
            CallAfter([this, f] {
                if (!destroyed_ && view_->OpenedType()) view_->OnLeaveField(f.field);
            });
        });
        inputControls_[key] = control;
        if (f.hint)
            inputHints_[key] = new wxStaticText(form_, f.hint, f.hintText, wxPoint(kValueLeft + kValueWidth - 70, 0));
    }
    for (const ResultField& r : Results()) {
        const int key = static_cast<int>(r.field);
        resultLabels_[key] = new wxStaticText(form_, r.label, r.labelText, wxPoint(kLabelLeft, 0));
        const long style = r.field == Out::ReturnMessage ? wxTE_MULTILINE | wxTE_READONLY : wxTE_READONLY;
        resultControls_[key] = new wxTextCtrl(form_, r.control, wxEmptyString, wxPoint(kValueLeft, 0),
                                              wxSize(kValueWidth, r.field == Out::ReturnMessage ? 3 * kRowHeight - 6 : -1),
                                              style | wxBORDER_NONE);
    }
    const struct {
        int id;
        const char* text;
    } buttons[] = {{kOk, "OK"}, {kClearButton, "&Clear"}, {kLookupButton, "&Lookup"}, {kCloseButton, "Close"}};
    int x = kLabelLeft;
    for (const auto& b : buttons) {
        buttons_[b.id] = new wxButton(form_, b.id, b.text, wxPoint(x, 0), wxSize(90, -1));
        x += 100;
    }
    buttons_[kOk]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { view_->OnSend(); });
    buttons_[kClearButton]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { view_->OnClear(); });
    buttons_[kLookupButton]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { view_->OnLookup(); });
    buttons_[kCloseButton]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        view_->OnClose();
        SetTitleFor(std::nullopt);
    });
    logo_ = new wxBitmapButton(form_, 1094, ButtonBitmap("Tessaro\nClient", wxColour(20, 60, 110), 'U'),
                               wxPoint(kFormWidth / 2 - kButtonWidth / 2, 60), wxSize(kButtonWidth, kButtonHeight),
                               wxBORDER_NONE);
    logo_->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { OnAbout(); });
}

void TellerFrame::FillLists() {
    auto* merchant = static_cast<wxComboBox*>(inputControls_[static_cast<int>(In::MerchantName)]);
    merchant->Clear();
    for (const std::string& name : view_->StoreNames()) merchant->Append(W(name));
    auto* address = static_cast<wxComboBox*>(inputControls_[static_cast<int>(In::AddressResultCode)]);
    address->Clear();
    for (const char* line : AddressResultCodes()) address->Append(line);
}

wxWindow* TellerFrame::ValueControl(In field) const {
    if (field == In::NewAmount) field = In::Amount;
    const auto it = inputControls_.find(static_cast<int>(field));
    return it == inputControls_.end() ? nullptr : it->second;
}
wxWindow* TellerFrame::ResultControl(Out field) const { return resultControls_.at(static_cast<int>(field)); }
wxWindow* TellerFrame::BarButtonWindow(TxType type) const {
    const auto it = typeButtons_.find(type);
    return it == typeButtons_.end() ? nullptr : it->second;
}
wxWindow* TellerFrame::FormButton(int id) const { return buttons_.at(id); }

void TellerFrame::TextChanged(In field) {
    if (showing_) return;
    wxWindow* w = ValueControl(field);
    if (auto* t = dynamic_cast<wxTextCtrl*>(w)) view_->Value(field) = U(t->GetValue());
    if (auto* c = dynamic_cast<wxComboBox*>(w)) view_->Value(field) = U(c->GetValue());
    view_->OnInputChanged(field);
}

void TellerFrame::ShowValues() {
    showing_ = true;
    for (const InputField& f : Inputs()) {
        if (f.field == In::NewAmount) continue;
        wxWindow* w = ValueControl(f.field);
        const wxString value = W(view_->Value(f.field));
        if (auto* t = dynamic_cast<wxTextCtrl*>(w)) {
            if (t->GetValue() != value) t->ChangeValue(value);
        } else if (auto* c = dynamic_cast<wxComboBox*>(w)) {
            if (c->GetValue() != value) {
                const int at = c->FindString(value);
                if (at != wxNOT_FOUND)
                    c->SetSelection(at);
                else if (!(c->GetWindowStyle() & wxCB_READONLY) || value.empty())
                    c->ChangeValue(value);
            }
        }
    }
    for (const ResultField& r : Results())
        static_cast<wxTextCtrl*>(ResultControl(r.field))->ChangeValue(W(view_->ResultValue(r.field)));
    showing_ = false;
}

void TellerFrame::LayoutType() {
    for (auto& [key, w] : inputControls_) w->Hide();
    for (auto& [key, w] : inputLabels_) w->Hide();
    for (auto& [key, w] : inputHints_) w->Hide();
    for (auto& [key, w] : resultControls_) w->Hide();
    for (auto& [key, w] : resultLabels_) w->Hide();
    const auto open = view_->OpenedType();
    typeBox_->Show(open.has_value());
    responseBox_->Show(open.has_value());
    for (auto& [id, b] : buttons_) b->Show(open.has_value());
    logo_->Show(!open);
    if (!open) return;
    buttons_[kLookupButton]->Show(*open != TxType::PassiveAuthorization && *open != TxType::ActivePurchase);
    const FormGeometry g = Geometry(kFirstTop, kRowHeight, kTypeBoxTop, view_->Rows().size(),
                                    view_->ResultRowsShown().size());
    for (std::size_t r = 0; r < view_->Rows().size(); ++r) {
        const In field = view_->Rows()[r];
        const int key = static_cast<int>(field);
        const int top = g.inputTops[r];
        wxStaticText* label = inputLabels_[key];
        if (Input(field).kind == Kind::User) label->SetLabel(W(view_->UserLabel(key - static_cast<int>(In::User1))));
        label->Move(kLabelLeft, top + 4);
        label->Show();
        wxWindow* value = ValueControl(field);
        value->Move(kValueLeft, top);
        value->Show();
        if (auto hint = inputHints_.find(key); hint != inputHints_.end()) {
            hint->second->Move(kValueLeft + kValueWidth - 70, top + 4);
            hint->second->Show();
        }
    }
    typeBox_->SetSize(8, kTypeBoxTop, kFormWidth - 8, g.typeBoxBottom - kTypeBoxTop);
    int resultBottom = g.responseTop;
    for (std::size_t k = 0; k < view_->ResultRowsShown().size(); ++k) {
        const int key = static_cast<int>(view_->ResultRowsShown()[k]);
        resultLabels_[key]->Move(kLabelLeft, g.resultTops[k] + 2);
        resultLabels_[key]->Show();
        resultControls_[key]->Move(kValueLeft, g.resultTops[k]);
        resultControls_[key]->Show();
        resultBottom = g.resultTops[k] + resultControls_[key]->GetSize().GetHeight();
    }
    const int responseBottom = std::max(g.responseBottom, resultBottom + kRowHeight / 2);
    responseBox_->SetSize(8, g.responseTop, kFormWidth - 8, responseBottom - g.responseTop);
    const int buttonsTop = responseBottom + 8;
    int x = kLabelLeft;
    for (int id : {kOk, kClearButton, kLookupButton, kCloseButton}) {
        buttons_[id]->Move(x, buttonsTop);
        x += 100;
    }
    outer_->SetSize(4, 0, kFormWidth + 8, buttonsTop + 40);
}

void TellerFrame::ResizeToForm() {
    const wxSize outer = outer_->GetSize();
    SetClientSize(frame_.FrameWidth(outer.GetWidth()), CMainFrame::FrameHeight(outer.GetHeight()));
}

void TellerFrame::SetTitleFor(std::optional<TxType> type) { SetTitle(W(frame_.Title(type))); }

void TellerFrame::OnType(TxType type) {
    view_->OpenType(type);
    SetTitleFor(type);
    if (frame_.m_bAutomaticResize) ResizeToForm();
}

void TellerFrame::Focus(In field, bool selectAll) {
    wxWindow* w = ValueControl(field);
    if (!w) return;
    w->SetFocus();
    if (auto* t = dynamic_cast<wxTextCtrl*>(w); t && selectAll) {
        t->SelectAll();
        t->ShowPosition(t->GetLastPosition());
    }
}

void TellerFrame::FocusClearButton() { buttons_[kClearButton]->SetFocus(); }

void TellerFrame::Indicator(bool connected) {
    connect_->SetBitmapLabel(connected ? ButtonBitmap("Online", wxColour(30, 150, 60), 'D')
                                       : ButtonBitmap("Offline", wxColour(120, 120, 120), 'U'));
    connect_->Refresh();
    connect_->Update();
}

void TellerFrame::EnableForm(bool enable) { form_->Enable(enable); }

std::unique_ptr<fwd::CProgressDlg> TellerFrame::Progress() {
    return std::make_unique<fwd::ProgressWindow>(kLogoutTextId, kTellerModule, this);
}

bool TellerFrame::Call(std::string& approvalCode) {
    Prompt dlg(this, 173, "'CALL' Message Returned");
    dlg.sizer->Add(new wxStaticText(&dlg, wxID_ANY,
                                    "A 'CALL' response was received from VisaNet.  Call for voice "
                                    "authorization and enter the approval code."),
                   0, wxALL, 10);
    wxTextCtrl* edit = dlg.AddEdit(1096, "Approval Code:", 6);
    FilterKeys(edit, KeyFilter::Alnum);
    dlg.Finish();
    dlg.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        if (edit->GetValue().length() == 6) {
            dlg.EndModal(wxID_OK);
            return;
        }
        win32::message_box(0, "Approval Code must be 6 characters", {}, win32::kMbOk);
        edit->SetFocus();
    }, wxID_OK);
    if (dlg.ShowModal() != wxID_OK) return false;
    approvalCode = U(edit->GetValue());
    return true;
}

int TellerFrame::AuthorizationSuccessful(const std::string& approval, const std::string& message) {
    wxDialog dlg(this, 175, "Authorization Successful", wxDefaultPosition, wxDefaultSize, wxCAPTION);
    auto* sizer = new wxStaticBoxSizer(wxVERTICAL, &dlg, "Transaction Result");
    sizer->Add(new wxStaticText(&dlg, wxID_ANY, W("Approval Code:  " + approval)), 0, wxALL, 6);
    sizer->Add(new wxStaticText(&dlg, wxID_ANY, W("Response Message:  " + message)), 0, wxALL, 6);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const struct {
        int id;
        const char* text;
        int choice;
    } choices[] = {{1099, "Make Purchase", 1}, {1100, "Decline Purchase", 2}, {1101, "Save Authorization", 3}};
    for (const auto& c : choices) {
        auto* b = new wxButton(&dlg, c.id, c.text);
        b->Bind(wxEVT_BUTTON, [&dlg, choice = c.choice](wxCommandEvent&) { dlg.EndModal(choice); });
        row->Add(b, 0, wxALL, 6);
    }
    sizer->Add(row);
    dlg.SetEscapeId(wxID_CANCEL);
    dlg.SetSizerAndFit(sizer);
    const int answer = dlg.ShowModal();
    return answer >= 1 && answer <= 3 ? answer : 0;
}

bool TellerFrame::Lookup(std::string& sequenceNumber) {
    Prompt dlg(this, 180, "Lookup");
    wxTextCtrl* edit = dlg.AddEdit(1016, "Type in the Sequence Number to lookup:", 12);
    dlg.Finish();
    if (dlg.ShowModal() != wxID_OK) return false;
    sequenceNumber = U(edit->GetValue());
    return true;
}

bool TellerFrame::Login(CLoginDlg& model) {
    model.OnInitDialog();
    Prompt dlg(this, 182, "Login");
    wxTextCtrl* user = dlg.AddEdit(1085, "Username:", 256);
    wxTextCtrl* password = dlg.AddEdit(1156, "Password:", 256, wxTE_PASSWORD);
    dlg.sizer->Add(new wxStaticText(&dlg, wxID_ANY, "Store:"), 0, wxLEFT | wxTOP, 10);
    auto* store = new wxChoice(&dlg, 1157);
    for (const std::string& s : model.m_stores) store->Append(W(s));
    if (model.m_nSelected >= 0) store->SetSelection(model.m_nSelected);
    dlg.sizer->Add(store, 0, wxALL | wxEXPAND, 10);
    dlg.Finish();
    user->ChangeValue(W(model.m_strUser));
    (model.m_bFocusPassword ? password : user)->SetFocus();
    dlg.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        model.m_strUser = U(user->GetValue());
        model.m_strPassword = U(password->GetValue());
        model.m_strStore = store->GetSelection() == wxNOT_FOUND ? std::string() : U(store->GetStringSelection());
        if (model.OnOK()) {
            dlg.EndModal(wxID_OK);
            return;
        }
        password->SetFocus();
        password->SelectAll();
    }, wxID_OK);
    return dlg.ShowModal() == wxID_OK;
}

void TellerFrame::OnSettings() {
    wxDialog dlg(this, 134, "Settings");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* resize = new wxCheckBox(&dlg, 1082, "Automatically Resize View");
    auto* open = new wxCheckBox(&dlg, 1090, "Open Transaction");
    auto* type = new wxComboBox(&dlg, 1091, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
    auto* toolbar = new wxCheckBox(&dlg, 1086, "Display Toolbar");
    auto* login = new wxCheckBox(&dlg, 1159, "Login to Server at Startup");
    auto* predial = new wxCheckBox(&dlg, 1145, "Send Predial");
    auto* field = new wxComboBox(&dlg, 1149, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
    const std::string keys = win32::get_private_profile_keys("TransactionTypes", "NONE", 512, "ppaddr.ini");
    if (keys != "NONE")
        for (const std::string& k : win32::split_zero_separated(keys)) type->Append(W(k));
    const wxString current = W(options_.GetDefaultTransactionType());
    for (unsigned i = 0; i < type->GetCount(); ++i)
        if (type->GetString(i).CmpNoCase(current) == 0) type->SetSelection(static_cast<int>(i));
    for (int i = 1; i <= 9; ++i) field->Append(std::to_string(i));
    field->SetStringSelection(std::to_string(options_.GetPredialField()));
    resize->SetValue(options_.GetAutomaticResize());
    open->SetValue(options_.GetOpenTransaction());
    toolbar->SetValue(options_.GetDisplayToolbar());
    login->SetValue(options_.GetLoginAtStartup());
    predial->SetValue(options_.GetSendPredial());
    const auto enable = [&] {
        type->Enable(open->GetValue());
        field->Enable(predial->GetValue());
    };
    enable();
    open->Bind(wxEVT_CHECKBOX, [&](wxCommandEvent&) { enable(); });
    predial->Bind(wxEVT_CHECKBOX, [&](wxCommandEvent&) { enable(); });
    for (wxWindow* w : std::initializer_list<wxWindow*>{resize, open, type, toolbar, login, predial, field})
        sizer->Add(w, 0, wxALL | wxEXPAND, 5);
    sizer->Add(new wxStaticText(&dlg, wxID_ANY, "fields from the last field."), 0, wxALL, 5);
    sizer->Add(dlg.CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 10);
    dlg.SetSizerAndFit(sizer);
    if (dlg.ShowModal() != wxID_OK) return;
    options_.SetAutomaticResize(resize->GetValue());
    options_.SetOpenTransaction(open->GetValue());
    options_.SetDefaultTransactionType(U(type->GetValue()));
    options_.SetDisplayToolbar(toolbar->GetValue());
    options_.SetLoginAtStartup(login->GetValue());
    options_.SetSendPredial(predial->GetValue());
    options_.SetPredialField(std::atoi(U(field->GetValue()).c_str()));
    const bool shown = frame_.m_bBarShown;
    frame_.ReadOptions();
    frame_.m_bBarShown = shown;  // a changed Display Toolbar counts from the next start
    view_->ReadOptions();
}

void TellerFrame::OnUserFields() {
    wxDialog dlg(this, 176, "User Defined Settings");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const char* groups[] = {"User Defined1", "User Defined 2", "User Sequence Number"};
    const int checks[] = {1115, 1119, 1120}, edits[] = {1109, 1111, 1114};
    wxCheckBox* show[3];
    wxTextCtrl* label[3];
    for (int i = 0; i < 3; ++i) {
        auto* box = new wxStaticBoxSizer(wxHORIZONTAL, &dlg, groups[i]);
        show[i] = new wxCheckBox(&dlg, checks[i], "Display");
        show[i]->SetValue(options_.GetShowUser(i));
        box->Add(show[i], 0, wxALL, 5);
        box->Add(new wxStaticText(&dlg, wxID_ANY, "Label:"), 0, wxALL, 5);
        label[i] = new wxTextCtrl(&dlg, edits[i], W(options_.GetUserLabel(i)));
        box->Add(label[i], 1, wxALL, 5);
        sizer->Add(box, 0, wxALL | wxEXPAND, 5);
    }
    sizer->Add(dlg.CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 10);
    dlg.SetSizerAndFit(sizer);
    if (dlg.ShowModal() != wxID_OK) return;
    for (int i = 0; i < 3; ++i) {
        options_.SetShowUser(i, show[i]->GetValue());
        options_.SetUserLabel(i, U(label[i]->GetValue()));
    }
    view_->ReadOptions();
    view_->RelayoutKeepingValues();
    if (frame_.m_bAutomaticResize) ResizeToForm();
}

void TellerFrame::OnStoreInformation() {
    if (fwd::RunStoreEditor(this, fwd::kTellerStoreEditor, "Tessaro Store Editor") != win32::kIdOk) return;
    view_->FillStoreList();
    FillLists();
    ShowValues();
}

void TellerFrame::OnAbout() {
    wxDialog about(this, 100, "About yvclient");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(&about, wxID_ANY, kBaseTitle), 0, wxALL, 20);
    sizer->Add(new wxButton(&about, wxID_OK, "OK"), 0, wxALL | wxALIGN_CENTER, 10);
    about.SetSizerAndFit(sizer);
    about.ShowModal();
}

}  // namespace teller
