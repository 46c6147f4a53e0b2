#include "certs/windows/certdesk_windows.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statusbr.h>
#include <wx/strconv.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/wupdlock.h>

#include <ctime>
#include <fstream>
#include <future>

#include "certs/field_memory.h"
#include "certs/request_dialog.h"
#include "odbc/odbc.h"
#include "printer/page_device.h"
#include "printer/printer.h"
#include "ui/file_dialog.h"
#include "ui/font_dialog.h"
#include "ui/log_edit.h"
#include "ui/print_dialog.h"
#include "ui/report_list.h"
#include "ui/split_bar.h"
#include "win32/clock.h"
#include "win32/message_box.h"

namespace certs {
namespace {

constexpr const char* kAppTitle = "Vostrane Certificate Manager";
constexpr const char* kCertificateFilter =
    "Certificate Files (*.cer,*.crt,*.der)|*.cer;*.crt;*.der|All Files (*.*)|*.*||";

wxString W(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string U(const wxString& text) { return std::string(text.utf8_str()); }
// The kit's texts and the cells are single-byte code-page text: every byte shows as one
// character.
wxString CodePage(const std::string& text) { return wxString(text.data(), wxConvISO8859_1, text.size()); }

int Box(const std::string& text, unsigned style) {
    return win32::message_box(0, text, kAppTitle, style);
}

wxFont ProfileFont(const registry::Profile& profile, const char* face_key, const char* size_key) {
    return wxFont(wxFontInfo(profile.get_int("Settings", size_key, 10))
                      .FaceName(W(profile.get_string("Settings", face_key, "Courier")))
                      .Family(wxFONTFAMILY_TELETYPE)
                      .Encoding(wxFONTENCODING_ISO8859_1));
}

// A toolbar button's face: its letters on a plain 16 x 15 tile.
wxBitmap ButtonFace(const char* letters) {
    wxBitmap bitmap(16, 15);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxLIGHT_GREY_BRUSH);
    dc.Clear();
    dc.SetFont(wxFont(wxFontInfo(7).Family(wxFONTFAMILY_SWISS)));
    dc.SetTextForeground(*wxBLACK);
    const wxSize size = dc.GetTextExtent(letters);
    dc.DrawText(letters, (16 - size.x) / 2, (15 - size.y) / 2);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// The Browse button's faces: an open folder, pushed in one pixel while pressed ('D'), with a
// dotted frame while it has the focus ('F').
wxBitmap BrowseFace(char state) {
    constexpr int kW = 20, kH = 16;
    wxBitmap bitmap(kW, kH);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(192, 192, 192)));
    dc.Clear();
    const int d = state == 'D' ? 1 : 0;
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(wxColour(128, 128, 0)));
    dc.DrawRectangle(3 + d, 4 + d, 12, 9);
    dc.DrawRectangle(3 + d, 3 + d, 5, 2);
    dc.SetBrush(wxBrush(wxColour(255, 255, 0)));
    const wxPoint front[] = {{5 + d, 7 + d}, {17 + d, 7 + d}, {15 + d, 12 + d}, {3 + d, 12 + d}};
    dc.DrawPolygon(4, front);
    if (state == 'F') {
        dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_DOT));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(0, 0, kW, kH);
    }
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// A command prompt: the status bar text, then after "\n" the tool tip.
std::pair<wxString, wxString> Prompt(const char* text) {
    const wxString all(text);
    const int cut = all.Find('\n');
    if (cut == wxNOT_FOUND) return {all, all};
    return {all.Left(static_cast<size_t>(cut)), all.Mid(static_cast<size_t>(cut) + 1)};
}

}  // namespace

// ---- dialog-field memory over child windows ----

namespace {

std::vector<DialogControl> ReadControls(wxDialog& dialog, std::vector<wxWindow*>& windows) {
    std::vector<DialogControl> controls;
    for (wxWindow* w : dialog.GetChildren()) {
        DialogControl c;
        c.id = w->GetId();
        if (auto* combo = dynamic_cast<wxComboBox*>(w)) {
            c.kind = combo->HasFlag(wxCB_SIMPLE) ? DialogControl::kSimpleCombo
                                                 : DialogControl::kDropDownCombo;
            c.text = U(combo->GetValue());
            for (unsigned i = 0; i < combo->GetCount(); ++i) c.entries.push_back(U(combo->GetString(i)));
        } else if (auto* edit = dynamic_cast<wxTextCtrl*>(w)) {
            c.kind = edit->HasFlag(wxTE_PASSWORD) ? DialogControl::kPassword
                     : edit->HasFlag(wxTE_READONLY) ? DialogControl::kReadOnly
                                                   : DialogControl::kEdit;
            c.text = U(edit->GetValue());
        } else if (auto* check = dynamic_cast<wxCheckBox*>(w)) {
            c.kind = DialogControl::kButton;
            c.check = check->GetValue() ? 1 : 0;
        } else if (auto* radio = dynamic_cast<wxRadioButton*>(w)) {
            c.kind = DialogControl::kButton;
            c.check = radio->GetValue() ? 1 : 0;
        } else {
            continue;
        }
        controls.push_back(std::move(c));
        windows.push_back(w);
    }
    return controls;
}

void WriteControls(const std::vector<DialogControl>& controls, const std::vector<wxWindow*>& windows) {
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const DialogControl& c = controls[i];
        if (auto* combo = dynamic_cast<wxComboBox*>(windows[i])) {
            combo->Clear();
            for (const std::string& e : c.entries) combo->Append(W(e));
            combo->SetValue(W(c.text));
        } else if (auto* edit = dynamic_cast<wxTextCtrl*>(windows[i])) {
            if (c.kind == DialogControl::kEdit) edit->ChangeValue(W(c.text));
        } else if (auto* check = dynamic_cast<wxCheckBox*>(windows[i])) {
            check->SetValue(c.check != 0);
        } else if (auto* radio = dynamic_cast<wxRadioButton*>(windows[i])) {
            if (c.check) radio->SetValue(true);
        }
    }
}

}  // namespace

void RestoreDialogFields(const registry::Profile& profile, wxDialog& dialog) {
    std::vector<wxWindow*> windows;
    std::vector<DialogControl> controls = ReadControls(dialog, windows);
    RestoreDialogControls(profile, dialog.GetId(), controls);
    WriteControls(controls, windows);
}

void SaveDialogFields(registry::Profile& profile, wxDialog& dialog) {
    std::vector<wxWindow*> windows;
    std::vector<DialogControl> controls = ReadControls(dialog, windows);
    SaveDialogControls(profile, dialog.GetId(), controls);
    WriteControls(controls, windows);
}

// ---- the log pane ----

