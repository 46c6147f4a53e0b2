// CERTDESK: the certificate manager's main window, data-source and install dialogs, thin wx
// windows over the document and browser models.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "certs/browser.h"
#include "certs/document.h"
#include "odbc/odbc.h"
#include "registry/profile.h"
#include "ui/message_boxes.h"
#include "win32/clock.h"
#include "win32/message_box.h"

namespace certs {
namespace {

constexpr const char* kAppTitle = "Vostrane Certificate Manager";
constexpr const char* kCertificateFilter =
    "Certificate Files (*.cer,*.crt,*.der)|*.cer;*.crt;*.der|All Files (*.*)|*.*";
// Command ids; wx takes menu ids below 0x7fff only, so those above sit 30000 lower.
constexpr int kIdShift = 30000;
enum : int {
    kOpen = 57601 - kIdShift, kInstall = 151, kLoad = 32809 - kIdShift,
    kDelete = 32797 - kIdShift, kSave = 32798 - kIdShift, kHexView = 32807 - kIdShift,
    kHideText = 32805 - kIdShift, kRefresh = 32808 - kIdShift, kLoadKeySet = 60000 - kIdShift,
    kViewFirst = 3000
};

wxString W(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string U(const wxString& text) { return std::string(text.utf8_str()); }

int Box(wxWindow*, const std::string& text, unsigned style) {
    return win32::message_box(0, text, kAppTitle, style);
}

class LogPane : public LogSink {
  public:
    explicit LogPane(wxTextCtrl* text) : text_(text) {}
    void AppendLine(const std::string& line) override {
        wxString all = text_->GetValue();
        if (!all.empty() && !all.EndsWith("\n")) all += "\n";
        wxString add = W(line);
        add.Replace("\r\n", "\n");
        text_->SetValue(all + add);
        text_->SetInsertionPointEnd();
        text_->ShowPosition(text_->GetLastPosition());
    }

  private:
    wxTextCtrl* text_;
};

// Select Data Source (form 134): name, list of the system's data sources, user, password, PIN
// and the role.
class DataSourceDialog : public wxDialog {
  public:
    explicit DataSourceDialog(wxWindow* parent) : wxDialog(parent, 134, "Select Data Source") {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        name_ = new wxTextCtrl(this, 2030);
        list_ = new wxListBox(this, 2031, wxDefaultPosition, wxSize(260, 120), 0, nullptr,
                              wxLB_SORT | wxLB_SINGLE);
        user_ = new wxTextCtrl(this, 2018);
        password_ = new wxTextCtrl(this, 2019, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
        pin_ = new wxTextCtrl(this, 2001, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
        sizer->Add(name_, 0, wxEXPAND | wxALL, 4);
        sizer->Add(list_, 1, wxEXPAND | wxALL, 4);
        for (auto [label, control] : {std::pair{"&User ID:", user_}, {"&Password:", password_},
                                      {"&PIN:", pin_}}) {
            sizer->Add(new wxStaticText(this, wxID_ANY, label), 0, wxLEFT | wxTOP, 4);
            sizer->Add(control, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
        }
        cardholder_ = new wxRadioButton(this, kCardholder, "Cardholder", wxDefaultPosition,
                                        wxDefaultSize, wxRB_GROUP);
        merchant_ = new wxRadioButton(this, kMerchant, "&Merchant");
        acquirer_ = new wxRadioButton(this, kAcquirer, "&Acquirer");
        for (wxRadioButton* r : {cardholder_, merchant_, acquirer_}) sizer->Add(r, 0, wxALL, 2);
        cardholder_->SetValue(true);
        sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 4);
        SetSizerAndFit(sizer);

        SQLHENV environment = SQL_NULL_HENV;
        if (SQL_SUCCEEDED(odbc::AllocateEnvironment(environment))) {
            std::vector<std::string> names;
            odbc::ListDataSources(environment, names);
            for (const std::string& n : names) list_->Append(W(n));
            SQLFreeHandle(SQL_HANDLE_ENV, environment);
        }
        list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { name_->SetValue(e.GetString()); });
        list_->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { EndModal(wxID_OK); });
    }
    int role() const {
        return acquirer_->GetValue() ? kAcquirer : merchant_->GetValue() ? kMerchant : kCardholder;
    }
    wxTextCtrl *name_, *user_, *password_, *pin_;

  private:
    wxListBox* list_;
    wxRadioButton *cardholder_, *merchant_, *acquirer_;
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

        file_->SetValue(W(profile_.get_string("Settings", "InstallStartDir")));
        file_->SetFocus();
        browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Browse(); });
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Ok(); }, wxID_OK);
        // Moves over any child count as moves over the dialog.
        std::vector<wxWindow*> windows = {this};
        for (wxWindow* child : GetChildren()) windows.push_back(child);
        for (wxWindow* w : windows) w->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { Moved(e); e.Skip(); });
    }

  private:
    void Moved(wxMouseEvent& e) {
        const wxPoint screen = static_cast<wxWindow*>(e.GetEventObject())->ClientToScreen(e.GetPosition());
        const wxRect box = region_->GetStaticBox()->GetScreenRect();
        seed_.Move(screen.x, screen.y, box.Contains(screen),
                   static_cast<std::uint32_t>(std::time(nullptr)),
                   static_cast<std::uint32_t>(win32::clock::ticks()));
        gauge_->SetValue(static_cast<int>(seed_.gathered()));
    }
    void Browse() {
        wxFileDialog dialog(this, "Open", "", file_->GetValue(), kCertificateFilter,
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() != wxID_OK) return;
        profile_.write_string("Settings", "InstallStartDir", U(dialog.GetPath()));
        file_->SetValue(dialog.GetPath());
    }
    void Ok() {
        if (!seed_.complete()) {
            Box(this, "Not enough random data gas been supplied.", win32::kMbOk);
            return;
        }
        const Document::InstallStep step = document_.Install(
            U(pin_->GetValue()), U(confirm_->GetValue()), seed_, U(file_->GetValue()), [this] {
                return Box(this,
                           "Warning. All existing certificates, passwords and keys in the data "
                           "source will be DESTROYED.\nAre you sure you want to do this?",
                           win32::kMbOkCancel | win32::kMbIconWarning) == win32::kIdOk;
            });
        if (step == Document::InstallStep::kPinMismatch)
            Box(this, "The pin number you have entered was not correctly confirmed.",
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

class MainFrame : public wxFrame {
  public:
    MainFrame()
        : wxFrame(nullptr, wxID_ANY, kAppTitle, wxDefaultPosition, wxSize(900, 640)),
          profile_("Vostrane\\QVN", "certdesk") {
        auto* file = new wxMenu;
        file->Append(kOpen, "&Open...\tCtrl+O");
        file->Append(kInstall, "&Install Root Certificate...");
        file->Append(kLoad, "&Load Certificates...");
        file->Append(kLoadKeySet, "Load &Key Set...");
        file->AppendSeparator();
        file->Append(wxID_EXIT, "E&xit");
        auto* view = new wxMenu;
        for (int t = kCertificateTable; t <= kConfigurationTable; t += 100)
            view->AppendRadioItem(kViewFirst + t, "&" + W(TableName(t)) + " View");
        view->AppendSeparator();
        view->Append(kRefresh, "&Refresh\tF5");
        view->AppendCheckItem(kHexView, "Hexadecimal display");
        view->AppendCheckItem(kHideText, "Hide Unprintable Strings");
        auto* edit = new wxMenu;
        edit->Append(kDelete, "&Delete Record\tDel");
        edit->Append(kSave, "&Save Certificate to file...");
        auto* bar = new wxMenuBar;
        bar->Append(file, "&File");
        bar->Append(edit, "&Edit");
        bar->Append(view, "&View");
        SetMenuBar(bar);
        CreateStatusBar();

        auto* splitter = new wxSplitterWindow(this, wxID_ANY);
        list_ = new wxListCtrl(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
        log_text_ = new wxTextCtrl(splitter, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                   wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL);
        const wxFont font(wxFontInfo(10).FaceName("Courier").Family(wxFONTFAMILY_TELETYPE));
        list_->SetFont(font);
        log_text_->SetFont(font);
        splitter->SplitHorizontally(list_, log_text_, 460);
        splitter->SetSashGravity(0.75);
        log_ = std::make_unique<LogPane>(log_text_);
        for (int role : {kCardholder, kMerchant, kAcquirer}) document_.Context(role).log = log_.get();

        table_ = profile_.get_int("Settings", "View", kCertificateTable);
        if (TableColumns(table_).empty()) table_ = kCertificateTable;
        flags_.locale = CurrentLocaleFormat();
        flags_.hexadecimal = profile_.get_int("Settings", "HexView", 0) != 0;
        ShowTable(table_);

        Bind(wxEVT_MENU, [this](wxCommandEvent&) { Open(); }, kOpen);
        Bind(wxEVT_MENU, [this](wxCommandEvent&) { Install(); }, kInstall);
        Bind(wxEVT_MENU, [this](wxCommandEvent&) { Load(); }, kLoad);
        Bind(wxEVT_MENU, [this](wxCommandEvent&) { Delete(); }, kDelete);
        Bind(wxEVT_MENU, [this](wxCommandEvent&) { Save(); }, kSave);
        Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowTable(table_); }, kRefresh);
        Bind(wxEVT_MENU, [this](wxCommandEvent&) { flags_.hexadecimal = !flags_.hexadecimal; ShowTable(table_); }, kHexView);
        Bind(wxEVT_MENU, [this](wxCommandEvent&) { flags_.hide_unprintable = !flags_.hide_unprintable; ShowTable(table_); }, kHideText);
        Bind(wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) { ShowTable(e.GetId() - kViewFirst); },
             kViewFirst + kCertificateTable, kViewFirst + kConfigurationTable);
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(HasKit()); }, kLoad);
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(HasKit()); }, kRefresh);
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(false); }, kLoadKeySet);
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
            e.Enable(HasKit() && table_ != kConfigurationTable && list_->GetSelectedItemCount() > 0);
        }, kDelete);
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
            e.Enable(HasKit() && table_ == kCertificateTable && list_->GetSelectedItemCount() > 0);
        }, kSave);
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(flags_.hexadecimal); }, kHexView);
        Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(flags_.hide_unprintable); }, kHideText);
        list_->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) {
            sort_.Click(table_, e.GetColumn());
            ShowRows();
        });
        list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { View(e.GetIndex()); });
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
            profile_.write_int("Settings", "View", table_);
            profile_.write_int("Settings", "HexView", flags_.hexadecimal ? 1 : 0);
            e.Skip();
        });
    }

  private:
    bool HasKit() { return document_.current() && document_.current()->kit; }

    void UpdateTitle() {
        const std::string title = document_.Title(TableName(table_));
        SetTitle(title.empty() ? wxString(kAppTitle) : W(title));
    }

    void ShowTable(int table) {
        table_ = table;
        GetMenuBar()->Check(kViewFirst + table_, true);
        list_->ClearAll();
        const auto& columns = TableColumns(table_);
        for (std::size_t i = 0; i < columns.size(); ++i)
            list_->AppendColumn(columns[i].title, wxLIST_FORMAT_LEFT,
                                profile_.get_int("Column Widths", std::to_string(table_ + static_cast<int>(i)), 100));
        rows_.clear();
        if (HasKit())
            ReadTable(setkit::desk::Connection(document_.current()->kit), table_, rows_,
                      [this](SQLRETURN r, SQLHSTMT s) { document_.current()->SqlError(r, s); });
        ShowRows();
        UpdateTitle();
    }

    void ShowRows() {
        const auto& columns = TableColumns(table_);
        if (sort_.table_id == table_ && sort_.column >= 0)
            SortRows(rows_, columns[static_cast<std::size_t>(sort_.column)], sort_.column, sort_.reverse);
        list_->DeleteAllItems();
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            const long item = list_->InsertItem(static_cast<long>(r), W(RenderCell(columns[0], rows_[r][0], flags_)));
            for (std::size_t c = 1; c < columns.size(); ++c)
                list_->SetItem(item, static_cast<int>(c), W(RenderCell(columns[c], rows_[r][c], flags_)));
        }
    }

    std::vector<long> Selected() {
        std::vector<long> items;
        for (long i = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
             i = list_->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            items.push_back(i);
        return items;
    }

    void Open() {
        DataSourceDialog dialog(this);
        if (dialog.ShowModal() != wxID_OK) return;
        document_.OpenDataSource(dialog.role(), U(dialog.name_->GetValue()), U(dialog.user_->GetValue()),
                                 U(dialog.password_->GetValue()), U(dialog.pin_->GetValue()), true);
        ShowTable(table_);
    }

    void Install() {
        DataSourceDialog source(this);
        if (source.ShowModal() != wxID_OK) return;
        document_.OpenDataSource(source.role(), U(source.name_->GetValue()), U(source.user_->GetValue()),
                                 U(source.password_->GetValue()), U(source.pin_->GetValue()), false);
        InstallDialog dialog(this, document_, profile_);
        if (dialog.ShowModal() == wxID_OK) document_.Reopen();
        ShowTable(table_);
    }

    void Load() {
        wxFileDialog dialog(this, "Select one or more certificate files to load.", "",
                            W(profile_.get_string("Settings", "InsertStartDir")), kCertificateFilter,
                            wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() != wxID_OK) return;
        wxArrayString paths;
        dialog.GetPaths(paths);
        std::vector<std::string> files;
        for (const wxString& p : paths) files.push_back(U(p));
        if (!files.empty()) profile_.write_string("Settings", "InsertStartDir", files.front());
        document_.LoadCertificates(files);
        ShowTable(table_);
    }

    void Delete() {
        const std::vector<long> items = Selected();
        if (items.empty()) return;
        if (Box(this, "Are you sure you want to delete " + std::to_string(items.size()) + " record(s).",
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

    void Save() {
        const std::vector<long> items = Selected();
        if (items.empty()) return;
        wxFileDialog dialog(this, "Save As", "", W(profile_.get_string("Settings", "SaveStartDir")),
                            kCertificateFilter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        dialog.SetFilterIndex(0);
        if (dialog.ShowModal() != wxID_OK) return;
        const std::string path = U(dialog.GetPath());
        profile_.write_string("Settings", "SaveStartDir", path);
        const Value& der = rows_[static_cast<std::size_t>(items.front())][5];
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return;
        std::fwrite(der.bytes.data(), 1, der.bytes.size(), file);
        std::fclose(file);
    }

    void View(long item) {
        const auto& columns = TableColumns(table_);
        const Row& row = rows_[static_cast<std::size_t>(item)];
        // The first column whose text does not fit is the likeliest one wanted; show them all.
        std::string text;
        for (std::size_t c = 0; c < columns.size(); ++c)
            text += std::string(columns[c].title) + "\n" + ViewerText(columns[c], row[c]) + "\n";
        wxDialog dialog(this, 157, "Hex", wxDefaultPosition, wxSize(640, 400),
                        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        auto* edit = new wxTextCtrl(&dialog, 2090, W(text), wxDefaultPosition, wxDefaultSize,
                                    wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL);
        edit->SetFont(wxFont(wxFontInfo(10).FaceName("Courier").Family(wxFONTFAMILY_TELETYPE)));
        sizer->Add(edit, 1, wxEXPAND | wxALL, 4);
        sizer->Add(dialog.CreateButtonSizer(wxOK), 0, wxEXPAND | wxALL, 4);
        dialog.SetSizer(sizer);
        dialog.ShowModal();
    }

    registry::Profile profile_;
    Document document_;
    std::unique_ptr<LogPane> log_;
    wxListCtrl* list_;
    wxTextCtrl* log_text_;
    int table_ = kCertificateTable;
    DisplayFlags flags_;
    SortState sort_;
    std::vector<Row> rows_;
};

}  // namespace

class Program : public wxApp {
  public:
    bool OnInit() override {
        ui::install_message_box_dialogs();
        auto* frame = new MainFrame;
        SetTopWindow(frame);
        frame->Show();
        return true;
    }
};

}  // namespace certs

wxIMPLEMENT_APP_NO_MAIN(certs::Program);

int main(int argc, char** argv) { return wxEntry(argc, argv); }