class LogPane : public LogSink {
  public:
    explicit LogPane(ui::LogEdit* text) : text_(text) {}
    // Workers log too: their lines reach the widget on the window thread, in order.
    void AppendLine(const std::string& line) override {
        if (!text_) return;
        if (wxIsMainThread()) {
            text_->AppendLine(CodePage(line));
        } else {
            ui::LogEdit* text = text_;
            text->CallAfter([text, shown = CodePage(line)] { text->AppendLine(shown); });
        }
    }

  private:
    ui::LogEdit* text_;
};

// ---- dialogs ----

namespace {

// Select Data Source (forms 134, 154, 155, 156): name, the system's data sources, user,
// password, PIN and, in 134 only, the role.
class DataSourceDialog : public wxDialog {
  public:
    DataSourceDialog(wxWindow* parent, int form, registry::Profile& profile)
        : wxDialog(parent, form, Caption(form)), form_(form), profile_(profile) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        name_ = new wxTextCtrl(this, 2030);
        list_ = new wxListBox(this, 2031, wxDefaultPosition, wxSize(260, 120), 0, nullptr,
                              wxLB_SORT | wxLB_SINGLE);
        user_ = new wxTextCtrl(this, 2018);
        password_ = new wxTextCtrl(this, 2019, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
        pin_ = new wxTextCtrl(this, 2001, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
        sizer->Add(name_, 0, wxEXPAND | wxALL, 4);
        sizer->Add(list_, 1, wxEXPAND | wxALL, 4);
        for (auto [label, control] :
             {std::pair{"&User ID:", user_}, {"&Password:", password_}, {"&PIN:", pin_}}) {
            sizer->Add(new wxStaticText(this, wxID_ANY, label), 0, wxLEFT | wxTOP, 4);
            sizer->Add(control, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
        }
        if (form == 134) {
            cardholder_ = new wxRadioButton(this, kCardholder, "Cardholder", wxDefaultPosition,
                                            wxDefaultSize, wxRB_GROUP);
            merchant_ = new wxRadioButton(this, kMerchant, "&Merchant");
            acquirer_ = new wxRadioButton(this, kAcquirer, "&Acquirer");
            for (wxRadioButton* r : {cardholder_, merchant_, acquirer_}) sizer->Add(r, 0, wxALL, 2);
        }
        sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 4);
        SetSizerAndFit(sizer);

        RestoreDialogFields(profile_, *this);
        SQLHENV environment = SQL_NULL_HENV;
        if (SQL_SUCCEEDED(odbc::AllocateEnvironment(environment))) {
            std::vector<std::string> names;
            odbc::ListDataSources(environment, names);
            for (const std::string& n : names) list_->Append(W(n));
            SQLFreeHandle(SQL_HANDLE_ENV, environment);
        }
        if (cardholder_ && !merchant_->GetValue() && !acquirer_->GetValue())
            cardholder_->SetValue(true);
        list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { name_->SetValue(e.GetString()); });
        list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { Accept(); });
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Accept(); }, wxID_OK);
    }

    int role() const {
        if (cardholder_)
            return acquirer_->GetValue() ? kAcquirer : merchant_->GetValue() ? kMerchant : kCardholder;
        return form_ == 155 ? kAcquirer : form_ == 156 ? kMerchant : kCardholder;
    }
    std::string name() const { return U(name_->GetValue()); }
    std::string user() const { return U(user_->GetValue()); }
    std::string password() const { return U(password_->GetValue()); }
    std::string pin() const { return U(pin_->GetValue()); }

  private:
    static wxString Caption(int form) {
        switch (form) {
            case 154: return "Select Cardholder Data Source";
            case 155: return "Select Acquirer Data Source";
            case 156: return "Select Merchant Data Source";
            default: return "Select Data Source";
        }
    }
    void Accept() {
        SaveDialogFields(profile_, *this);
        EndModal(wxID_OK);
    }

    int form_;
    registry::Profile& profile_;
    wxTextCtrl *name_, *user_, *password_, *pin_;
    wxListBox* list_;
    wxRadioButton *cardholder_ = nullptr, *merchant_ = nullptr, *acquirer_ = nullptr;
};

// Install S/Pay Toolkit (form 151): root certificate file, PIN twice and the seed region.
class InstallDialog : public wxDialog {
  public:
    InstallDialog(wxWindow* parent, Document& document, registry::Profile& profile)
        : wxDialog(parent, 151, "Install S/Pay Toolkit"),
          document_(document),
          profile_(profile),
          seed_(static_cast<std::uint32_t>(win32::clock::ticks())) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        auto* info = new wxStaticBoxSizer(wxVERTICAL, this, "Certificate Information");
        info->Add(new wxStaticText(this, wxID_ANY, "Select &file containing root certificate:"));
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        file_ = new wxTextCtrl(this, 2003, "", wxDefaultPosition, wxSize(280, -1));
        row->Add(file_, 1);
        auto* browse = new wxButton(this, 2004, "Browse");
        browse->SetBitmap(BrowseFace('U'));
        browse->SetBitmapPressed(BrowseFace('D'));
        browse->SetBitmapFocus(BrowseFace('F'));
        row->Add(browse);
        info->Add(row, 0, wxEXPAND);
        info->Add(new wxStaticText(this, wxID_ANY, "&Enter Personal Identity Number (PIN):"));
        pin_ = new wxTextCtrl(this, 2001, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
        info->Add(pin_, 0, wxEXPAND);
        info->Add(new wxStaticText(this, wxID_ANY, "&Confirm Personal Identity Number (PIN):"));
        confirm_ = new wxTextCtrl(this, 2002, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
        info->Add(confirm_, 0, wxEXPAND);
        sizer->Add(info, 0, wxEXPAND | wxALL, 6);
        region_ = new wxStaticBoxSizer(wxVERTICAL, this, "Random Seed Region");
        region_->GetStaticBox()->SetId(2007);
        region_->Add(new wxStaticText(this, wxID_ANY, "Move mouse here to generate random number seed."),
                     0, wxALL, 12);
        gauge_ = new wxGauge(this, 2006, static_cast<int>(setkit::desk::kSeedSize));
        region_->Add(gauge_, 0, wxEXPAND | wxALL, 6);
        sizer->Add(region_, 1, wxEXPAND | wxALL, 6);
        sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
        SetSizerAndFit(sizer);

        RestoreDialogFields(profile_, *this);
        file_->SetFocus();
        browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Browse(); });
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Ok(); }, wxID_OK);
        // Moves over any child count as moves over the dialog.
        std::vector<wxWindow*> windows = {this};
        for (wxWindow* child : GetChildren()) windows.push_back(child);
        for (wxWindow* w : windows)
            w->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
                Moved(e);
                e.Skip();
            });
    }

  private:
    void Moved(wxMouseEvent& e) {
        const wxPoint screen =
            static_cast<wxWindow*>(e.GetEventObject())->ClientToScreen(e.GetPosition());
        const wxRect box = region_->GetStaticBox()->GetScreenRect();
        seed_.Move(screen.x, screen.y, box.Contains(screen),
                   static_cast<std::uint32_t>(std::time(nullptr)),
                   static_cast<std::uint32_t>(win32::clock::ticks()));
        gauge_->SetValue(static_cast<int>(seed_.gathered()));
    }
    void Browse() {
        ui::FileDialogRequest request;
        request.title = "Open";
        request.filter = kCertificateFilter;
        request.initial = profile_.get_string("Settings", "InstallStartDir");
        const std::vector<std::string> chosen = ui::RunFileDialog(this, request);
        if (chosen.empty()) return;
        profile_.write_string("Settings", "InstallStartDir", chosen.front());
        file_->SetValue(W(chosen.front()));
    }
    void Ok() {
        if (!seed_.complete()) {
            Box("Not enough random data gas been supplied.", win32::kMbOk);
            return;
        }
        SaveDialogFields(profile_, *this);
        wxBusyCursor wait;
        const Document::InstallStep step = document_.Install(
            U(pin_->GetValue()), U(confirm_->GetValue()), seed_, U(file_->GetValue()), [] {
                return Box("Warning. All existing certificates, passwords and keys in the data "
                           "source will be DESTROYED.\nAre you sure you want to do this?",
                           win32::kMbOkCancel | win32::kMbIconWarning) == win32::kIdOk;
            });
        if (step == Document::InstallStep::kPinMismatch)
            Box("The pin number you have entered was not correctly confirmed.",
                win32::kMbOk | win32::kMbIconError);
        EndModal(wxID_OK);
    }

    Document& document_;
    registry::Profile& profile_;
    SeedGatherer seed_;
    wxTextCtrl *file_, *pin_, *confirm_;
    wxStaticBoxSizer* region_;
    wxGauge* gauge_;
};

// Connection Settings (form 162): the proxy box, its address and port.
class ConnectionDialog : public wxDialog {
  public:
    ConnectionDialog(wxWindow* parent, registry::Profile& profile)
        : wxDialog(parent, 162, "Connection Settings"), profile_(profile) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        proxy_ = new wxCheckBox(this, 2094, "&Connect through a proxy server.");
        sizer->Add(proxy_, 0, wxALL, 6);
        auto* row = new wxFlexGridSizer(3, 4, 4);
        row->Add(new wxStaticText(this, wxID_ANY, "&Address of  proxy to use"));
        row->AddSpacer(1);
        row->Add(new wxStaticText(this, wxID_ANY, "&Port"));
        address_ = new wxTextCtrl(this, 2095, "", wxDefaultPosition, wxSize(220, -1));
        row->Add(address_);
        row->Add(new wxStaticText(this, wxID_ANY, ":"), 0, wxALIGN_CENTER_VERTICAL);
        port_ = new wxTextCtrl(this, 2096, "", wxDefaultPosition, wxSize(70, -1));
        row->Add(port_);
        sizer->Add(row, 0, wxALL, 6);
        sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
        SetSizerAndFit(sizer);
        RestoreDialogFields(profile_, *this);
        Apply();
        proxy_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { Apply(); });
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            SaveDialogFields(profile_, *this);
            EndModal(wxID_OK);
        }, wxID_OK);
    }
    bool proxy() const { return proxy_->GetValue(); }
    std::string address() const { return U(address_->GetValue()); }
    std::string port() const { return U(port_->GetValue()); }

  private:
    void Apply() {
        address_->Enable(proxy_->GetValue());
        port_->Enable(proxy_->GetValue());
    }
    registry::Profile& profile_;
    wxCheckBox* proxy_;
    wxTextCtrl *address_, *port_;
};

// A read-only text in Courier with OK: the value viewer (157) and About (100).
void ShowText(wxWindow* parent, int id, const wxString& caption, const wxString& text,
              bool courier, int text_id) {
    wxDialog dialog(parent, id, caption, wxDefaultPosition, wxDefaultSize,
                    wxDEFAULT_DIALOG_STYLE | (courier ? wxRESIZE_BORDER : 0));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (courier) {
        auto* edit = new wxTextCtrl(&dialog, text_id, text, wxDefaultPosition, wxSize(600, 240),
                                    wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL | wxTE_DONTWRAP);
        edit->SetFont(wxFont(wxFontInfo(10).FaceName("Courier").Family(wxFONTFAMILY_TELETYPE)));
        sizer->Add(edit, 1, wxEXPAND | wxALL, 6);
    } else {
        sizer->Add(new wxStaticText(&dialog, text_id, text), 0, wxALL, 16);
    }
    sizer->Add(dialog.CreateButtonSizer(wxOK), 0, wxEXPAND | wxALL, 6);
    dialog.SetSizerAndFit(sizer);
    dialog.ShowModal();
}

}  // namespace

bool RunRegistrationForm(wxWindow* parent, registry::Profile& profile,
                         std::vector<FormField>& fields, int id_base) {
    if (fields.empty()) return false;
    const FormLayout layout = LayoutRegistrationForm(static_cast<int>(fields.size()), id_base);
    wxDialog dialog(parent, 145, "Registration Form");
    dialog.SetClientSize(layout.width, layout.height);
    auto place = [](wxWindow* w, const Rect& r) { w->SetSize(r.x, r.y, r.width, r.height); };
    place(new wxStaticBox(&dialog, 2051, "Registration Information"), layout.group);
    std::vector<wxTextCtrl*> edits;
    for (std::size_t i = 0; i < layout.edits.size(); ++i) {
        place(new wxStaticText(&dialog, 2057 + static_cast<int>(i), W(fields[i].name)), layout.labels[i]);
        auto* edit = new wxTextCtrl(&dialog, layout.edit_ids[i], W(fields[i].value));
        place(edit, layout.edits[i]);
        edits.push_back(edit);
    }
    place(new wxButton(&dialog, wxID_OK, "OK"), layout.ok);
    place(new wxButton(&dialog, wxID_CANCEL, "Cancel"), layout.cancel);
    // Keyed by the renumbered ids, so each role keeps its own entries.
    if (profile.get_int("Settings", "spayset", 0) == 1) RestoreDialogFields(profile, dialog);
    dialog.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        std::vector<std::string> texts;
        for (wxTextCtrl* e : edits) texts.push_back(U(e->GetValue()));
        AcceptRegistrationForm(fields, texts);
        SaveDialogFields(profile, dialog);
        dialog.EndModal(wxID_OK);
    }, wxID_OK);
    return dialog.ShowModal() == wxID_OK;
}

// ---- the main frame ----

MainFrame::MainFrame()
    : wxFrame(nullptr, wxID_ANY, kAppTitle, wxDefaultPosition, wxSize(900, 640)),
      profile_("Vostrane\\QVN", "certdesk") {
    document_.ReadSettings(profile_);

    struct Item {
        int id;
        const char* text;
        const char* prompt;
        wxItemKind kind = wxITEM_NORMAL;
    };
    auto add = [](wxMenu* menu, std::initializer_list<Item> items) {
        for (const Item& i : items) {
            if (i.id == 0) {
                menu->AppendSeparator();
                continue;
            }
            menu->Append(i.id, i.text, i.prompt ? Prompt(i.prompt).first : wxString(), i.kind);
        }
        return menu;
    };
    auto* bar = new wxMenuBar;
    bar->Append(add(new wxMenu, {{kCmdOpen, "&Open...\tCtrl+O", "Open a data source."},
                                 {kCmdPrint, "&Print...\tCtrl+P", "Print the table."},
                                 {kCmdPrintSetup, "P&rint Setup...", "Change the printer."},
                                 {0, nullptr, nullptr},
                                 {kCmdExit, "E&xit", "Quit the application."}}),
                "&File");
    bar->Append(add(new wxMenu, {{kCmdToolbar, "&Toolbar", "Show or hide the toolbar.", wxITEM_CHECK},
                                 {kCmdStatusBar, "&Status Bar", "Show or hide the status bar.", wxITEM_CHECK},
                                 {0, nullptr, nullptr},
                                 {1200, "&Certificate View", "Certificate\nCert", wxITEM_CHECK},
                                 {1300, "Certificate &Transfer View", "Certificate Transfer\nCertificate Transfer", wxITEM_CHECK},
                                 {1400, "&KeySet View", "KeySet\nKeySet", wxITEM_CHECK},
                                 {1500, "&Merchant Brand View", "Merchant Brand\nMerchant Brand", wxITEM_CHECK},
                                 {1600, "Configuration &View", "Configuration\nConfiguration", wxITEM_CHECK},
                                 {0, nullptr, nullptr},
                                 {kCmdFont, "&Font", nullptr},
                                 {kCmdHideText, "&Hide Unprintable Strings", "Hide Unprintable Strings", wxITEM_CHECK},
                                 {kCmdHideColumns, "Hide &Unprintable Columns", "Hide Unprintable Columns", wxITEM_CHECK},
                                 {kCmdHexView, "He&xadecimal display", "Hexadecimal display", wxITEM_CHECK},
                                 {0, nullptr, nullptr},
                                 {kCmdStop, "Sto&p", "Stop Transaction\nStop"},
                                 {kCmdRefresh, "&Refresh\tF5", "Refresh"}}),
                "&View");
    bar->Append(add(new wxMenu, {{kCmdInstall, "&Install Root Certificate", "Install S/Pay Toolkit"},
                                 {0, nullptr, nullptr},
                                 {kCmdRequest, "&Request New Certificate", "Request New Certificate"},
                                 {kCmdLoad, "&Load Certificates", "Load one or more certificates."},
                                 {0, nullptr, nullptr},
                                 {kCmdAddKeySet, "&Add New Keyset", "Add New Keyset"},
                                 {kCmdLoadKeySet, "Load &Key Set", nullptr},
                                 {0, nullptr, nullptr},
                                 {kCmdAddBrand, "Add &Merchant Brand", nullptr},
                                 {kCmdGatewayCert, "Request Gateway Certificate", nullptr},
                                 {0, nullptr, nullptr},
                                 {kCmdDelete, "Delete &Record\tDel", "Delete Record\nDelete Record"},
                                 {kCmdSave, "&Save Certificate to file", "Save Certificate to file\nSave Certificate"},
                                 {0, nullptr, nullptr},
                                 {kCmdConnection, "&Setup Internet Connection", nullptr}}),
                "&Tools");
    bar->Append(add(new wxMenu, {{kCmdAbout, "&About certdesk...", "Display program information."}}),
                "&Help");
    SetMenuBar(bar);

    auto* tools = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
    tools->SetToolBitmapSize(wxSize(16, 15));
    auto tool = [&](int id, const char* face, const char* prompt) {
        const auto [status, tip] = Prompt(prompt);
        tools->AddTool(id, wxEmptyString, ButtonFace(face), tip, wxITEM_NORMAL);
        tools->SetToolLongHelp(id, status);
    };
    tool(kCmdOpen, "O", "Open\nOpen");
    tool(kCmdSave, "S", "Save Certificate to file\nSave Certificate");
    selector_ = new wxChoice(tools, kSelectorId, wxDefaultPosition, wxSize(140, -1));
    for (int t = kCertificateTable; t <= kConfigurationTable; t += 100) selector_->Append(W(TableName(t)));
    tools->AddControl(selector_);
    tool(kCmdPrint, "P", "Print\nPrint");
    tools->AddSeparator();
    tool(1200, "C", "Certificate\nCert");
    tool(1300, "T", "Certificate Transfer\nCertificate Transfer");
    tool(1400, "K", "KeySet\nKeySet");
    tool(1500, "M", "Merchant Brand\nMerchant Brand");
    tool(1600, "G", "Configuration\nConfiguration");
    tools->AddSeparator();
    tool(kCmdDelete, "D", "Delete Record\nDelete Record");
    tool(kCmdStop, "X", "Stop Transaction\nStop");
    tool(kCmdAbout, "?", "About\nAbout");
    tools->Realize();

    CreateStatusBar(4);
    const int widths[] = {-1, 40, 40, 40};
    GetStatusBar()->SetStatusWidths(4, widths);
    SetStatusText("Ready", 0);

    split_ = new ui::SplitView(this, wxID_ANY, 25);
    list_ = new ui::ReportList(split_, wxID_ANY, [this](long row, long column) {
        const auto r = static_cast<std::size_t>(row), c = static_cast<std::size_t>(column);
        return r < cells_.size() && c < cells_[r].size() ? CodePage(cells_[r][c]) : wxString();
    });
    log_text_ = new ui::LogEdit(split_, wxID_ANY);
    list_->SetFont(ProfileFont(profile_, "Listfont", "Listfontsize"));
    log_text_->SetFont(ProfileFont(profile_, "Logfont", "Logfontsize"));
    split_->SetPanes(list_, log_text_);
    log_ = std::make_unique<LogPane>(log_text_);
    for (int role : {kCardholder, kMerchant, kAcquirer}) {
        RoleContext& context = document_.Context(role);
        context.log = log_.get();
        context.locale = CurrentLocaleFormat();
        context.form = [this](std::vector<FormField>& fields, int id_base) {
            if (wxIsMainThread()) return RunRegistrationForm(this, profile_, fields, id_base);
            // A request worker's form is shown on the window thread; the worker waits for it.
            std::promise<bool> shown;
            std::future<bool> answer = shown.get_future();
            CallAfter([this, &shown, &fields, id_base] {
                shown.set_value(RunRegistrationForm(this, profile_, fields, id_base));
            });
            return answer.get();
        };
    }

    table_ = profile_.get_int("Settings", "View", kCertificateTable);
    if (TableColumns(table_).empty()) table_ = kCertificateTable;
    flags_.locale = CurrentLocaleFormat();
    flags_.hexadecimal = profile_.get_int("Settings", "HexView", 0) != 0;
    flags_.hide_unprintable = profile_.get_int("Settings", "HideText", 0) != 0;
    hide_columns_ = profile_.get_int("Settings", "HideCols", 0) != 0;
    sort_.column = profile_.get_int("Settings", "SortItem", 0);
    sort_.reverse = profile_.get_int("Settings", "ReverseSort", 0) != 0;
    sort_.table_id = table_;
    ShowTable(table_);

    auto on = [this](int id, auto handler) {
        Bind(wxEVT_MENU, [handler](wxCommandEvent&) { handler(); }, id);
    };
    on(kCmdOpen, [this] { Open(); });
    on(kCmdInstall, [this] { Install(); });
    on(kCmdLoad, [this] { Load(); });
    on(kCmdDelete, [this] { Delete(); });
    on(kCmdSave, [this] { Save(); });
    on(kCmdRefresh, [this] { ShowTable(table_); });
    on(kCmdStop, [this] { document_.transport.busy = 0; });
    on(kCmdConnection, [this] { ConnectionSettings(); });
    on(kCmdRequest, [this] { Request(kRequestCertificate); });
    on(kCmdAddKeySet, [this] { Request(kAddKeySet); });
    on(kCmdAddBrand, [this] { Request(kAddMerchantBrand); });
    on(kCmdGatewayCert, [this] { Request(kRequestGateway); });
    requests_ = std::make_unique<Requests>(document_);
    // Posted, not waited for: command 101 opens a modal dialog whose OK starts the next worker,
    // which first joins the one that sent it.
    requests_->send_command = requests_->post_command = [this](int command) {
        CallAfter([this, command] { OnRequestCommand(command); });
    };
    requests_->show_request_dialog = [this](int form) { RunRequestDialog(form); };
    on(kCmdAbout, [this] { About(); });
    on(kCmdPrint, [this] { Print(false); });
    on(kCmdPrintPreview, [this] { Print(true); });
    on(kCmdPrintSetup, [this] {
        ui::PrintSetup setup;
        setup.printer = printer::default_printer();
        setup.printers = {setup.printer};
        for (const std::string& q : printer::spooler_queues()) setup.printers.push_back("LP:" + q);
        if (ui::RunPrintDialog(this, setup)) printer::set_default_printer(setup.printer);
    });
    on(kCmdExit, [this] { Close(); });
    on(kCmdHexView, [this] {
        flags_.hexadecimal = !flags_.hexadecimal;
        ShowTable(table_);
    });
    on(kCmdHideText, [this] {
        flags_.hide_unprintable = !flags_.hide_unprintable;
        ShowTable(table_);
    });
    on(kCmdHideColumns, [this] {
        hide_columns_ = !hide_columns_;
        ApplyHiddenColumns();
    });
    on(kCmdFont, [this] {
        if (wxWindow::FindFocus() == list_)
            ChooseFont(*list_, "Listfont", "Listfontsize");
        else
            ChooseFont(*log_text_, "Logfont", "Logfontsize");
    });
    on(kCmdCopy, [this] { log_text_->Copy(); });
    on(kCmdSelectAll, [this] { log_text_->SelectAll(); });
    on(kCmdClear, [this] { log_text_->Clear(); });
    on(kCmdToolbar, [this] {
        GetToolBar()->Show(!GetToolBar()->IsShown());
        SendSizeEvent();
    });
    on(kCmdStatusBar, [this] {
        GetStatusBar()->Show(!GetStatusBar()->IsShown());
        SendSizeEvent();
    });
    on(kCmdProcessWaiting, [this] {
        document_.ProcessWaiting([this](int role, int form) { return OpenWithDialog(form, role); });
        ShowTable(table_);
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { ShowTable(e.GetId() - 1000); }, kCmdFirstTable,
         kCmdLastTable);
    selector_->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
        wxCommandEvent command(wxEVT_MENU, kCmdFirstTable + 100 * e.GetSelection());
        ProcessWindowEvent(command);
    });

    auto enable = [this](int id, auto rule) {
        Bind(wxEVT_UPDATE_UI, [rule](wxUpdateUIEvent& e) { e.Enable(rule()); }, id);
    };
    enable(kCmdLoad, [this] { return HasKit(); });
    enable(kCmdRefresh, [this] { return HasKit(); });
    enable(kCmdPrint, [this] { return HasKit(); });
    enable(kCmdAddKeySet, [this] { return HasKit(); });
    enable(kCmdRequest, [this] { return HasKit() && !document_.transport.busy; });
    enable(kCmdAddBrand, [this] {
        return HasKit() && (document_.role() == kMerchant || document_.role() == kAcquirer);
    });
    enable(kCmdGatewayCert, [this] { return HasKit() && document_.role() == kMerchant; });
    enable(kCmdLoadKeySet, [] { return false; });
    enable(kCmdStop, [this] { return document_.transport.busy != 0; });
    enable(kCmdDelete, [this] {
        return HasKit() && table_ != kConfigurationTable && list_->GetSelectedItemCount() > 0;
    });
    enable(kCmdSave, [this] {
        return HasKit() && table_ == kCertificateTable && list_->GetSelectedItemCount() > 0;
    });
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        e.Enable(HasKit());
        e.Check(e.GetId() - 1000 == table_);
    }, kCmdFirstTable, kCmdLastTable);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(flags_.hexadecimal); }, kCmdHexView);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(flags_.hide_unprintable); }, kCmdHideText);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(hide_columns_); }, kCmdHideColumns);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(GetToolBar()->IsShown()); }, kCmdToolbar);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(GetStatusBar()->IsShown()); }, kCmdStatusBar);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(HasKit()); }, kSelectorId);

    list_->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) {
        sort_.Click(table_, e.GetColumn());
        ShowRows();
    });
    // Starting to drag a row takes the drag's column as the sort column, without sorting.
    list_->Bind(wxEVT_LIST_BEGIN_DRAG, [this](wxListEvent& e) {
        int flags = 0;
        long column = -1;
        list_->HitTest(e.GetPoint(), flags, &column);
        if (column >= 0) sort_.Click(table_, static_cast<int>(column));
    });
    list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { ViewCell(e.GetIndex()); });
    // The cell under the mouse is outlined; scrolling takes the outline away.
    wxWindow* cells = list_->CellWindow();
    for (auto& side : outline_sides_) {
        side = new wxWindow(cells, wxID_ANY, wxDefaultPosition, wxSize(1, 1), wxBORDER_NONE);
        side->SetBackgroundColour(*wxBLACK);
        side->Hide();
    }
    cells->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
        OutlineCellAt(e.GetPosition());
        e.Skip();
    });
    cells->Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
        EraseOutline();
        e.Skip();
    });
    for (wxWindow* w : {static_cast<wxWindow*>(list_), cells})
        w->Bind(wxEVT_SCROLLWIN_THUMBTRACK, [this](wxScrollWinEvent& e) {
            EraseOutline();
            e.Skip();
        });
    list_->Bind(wxEVT_LIST_ITEM_RIGHT_CLICK, [this](wxListEvent&) { ListMenu(); });
    list_->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) { ListMenu(); });
    log_text_->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) { LogMenu(); });
    log_text_->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
        long from = 0, to = 0;
        log_text_->GetSelection(&from, &to);
        if (e.RightIsDown() && from == 5 && to == 10) Box(kAppTitle, win32::kMbOk);
        e.Skip();
    });
    // The lock keys' indicators.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
        e.Skip();
        const std::pair<wxKeyCode, const char*> keys[] = {{WXK_CAPITAL, "CAP"}, {WXK_NUMLOCK, "NUM"}};
        for (int i = 0; i < 2; ++i) {
            const wxString text = wxGetKeyState(keys[i].first) ? keys[i].second : "";
            if (GetStatusBar()->GetStatusText(i + 1) != text) SetStatusText(text, i + 1);
        }
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        StoreWidths();
        profile_.write_int("Settings", "View", table_);
        profile_.write_int("Settings", "HexView", flags_.hexadecimal ? 1 : 0);
        profile_.write_int("Settings", "HideText", flags_.hide_unprintable ? 1 : 0);
        profile_.write_int("Settings", "HideCols", hide_columns_ ? 1 : 0);
        profile_.write_int("Settings", "SortItem", sort_.column < 0 ? 0 : sort_.column);
        profile_.write_int("Settings", "ReverseSort", sort_.reverse ? 1 : 0);
        for (auto [window, face, size] : {std::tuple{static_cast<wxWindow*>(list_), "Listfont", "Listfontsize"},
                                          {static_cast<wxWindow*>(log_text_), "Logfont", "Logfontsize"}}) {
            profile_.write_string("Settings", face, U(window->GetFont().GetFaceName()));
            profile_.write_int("Settings", size, window->GetFont().GetPointSize());
        }
        document_.WriteSettings(profile_);
        for (int role : {kCardholder, kMerchant, kAcquirer}) document_.Context(role).log = nullptr;
        e.Skip();
    });
}

MainFrame::~MainFrame() = default;

wxListCtrl& MainFrame::list() { return *list_; }
wxTextCtrl& MainFrame::log() { return *log_text_; }

bool MainFrame::HasKit() { return document_.current() && document_.current()->kit; }

void MainFrame::UpdateTitle() {
    const std::string title = document_.Title(TableName(table_));
    SetTitle(title.empty() ? wxString(kAppTitle) : W(title));
}

void MainFrame::StoreWidths() {
    if (!columns_shown_) return;
    const auto& columns = TableColumns(table_);
    for (int i = 0; i < list_->GetColumnCount() && i < static_cast<int>(columns.size()); ++i) {
        const int width = list_->GetColumnWidth(i);
        // A column that Hide Unprintable Columns shrank keeps its own width.
        if (width > 0) profile_.write_int("Column Widths", std::to_string(table_ + i), width);
    }
}

void MainFrame::ShowTable(int table) {
    // Without a kit the list keeps what it shows.
    if (columns_shown_ && !HasKit()) {
        UpdateTitle();
        return;
    }
    StoreWidths();
    table_ = table;
    list_->ClearAll();
    const auto& columns = TableColumns(table_);
    for (std::size_t i = 0; i < columns.size(); ++i)
        list_->AppendColumn(columns[i].title, wxLIST_FORMAT_LEFT,
                            profile_.get_int("Column Widths", std::to_string(table_ + static_cast<int>(i)), 100));
    columns_shown_ = true;
    rows_.clear();
    if (HasKit())
        ReadTable(setkit::desk::Connection(document_.current()->kit), table_, rows_,
                  [this](SQLRETURN r, SQLHSTMT s) { document_.current()->SqlError(r, s); });
    ShowRows();
    selector_->SetSelection((table_ - kCertificateTable) / 100);
    UpdateTitle();
}

std::vector<std::vector<std::string>> MainFrame::Cells() const {
    const auto& columns = TableColumns(table_);
    std::vector<std::vector<std::string>> cells;
    for (const Row& row : rows_) {
        std::vector<std::string> texts;
        for (std::size_t c = 0; c < columns.size(); ++c) texts.push_back(RenderCell(columns[c], row[c], flags_));
        cells.push_back(std::move(texts));
    }
    return cells;
}

void MainFrame::ShowRows() {
    EraseOutline();
    const auto& columns = TableColumns(table_);
    if (sort_.table_id == table_ && sort_.column >= 0 &&
        sort_.column < static_cast<int>(columns.size()))
        SortRows(rows_, columns[static_cast<std::size_t>(sort_.column)], sort_.column, sort_.reverse);
    if (list_->GetItemCount() > 0) list_->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    cells_ = Cells();
    list_->SetRows(static_cast<long>(cells_.size()));
    if (hide_columns_) ApplyHiddenColumns();
}

void MainFrame::ApplyHiddenColumns() {
    const auto& columns = TableColumns(table_);
    const std::vector<bool> hidden = UnprintableColumns(cells_, columns.size());
    wxWindowUpdateLocker freeze(list_);
    for (std::size_t c = 0; c < hidden.size(); ++c) {
        if (!hidden[c]) continue;
        list_->SetColumnWidth(static_cast<int>(c), hide_columns_ ? 0 : 100);
    }
}

std::vector<long> MainFrame::Selected() {
    std::vector<long> items;
    for (long i = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = list_->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        items.push_back(i);
    return items;
}

int MainFrame::OpenWithDialog(int dialog_id, int) {
    DataSourceDialog dialog(this, dialog_id, profile_);
    if (dialog.ShowModal() != wxID_OK) return 1;
    wxBusyCursor wait;
    const int r = document_.OpenDataSource(dialog.role(), dialog.name(), dialog.user(),
                                           dialog.password(), dialog.pin(), true);
    ShowTable(table_);
    return r;
}

void MainFrame::Open() { OpenWithDialog(134, 0); }

void MainFrame::Install() {
    DataSourceDialog source(this, 134, profile_);
    if (source.ShowModal() != wxID_OK) return;
    document_.OpenDataSource(source.role(), source.name(), source.user(), source.password(),
                             source.pin(), false);
    InstallDialog dialog(this, document_, profile_);
    if (dialog.ShowModal() == wxID_OK) {
        wxBusyCursor wait;
        document_.Reopen();
    }
    ShowTable(table_);
}

void MainFrame::Load() {
    ui::FileDialogRequest request;
    request.title = "Select one or more certificate files to load.";
    request.filter = kCertificateFilter;
    request.initial = profile_.get_string("Settings", "InsertStartDir");
    request.multiple = true;
    const std::vector<std::string> files = ui::RunFileDialog(this, request);
    if (files.empty()) return;
    profile_.write_string("Settings", "InsertStartDir", files.front());
    {
        wxBusyCursor wait;
        document_.LoadCertificates(files);
    }
    ShowTable(table_);
}

void MainFrame::Delete() {
    if (!HasKit() || table_ == kConfigurationTable) return;
    const std::vector<long> items = Selected();
    if (items.empty()) return;
    if (Box("Are you sure you want to delete " + std::to_string(items.size()) + " record(s).",
            win32::kMbYesNo | win32::kMbIconQuestion) != win32::kIdYes)
        return;
    setkit::desk::Kit* kit = document_.current()->kit;
    auto text = [](const Value& v) { return std::string(v.bytes.begin(), v.bytes.end()); };
    for (long item : items) {
        const Row& row = rows_[static_cast<std::size_t>(item)];
        switch (table_) {
            case kCertificateTable: setkit::desk::DeleteCertificate(kit, text(row[8]), text(row[10])); break;
            case kTransferTable: setkit::desk::DeleteCertificateTransfer(kit, text(row[16])); break;
            case kKeySetTable: setkit::desk::DeleteKeySet(kit, row[2].number); break;
            case kBrandTable:
                setkit::desk::DeleteMerchantBrand(kit, row[2].type, text(row[2]), row[3].type, text(row[3]));
                break;
            default: break;
        }
    }
    ShowTable(table_);
}

void MainFrame::Save() {
    const std::vector<long> items = Selected();
    if (items.empty() || table_ != kCertificateTable) return;
    ui::FileDialogRequest request;
    request.title = "Save As";
    request.filter = kCertificateFilter;
    request.initial = profile_.get_string("Settings", "SaveStartDir");
    request.default_extension = "crt";
    request.save = true;
    request.overwrite_prompt = true;
    const std::vector<std::string> chosen = ui::RunFileDialog(this, request);
    if (chosen.empty()) return;
    const Value& der = rows_[static_cast<std::size_t>(items.front())][5];
    std::ofstream file(chosen.front(), std::ios::binary | std::ios::trunc);
    if (!file) return;
    file.write(reinterpret_cast<const char*>(der.bytes.data()), static_cast<std::streamsize>(der.bytes.size()));
    if (file.flush()) profile_.write_string("Settings", "SaveStartDir", chosen.front());
}

void MainFrame::ViewCell(long item) {
    if (item < 0 || static_cast<std::size_t>(item) >= rows_.size()) return;
    const auto& columns = TableColumns(table_);
    const wxPoint at = list_->ScreenToClient(wxGetMousePosition());
    std::vector<int> widths;
    for (int c = 0; c < list_->GetColumnCount(); ++c) widths.push_back(list_->GetColumnWidth(c));
    int flags = 0;
    long column = -1;
    list_->HitTest(at, flags, &column);
    if (column < 0) column = ColumnAt(at.x + list_->GetScrollPos(wxHORIZONTAL), widths);
    if (column < 0 || column >= static_cast<long>(columns.size())) return;
    const auto c = static_cast<std::size_t>(column);
    wxString text = CodePage(ViewerText(columns[c], rows_[static_cast<std::size_t>(item)][c]));
    text.Replace("\r\n", "\n");
    ShowText(this, 157, "Hex", text, true, 2090);
}

void MainFrame::ChooseFont(wxWindow& target, const char* face_key, const char* size_key) {
    ui::FontChoice font{U(target.GetFont().GetFaceName()), target.GetFont().GetPointSize()};
    if (!ui::RunFontDialog(this, font)) return;
    target.SetFont(wxFont(wxFontInfo(font.points).FaceName(W(font.face)).Family(wxFONTFAMILY_TELETYPE)));
    profile_.write_string("Settings", face_key, font.face);
    profile_.write_int("Settings", size_key, font.points);
    target.Refresh();
}

void MainFrame::Print(bool preview) {
    if (!HasKit()) return;
    const auto& cells = cells_;
    const std::string source = document_.current()->data_source();
    if (preview) {
        printer::RecordingPageDevice device;
        PrintTable(device, source, table_, cells);
        if (device.documents().empty()) return;
        ui::ShowPrintPreview(this, "Print Preview",
                             ui::PrintPreview(device.documents().front().pages, device.printable_area()));
        return;
    }
    ui::PrintSetup setup;
    setup.printer = printer::default_printer();
    setup.printers = {setup.printer};
    for (const std::string& q : printer::spooler_queues()) setup.printers.push_back("LP:" + q);
    if (!ui::RunPrintDialog(this, setup)) return;
    std::unique_ptr<printer::PageDevice> device = printer::open_page_device(setup.printer);
    if (!device || !PrintTable(*device, source, table_, cells))
        Box("The table could not be printed.", win32::kMbOk | win32::kMbIconError);
}

void MainFrame::ConnectionSettings() {
    ConnectionDialog dialog(this, profile_);
    if (dialog.ShowModal() != wxID_OK) return;
    document_.transport.set_proxy({dialog.address(), dialog.port(), dialog.proxy() ? 1 : 0});
}

void MainFrame::About() {
    ShowText(this, 100, "About Certificate Manager", "Certificate Manager Version 1.0", false, wxID_ANY);
}

void MainFrame::OutlineCellAt(const wxPoint& at) {
    int flags = 0;
    long column = -1;
    const long row = list_->HitTest(at, flags, &column);
    if (row < 0) {
        column = -1;
    } else if (column < 0) {
        std::vector<int> widths;
        for (int c = 0; c < list_->GetColumnCount(); ++c) widths.push_back(list_->GetColumnWidth(c));
        column = ColumnAt(at.x + list_->GetScrollPos(wxHORIZONTAL), widths);
    }
    if (row == outline_row_ && column == outline_column_) return;
    EraseOutline();
    wxRect cell;
    if (column < 0 || !list_->GetSubItemRect(row, column, cell)) return;
    // The list gives the cell in its own client area, the header included.
    cell.SetPosition(list_->CellWindow()->ScreenToClient(list_->ClientToScreen(cell.GetPosition())));
    outline_row_ = row;
    outline_column_ = column;
    const wxRect sides[] = {{cell.x, cell.y, cell.width, 1},
                            {cell.x, cell.GetBottom(), cell.width, 1},
                            {cell.x, cell.y, 1, cell.height},
                            {cell.GetRight(), cell.y, 1, cell.height}};
    for (std::size_t i = 0; i < outline_sides_.size(); ++i) {
        outline_sides_[i]->SetSize(sides[i]);
        outline_sides_[i]->Show();
    }
}

void MainFrame::EraseOutline() {
    outline_row_ = outline_column_ = -1;
    for (wxWindow* side : outline_sides_)
        if (side) side->Hide();
}

wxRect MainFrame::outline() const {
    if (outline_row_ < 0) return {};
    const wxRect top = outline_sides_[0]->GetScreenRect(), left = outline_sides_[2]->GetScreenRect();
    return {top.x, top.y, top.width, left.height};
}

void MainFrame::ListMenu() {
    EraseOutline();
    const std::vector<MenuEntry> entries = ListMenuEntries(table_, list_->GetSelectedItemCount());
    if (entries.empty()) return;
    wxMenu menu;
    for (const MenuEntry& e : entries) {
        const int id = e.command >= 0x7fff ? e.command - kIdShift : e.command;
        menu.Append(id, W(e.text), wxEmptyString, e.check ? wxITEM_CHECK : wxITEM_NORMAL);
    }
    list_->SetFocus();
    PopupMenu(&menu);
}

void MainFrame::LogMenu() {
    wxMenu menu;
    long from = 0, to = 0;
    log_text_->GetSelection(&from, &to);
    if (from != to) menu.Append(kCmdCopy, "&Copy");
    menu.Append(kCmdSelectAll, "&Select All");
    menu.AppendSeparator();
    menu.Append(kCmdClear, "C&lear");
    menu.Append(kCmdFont, "&Font");
    log_text_->SetFocus();
    PopupMenu(&menu);
}

}  // namespace certs

namespace certs {

void MainFrame::OnRequestCommand(int command) {
    if (command == kShowCertificates) {
        ShowTable(kCertificateTable);
        return;
    }
    requests_->OnCommand(command);
}

void MainFrame::Request(int command) {
    const RequestForms forms = FormsFor(command, document_.role());
    if (!HasKit() || forms.wakeup_form == 0 || document_.transport.busy) return;
    WakeupAddressForm form(forms.wakeup_form);
    form.Open(profile_);
    wxDialog dialog(this, forms.wakeup_form, kWakeupCaption);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(&dialog, wxID_ANY, kWakeupPrompt), 0, wxALL, 6);
    auto* box = new wxComboBox(&dialog, kWakeupAddressBox, "", wxDefaultPosition, wxSize(360, -1));
    for (const std::string& e : form.box().entries) box->Append(CodePage(e));
    box->SetValue(CodePage(form.box().text));
    sizer->Add(box, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    sizer->Add(dialog.CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    dialog.SetSizerAndFit(sizer);
    if (dialog.ShowModal() != wxID_OK) return;
    form.box().text = U(box->GetValue());
    requests_->Start(command, form.Ok(profile_));
}

void MainFrame::RunRequestDialog(int form) {
    const RequestFormLayout* layout = RequestForm(form);
    RoleContext* context = document_.current();
    if (!layout || !context) return;
    const int role = document_.role();
    RequestDialog model(form, document_.Wakeup(role));
    model.Open(profile_);
    wxDialog dialog(this, form, layout->caption);
    auto* sizer = new wxStaticBoxSizer(wxVERTICAL, &dialog, layout->group);
    std::vector<std::pair<int, wxWindow*>> windows;
    for (int id : layout->fields) {
        DialogControl* c = model.Control(id);
        if (!c) continue;
        wxWindow* w = nullptr;
        if (c->kind == DialogControl::kButton) {
            auto* check = new wxCheckBox(sizer->GetStaticBox(), id, FieldLabel(id));
            check->SetValue(c->check != 0);
            w = check;
        } else {
            sizer->Add(new wxStaticText(sizer->GetStaticBox(), wxID_ANY, FieldLabel(id)), 0,
                       wxLEFT | wxTOP, 4);
            const long style = c->kind == DialogControl::kSimpleCombo ? wxCB_SIMPLE
                               : id == kBrandBox                       ? wxCB_READONLY
                                                                       : 0;
            auto* combo = new wxComboBox(sizer->GetStaticBox(), id, "", wxDefaultPosition,
                                         wxSize(300, -1), 0, nullptr, style);
            for (const std::string& e : c->entries) combo->Append(CodePage(e));
            combo->SetValue(CodePage(c->text));
            w = combo;
        }
        sizer->Add(w, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
        windows.emplace_back(id, w);
    }
    auto apply_key_set_rule = [&] {
        if (wxWindow* box = dialog.FindWindow(kKeySetBox)) {
            box->Enable(model.key_set_enabled());
            if (auto* combo = dynamic_cast<wxComboBox*>(box); combo && !model.key_set_enabled())
                combo->SetValue("");
        }
    };
    apply_key_set_rule();
    if (auto* add = dynamic_cast<wxCheckBox*>(dialog.FindWindow(kAddNewKeySet))) {
        add->Bind(wxEVT_CHECKBOX, [&, add](wxCommandEvent&) {
            model.SetAddNewKeySet(add->GetValue());
            apply_key_set_rule();
        });
    }
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(sizer, 1, wxEXPAND | wxALL, 6);
    outer->Add(dialog.CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 6);
    dialog.SetSizerAndFit(outer);
    if (dialog.ShowModal() != wxID_OK) return;
    for (auto [id, w] : windows) {
        DialogControl* c = model.Control(id);
        if (auto* check = dynamic_cast<wxCheckBox*>(w)) {
            c->check = check->GetValue() ? 1 : 0;
        } else if (auto* combo = dynamic_cast<wxComboBox*>(w)) {
            c->text = U(combo->GetValue());
        }
    }
    model.Ok(profile_);
    ToolkitRequests kit;
    if (form == 163 || form == 165) {
        AddMerchantBrandFromForm(kit, *context, model, role);
        return;
    }
    if (form == 164) {
        CertificateRequest gateway;
        gateway.role = kMerchant;
        requests_->RunGatewayRequest(*context, ToolkitGatewayRequest(model),
                                     ToolkitExchange(gateway));
        return;
    }
    CertificateRequest request;
    if (!PrepareCertificateRequest(kit, *context, model, role, request)) return;
    requests_->StartRequestThread(*context, ToolkitExchange(request), request.key_set_only);
}

}  // namespace certs
