#include "app/windows/hub_windows.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include <algorithm>

#include "app/hub_app.h"
#include "host.h"
#include "setup/batch.h"
#include "shared/program_strings.h"
#include "shared/windows/batch_images.h"
#include "shared/windows/batch_list_frame.h"
#include "shared/windows/frame_placement.h"
#include "shared/windows/progress_windows.h"
#include "ui/help_viewer.h"
#include "ui/print_dialog.h"
#include "windows/hub_batches.h"
#include "pages/page_layouts.h"
#include "shared/program_password.h"
#include "shared/windows/password_window.h"
#include "ui/sheet_window.h"
#include "ui/status_trace.h"
#include "win32/program_folder.h"
#include "windows/hub_setup_sheet.h"

namespace orlen {

namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

using K = ui::ControlKind;
using ui::PageEvent;
using ui::PageLayout;

constexpr int kAltKey = 0x12;

// Alt overrides are read here, on the UI thread, just before the command that asks.
void TakeAltState() { win32::set_key_down(kAltKey, wxGetKeyState(WXK_ALT)); }

std::function<bool(int, PageEvent)> Clicks(std::function<bool(int)> clicked) {
    return [clicked = std::move(clicked)](int id, PageEvent event) {
        return event == PageEvent::kClicked && clicked && clicked(id);
    };
}

const PageLayout kChooseMerchant = {
    {K::kGroup, 0, "Default merchant"},
    {K::kLabel, 0, "Choose the default merchant id for this workstation."},
    {K::kListBox, CChooseMerchantPage::kIdList, ""},
    {K::kLabel, 0,
     "This is the merchant information normally used by the workstation the transaction "
     "originates from.  Merchant information may be viewed by choosing View Merchants from the "
     "View menu."},
    {K::kLabel, 0, "If you have not added this merchant yet, then click on NewMerchant to add it."},
    {K::kButton, CChooseMerchantPage::kIdNew, "New Merchant"}};

const PageLayout kWorkStationAdmin = {
    {K::kGroup, 0, "Transaction Control"},
    {K::kRadioFirst, CWorkStationAdminPage::kIdViewAll, "Allow workstation to view all transactions."},
    {K::kRadio, 1020, "Allow workstation to view only it's transactions"},
    {K::kCheck, CWorkStationAdminPage::kIdSettle, "Allow workstation to settle."},
    {K::kCheck, CWorkStationAdminPage::kIdBatches, "Allow workstation to view batch lists."},
    {K::kCheck, CWorkStationAdminPage::kIdSwitch, "Allow workstation client to switch merchants"}};

const PageLayout kMerchantId = {
    {K::kLabel, 0,
     "Enter an identifier for this merchant\nThis identifier is the name used by the workstations "
     "and other areas to identify this merchant."},
    {K::kEdit, CMerchantIDDlg::kIdName, ""},
    {K::kLabel, 0, "The merchant identifier must contain no blanks or special characters."}};

PageLayout MerchantLayout() {
    PageLayout l = {{K::kGroup, 1176, "Address"}};
    for (const CMerchantPage::Field& f : CMerchantPage::kFields) {
        l.push_back({K::kLabel, 0, f.label});
        l.push_back({f.id == 1068 ? K::kMultiline : K::kEdit, f.id, ""});
    }
    return l;
}

PageLayout CommunicationsLayout() {
    using C = CCommunicationsPage;
    return {{K::kGroup, 0, "Primary Agency"},
            {K::kLabel, 0, "&Agency Access:"},
            {K::kList, C::kIdAgency, ""},
            {K::kGroup, C::kIdLeasedGroup, "Leased Line A&uthorization"},
            {K::kLabel, 0, "&Host Name or IP Address:"},
            {K::kEdit, C::kIdHost, ""},
            {K::kLabel, 0, "&Port or Socket Number:"},
            {K::kEdit, C::kIdHostPort, ""},
            {K::kGroup, C::kIdLeasedSettlementGroup, "Leased Line &Settlement"},
            {K::kLabel, 0, "Host Name or &IP Address:"},
            {K::kEdit, C::kIdSettleHost, ""},
            {K::kLabel, 0, "Port or &Socket Number:"},
            {K::kEdit, C::kIdSettleHostPort, ""},
            {K::kGroup, C::kIdModemGroup, "Modem"},
            {K::kLabel, 0, "&Dial Type:"},
            {K::kList, C::kIdDialType, ""},
            {K::kLabel, 0, "&Port:"},
            {K::kList, C::kIdPort, ""},
            {K::kLabel, 0, "&Modem Type:"},
            {K::kList, C::kIdModemType, ""},
            {K::kButton, C::kIdAutoDetect, "Auto Detect"},
            {K::kGroup, C::kIdAuthorizationGroup, "A&uthorization"},
            {K::kLabel, 0, "&Phone Number:"},
            {K::kEdit, C::kIdPhone, ""},
            {K::kLabel, 0, "A&lternate:"},
            {K::kEdit, C::kIdAlternate, ""},
            {K::kLabel, 0, "&Baud Rate:"},
            {K::kList, C::kIdBaud, ""},
            {K::kLabel, 0, "Modem &Init:  AT"},
            {K::kEdit, C::kIdInit, ""},
            {K::kGroup, C::kIdSettlementGroup, "&Settlement"},
            {K::kLabel, 0, "&Phone Number:"},
            {K::kEdit, C::kIdSettlePhone, ""},
            {K::kLabel, 0, "A&lternate:"},
            {K::kEdit, C::kIdSettleAlternate, ""},
            {K::kLabel, 0, "&Baud Rate:"},
            {K::kList, C::kIdSettleBaud, ""},
            {K::kLabel, 0, "Modem &Init:  AT"},
            {K::kEdit, C::kIdSettleInit, ""}};
}

const PageLayout kHubMerchants = {
    {K::kGroup, 0, "Add Merchant Account"},
    {K::kLabel, 0,
     "You must set up one or more merchant accounts prior to setting up workstations and "
     "authorizing transactions."},
    {K::kLabel, 0,
     "Merchant accounts may be added or changed later by opening the View Merchants window. "},
    {K::kLabel, 0,
     "If you would like to add new merchant accounts now, click Add Merchant Account below."},
    {K::kButton, CHubMerchantPage::kIdAdd, "Add Merchant Account"}};

const PageLayout kHubWorkStations = {
    {K::kGroup, 0, "Add Workstations"},
    {K::kLabel, 0,
     "Prior to authorizing transactions, you must identify one or more PC's or Workstations on "
     "the network.  (Note: You must also identify this computer on which you are setting up the "
     "Hub if it will be used to authorize transactions.)"},
    {K::kLabel, 0,
     "Workstations can only be added if the merchant account setup has been completed.  "
     "Workstations may be added or changed later by opening the View Workstations window. "},
    {K::kLabel, 0, "Click Add Workstations below to add new workstations now."},
    {K::kButton, CHubWorkstationPage::kIdAdd, "Add Workstations"},
    {K::kGroup, 0, "Socket Number"},
    {K::kLabel, 0,
     "Enter the well-known port or socket number for Orlenta*Hub.  This number must be unique "
     "and is determined by your network administrator."},
    {K::kEdit, CHubWorkstationPage::kIdPort, ""},
    {K::kLabel, 0,
     "(Note: This number must not conflict with other socket numbers on the network.  Generally "
     "a number between 1024 and 65535 should be choosen.)"}};

const PageLayout kPasswords = {
    {K::kGroup, 0, "Setup Password"},
    {K::kLabel, 0, "The following password protects your setup information only:"},
    {K::kLabel, 0, "&Password to protect this setup:"},
    {K::kPassword, CAdministrativePage::kIdSetup, ""},
    {K::kLabel, 0, "Type the password again to verify entry:"},
    {K::kPassword, CAdministrativePage::kIdSetupConfirm, ""},
    {K::kGroup, 0, "Application Password"},
    {K::kLabel, 0,
     "The following password will protect against unauthorized use of the program:"},
    {K::kLabel, 0, "Password to protect Orlenta:"},
    {K::kPassword, CAdministrativePage::kIdApplication, ""},
    {K::kLabel, 0, "Type the password again to verify entry:"},
    {K::kPassword, CAdministrativePage::kIdApplicationConfirm, ""}};

const PageLayout kHubAdmin = {
    {K::kGroup, 0, "Timers"},
    {K::kLabel, 0, "Automatically"},
    {K::kList, CHubAdminPage::kIdMode, ""},
    {K::kLabel, 0, "all open batches at"},
    {K::kEdit, CHubAdminPage::kIdHour, ""},
    {K::kEdit, CHubAdminPage::kIdMinute, ""},
    {K::kEdit, CHubAdminPage::kIdAmPm, ""},
    {K::kSpin, CHubAdminPage::kIdSpin, ""},
    {K::kLabel, 0, "HH:MM AM/PM"},
    {K::kGroup, 0, "Options"},
    {K::kCheck, CHubAdminPage::kIdReject, "Reject duplicate transactions."},
    {K::kCheck, CHubAdminPage::kIdLogNotApproved, "Log not approved transactions to Hub Status Log."},
    {K::kLabel, 0, "If batch settle fails, retry"},
    {K::kEdit, CHubAdminPage::kIdRetries, ""},
    {K::kLabel, 0, "times."},
    {K::kLabel, 0, "Data directory:"},
    {K::kEdit, CHubAdminPage::kIdDataDirectory, ""},
    {K::kButton, CHubAdminPage::kIdBrowse, "Browse"}};

bool RunSheet(wxWindow* parent, ui::CPropertySheet& sheet, std::vector<ui::SheetWindowPage> pages,
              std::vector<wxDialog**>& open) {
    wxDialog* shown = nullptr;
    open.push_back(&shown);
    struct Pop {
        std::vector<wxDialog**>& open;
        ~Pop() { open.pop_back(); }
    } pop{open};
    return ui::RunSheetWindow(
        parent, sheet, pages,
        [&sheet] {
            if (!sheet.IsWizardMode()) return std::string("OK");
            return sheet.GetActiveIndex() + 1 == sheet.GetPageCount() || !sheet.FinishText().empty()
                       ? std::string("Finish")
                       : std::string("Next >");
        },
        shown);
}

// Dialog 303 over its model: OK disabled while the list is empty, a double click acts as OK.
bool RunChooseWorkStation(wxWindow* parent, CChooseWorkStationDlg& model) {
    wxDialog dialog(parent, CChooseWorkStationDlg::kIdd, "Choose WorkStation");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticBitmap(&dialog, wxID_ANY, wxArtProvider::GetBitmap(wxART_QUESTION, wxART_MESSAGE_BOX)),
             0, wxALL, 8);
    auto* text = new wxStaticText(&dialog, wxID_ANY, CChooseWorkStationDlg::kText);
    text->Wrap(300);
    top->Add(text, 1, wxALL, 8);
    sizer->Add(top);
    auto* list = new wxListBox(&dialog, CChooseWorkStationDlg::kIdList, wxDefaultPosition, wxSize(300, 140));
    for (const auto& row : model.rows) list->Append(W(row.name));
    if (model.selected >= 0) list->SetSelection(model.selected);
    sizer->Add(list, 1, wxALL | wxEXPAND, 8);
    sizer->Add(dialog.CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxALIGN_RIGHT, 8);
    dialog.SetSizerAndFit(sizer);
    if (wxWindow* ok = dialog.FindWindow(wxID_OK)) ok->Enable(model.OkEnabled());
    list->Bind(wxEVT_LISTBOX, [&](wxCommandEvent& e) { model.selected = e.GetSelection(); });
    list->Bind(wxEVT_LISTBOX_DCLICK, [&](wxCommandEvent& e) {
        model.selected = e.GetSelection();
        if (model.OkEnabled()) dialog.EndModal(wxID_OK);
    });
    return dialog.ShowModal() == wxID_OK;
}

class HubPasswordUi : public ProgramPasswordUi {
  public:
    HubPasswordUi(registry::Profile& profile, wxWindow* parent) : profile_(profile), parent_(parent) {}
    std::string ProfileValue(const std::string& entry) override {
        return profile_.get_string("init", entry, kNoProgramPassword);
    }
    bool RunPasswordDialog(CProgramPasswordDlg& dialog) override {
        return RunProgramPasswordWindow(parent_, dialog);
    }
    std::string AppName() override { return "Orlenta*Hub"; }

  private:
    registry::Profile& profile_;
    wxWindow* parent_;
};

}  // namespace

// The status window: the panel's texts in its controls.
class HubStatusFrame : public wxMDIChildFrame {
  public:
    HubStatusFrame(wxMDIParentFrame* parent, CHubStatusPanel& panel, HubWindows& owner,
                   registry::Profile& places)
        : wxMDIChildFrame(parent, wxID_ANY, "Orlenta*Hub Status", wxDefaultPosition,
                          wxSize(575, 382)),
          panel_(panel), owner_(owner) {
        auto* p = new wxPanel(this, CHubStatusPanel::kIdd);
        p->SetBackgroundColour(*wxWHITE);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        status_ = new wxStaticText(p, CHubStatusPanel::kIdStatus, "Hub Status");
        activity_ = new wxStaticText(p, CHubStatusPanel::kIdActivity, "Idle");
        sizer->Add(status_, 0, wxALL, 4);
        sizer->Add(activity_, 0, wxALL, 4);
        auto* counts = new wxBoxSizer(wxHORIZONTAL);
        labels_ = new wxStaticText(p, CHubStatusPanel::kIdLabels, "");
        counters_ = new wxStaticText(p, CHubStatusPanel::kIdCounters, "ControlStats",
                                     wxDefaultPosition, wxSize(60, -1), wxALIGN_RIGHT);
        counts->Add(labels_, 0, wxALL, 4);
        counts->Add(counters_, 0, wxALL, 4);
        counts->Add(new wxStaticText(p, wxID_ANY, "Open batches\nTotal connects\nClients logged on"),
                    0, wxALL, 4);
        open_ = new wxStaticText(p, CHubStatusPanel::kIdOpenCounts, "OpenStats", wxDefaultPosition,
                                 wxSize(40, -1), wxALIGN_RIGHT);
        counts->Add(open_, 0, wxALL, 4);
        auto* reset = new wxButton(p, CHubStatusPanel::kIdReset, "Reset Statistics");
        counts->Add(reset, 0, wxALL, 4);
        sizer->Add(counts);
        log_ = new wxTextCtrl(p, CHubStatusPanel::kIdLog, "", wxDefaultPosition, wxDefaultSize,
                              wxTE_MULTILINE | wxTE_READONLY);
        sizer->Add(log_, 1, wxALL | wxEXPAND, 4);
        p->SetSizer(sizer);
        reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            panel_.OnResetStatistics();
            Sync();
        });
        PlaceFrame(*this, places, "ControlPanel");
        Bind(wxEVT_CLOSE_WINDOW, [this, &places](wxCloseEvent& e) {
            KeepPlacement(*this, places, "ControlPanel");
            panel_.Close();
            owner_.Closed(this);
            e.Skip();
        });
        panel_.Open();
        log_->ChangeValue(W(panel_.log));
        log_->SetInsertionPointEnd();
        Sync();
    }
    // The panel's texts into the controls.
    void Sync() {
        status_->SetLabel(W(panel_.statusText));
        activity_->SetLabel(W(panel_.activityText));
        labels_->SetLabel(W(panel_.labels));
        counters_->SetLabel(W(panel_.counters));
        open_->SetLabel(W(panel_.openCounts));
        Layout();
    }
    void Append(const std::string& line) {
        const std::size_t before = panel_.log.size();
        panel_.AppendLogText(line);
        // A trim rewrites the box; otherwise the new line is appended.
        if (panel_.log.size() < before + line.size() + 1) {
            log_->ChangeValue(W(panel_.log));
        } else {
            log_->AppendText(W(line + "\n"));
        }
    }

  private:
    CHubStatusPanel& panel_;
    HubWindows& owner_;
    wxStaticText *status_, *activity_, *labels_, *counters_, *open_;
    wxTextCtrl* log_;
};

// A workstation or merchant window: the list with New, Modify and Delete.
class StationFrame : public wxMDIChildFrame {
  public:
    StationFrame(wxMDIParentFrame* parent, CStationListPanel::Kind kind, StationUi& ui,
                 HubWindows& owner, registry::Profile& places)
        : wxMDIChildFrame(parent, wxID_ANY,
                          kind == CStationListPanel::Kind::kWorkStations ? "WorkStations" : "Merchants",
                          wxDefaultPosition, wxSize(520, 300),
                          wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX),
          model_(kind, ui), owner_(owner) {
        const bool ws = kind == CStationListPanel::Kind::kWorkStations;
        auto* p = new wxPanel(this, ws ? 301 : 309);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        list_ = new wxListCtrl(p, ws ? 1006 : 1031, wxDefaultPosition, wxSize(500, 180),
                               wxLC_REPORT | wxLC_SINGLE_SEL);
        sizer->Add(list_, 1, wxALL | wxEXPAND, 4);
        auto* box = new wxStaticBoxSizer(wxHORIZONTAL, p, "New");
        box->Add(new wxStaticText(p, wxID_ANY,
                                  ws ? "Use Workstation to identify a new PC on the network."
                                     : "Use New Merchant to identify a new merchant to be used by "
                                       "one or more PC's on the network."),
                 1, wxALL, 4);
        auto* add = new wxButton(p, ws ? 1007 : 1008, ws ? "WorkStation" : "Merchant");
        box->Add(add, 0, wxALL, 4);
        sizer->Add(box, 0, wxALL | wxEXPAND, 4);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        modify_ = new wxButton(p, ws ? 1009 : 1029, "Modify");
        delete_ = new wxButton(p, ws ? 1010 : 1030, "Delete");
        row->Add(modify_, 0, wxALL, 4);
        row->Add(delete_, 0, wxALL, 4);
        sizer->Add(row);
        p->SetSizer(sizer);
        list_->AssignImageList(batchimages::MakeImageList(batchimages::Kind::Station), wxIMAGE_LIST_SMALL);
        model_.InitColumns(list_->GetSize().GetWidth(), [this](const std::string& text) {
            return list_->GetTextExtent(W(text)).GetWidth();
        });
        const auto headers = CStationListPanel::Headers(kind);
        for (std::size_t i = 0; i < headers.size(); ++i)
            list_->InsertColumn(long(i), W(headers[i]), wxLIST_FORMAT_LEFT, model_.columnWidths[i]);
        const char* section = ws ? "WorkStations" : "Merchants";
        PlaceFrame(*this, places, section);
        add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Run([this] { return model_.OnNew(); }); });
        modify_->Bind(wxEVT_BUTTON,
                      [this](wxCommandEvent&) { Run([this] { return model_.OnModify(); }); });
        delete_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            TakeAltState();
            Run([this] { return model_.OnDelete(); });
        });
        list_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
            model_.selected = int(e.GetIndex());
            Buttons();
        });
        list_->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) {
            model_.selected = -1;
            Buttons();
        });
        list_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) {
            model_.selected = int(e.GetIndex());
            Run([this] { return model_.OnModify(); });
        });
        list_->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) {
            model_.OnHeaderClick(e.GetColumn());
            Rows();
        });
        Bind(wxEVT_CLOSE_WINDOW, [this, &places, section](wxCloseEvent& e) {
            KeepPlacement(*this, places, section);
            model_.Close();
            owner_.Closed(this);
            e.Skip();
        });
        model_.Open();
        Rows();
    }
    void Reload() {
        model_.Refresh();
        Rows();
    }

  private:
    void Run(const std::function<bool()>& command) {
        command();
        Rows();
    }
    void Rows() {
        list_->DeleteAllItems();
        for (std::size_t i = 0; i < model_.rows.size(); ++i) {
            const auto& row = model_.rows[i];
            list_->InsertItem(long(i), W(row.texts[0]), batchimages::ImageIndex(batchimages::Kind::Station, row.image));
            std::string line = row.texts[0];
            for (std::size_t c = 1; c < row.texts.size(); ++c) {
                list_->SetItem(long(i), int(c), W(row.texts[c]));
                line += " | " + row.texts[c];
            }
            ui::trace_status(std::string(GetTitle().utf8_str()), line);
        }
        for (std::size_t c = 0; c < model_.columnWidths.size(); ++c)
            if (list_->GetColumnWidth(int(c)) < model_.columnWidths[c]) list_->SetColumnWidth(int(c), model_.columnWidths[c]);
        if (model_.CanModify())
            list_->SetItemState(model_.selected, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        Buttons();
    }
    void Buttons() {
        modify_->Enable(model_.CanModify());
        delete_->Enable(model_.CanModify());
    }

    CStationListPanel model_;
    HubWindows& owner_;
    wxListCtrl* list_;
    wxButton *modify_, *delete_;
};

HubWindows::HubWindows(wxMDIParentFrame* frame, CHubApp& app, registry::Profile& profile)
    : frame_(frame), app_(app), profile_(profile) {
    stationUi_.checkSetupPassword = [this] { return CheckSetupPassword(); };
    stationUi_.identify = [this](CIdentifyWorkStationDlg& d) {
        wxTextEntryDialog dialog(frame_, "Enter Workstation Name or IP Address:",
                                 "Identify Workstation", W(d.typed));
        if (dialog.ShowModal() != wxID_OK) return false;
        d.typed = std::string(dialog.GetValue().utf8_str());
        return true;
    };
    stationUi_.runWorkStationSheet = [this](WorkStationSheet& s) {
        return RunSheet(frame_, s.sheet,
                        {{&s.merchant, kChooseMerchant, CChooseMerchantPage::Caption(),
                          Clicks([&s](int id) { return s.merchant.OnClicked(id); })},
                         {&s.services, ServicesLayout(), CServicesPage::Caption(), {}},
                         {&s.admin, kWorkStationAdmin, CWorkStationAdminPage::Caption(), {}},
                         {&s.personal, PersonalLayout(), CPersonalPage::Caption(), {}}},
                        open_);
    };
    stationUi_.runMerchantSheet = [this](MerchantSheet& s) {
        return RunSheet(frame_, s.sheet,
                        {{&s.identifier, kMerchantId, CMerchantIDDlg::Caption(), {}},
                         {&s.merchant, MerchantLayout(), CMerchantPage::Caption(), {},
                          [&s] {
                              ui::RuntimeControls rc{&s.merchant.items.Controls(), {}, s.merchant.renderings};
                              for (auto& edit : s.merchant.items.Edits()) rc.edits.push_back(&edit->Control());
                              return rc;
                          }},
                         {&s.receipts, ReceiptsLayout(), CReceiptsPage::Caption(),
                          Clicks([&s](int id) { return s.receipts.OnClicked(id); })},
                         {&s.cards, CardTypesLayout(), CCardTypesPage::Caption(),
                          Clicks([&s](int id) { return s.cards.OnClicked(id); })},
                         {&s.services, ServicesLayout(), CServicesPage::Caption(), {}}},
                        open_);
    };
}

HubWindows::~HubWindows() {
    // The frame's children outlive this object: the batch list window goes first, as its
    // destruction reports here.
    CBatchListFrame* list = batches_;
    batches_ = nullptr;
    delete list;
}

bool HubWindows::CheckSetupPassword() {
    HubPasswordUi ui(profile_, frame_);
    return CheckProgramPassword(ui, "data4");
}

void HubWindows::ToggleStatus() {
    if (status_ != nullptr) {
        status_->Close(true);
        return;
    }
    status_ = new HubStatusFrame(frame_, panel_, *this, profile_);
    status_->Show();
    status_->Activate();
}

void HubWindows::ToggleStations(CStationListPanel::Kind kind) {
    StationFrame*& frame = stations_[kind == CStationListPanel::Kind::kWorkStations ? 0 : 1];
    if (frame != nullptr) {
        frame->Close(true);
        return;
    }
    frame = new StationFrame(frame_, kind, stationUi_, *this, profile_);
    frame->Show();
    frame->Activate();
}

void HubWindows::Closed(wxWindow* frame) {
    if (frame == status_) status_ = nullptr;
    for (StationFrame*& s : stations_)
        if (frame == s) s = nullptr;
}

HubWindowsState HubWindows::State() const {
    HubWindowsState s;
    s.status = status_ != nullptr;
    s.workstations = stations_[0] != nullptr;
    s.merchants = stations_[1] != nullptr;
    s.batches = batches_ != nullptr;
    s.batchSelected = batches_ != nullptr && batches_->Form().GetSelectedBatch() != nullptr;
    return s;
}

void HubWindows::ToggleBatches() {
    if (batches_ != nullptr) {
        batches_->Close(true);
        return;
    }
    const int count = IndexedBatchCount();
    auto source = std::make_unique<HubBatchSource>();
    HubBatchSource* hub = source.get();
    hub->choose = [this](CChooseWorkStationDlg& dialog) { return RunChooseWorkStation(frame_, dialog); };
    hub->stepProgress = [this] {
        if (percent_ != nullptr) percent_->StepIt();
    };
    hub->printProgress = [this](bool printing, int rows) {
        if (printing)
            ShowPercent(rows);
        else
            ClosePercent();
    };
    if (count > 20) ShowPercent(count);
    batches_ = new CBatchListFrame(frame_, std::move(source), true, &profile_);
    ClosePercent();
    hub->askPrint = [list = batches_](ui::PrintSetup& setup) { return ui::RunPrintDialog(list, setup); };
    batches_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == batches_) batches_ = nullptr;
        event.Skip();
    });
    batches_->Show();
    batches_->Activate();
}

void HubWindows::ShowPercent(int rows) {
    ClosePercent();
    percent_ = new CPercentDlg(frame_, ProgramString(156));
    percent_->SetRange(1, std::max(2, rows));
    percent_->SetStep(1);
    percent_->Show();
}

void HubWindows::ClosePercent() {
    if (percent_ == nullptr) return;
    percent_->Destroy();
    percent_ = nullptr;
}

CBatchListDialog* HubWindows::BatchListForm() { return batches_ != nullptr ? &batches_->Form() : nullptr; }

void HubWindows::OpenBatch() {
    if (batches_ == nullptr) {
        ToggleBatches();
        return;
    }
    CBatchListDialog& form = batches_->Form();
    if (const auto* batch = static_cast<const CBatch*>(form.GetSelectedBatch()))
        OpenBatchForWorkStation(batch, [this](CChooseWorkStationDlg& d) { return RunChooseWorkStation(frame_, d); });
}

void HubWindows::ExportBatch() {
    if (batches_ == nullptr) return;
    if (const auto* batch = static_cast<const CBatch*>(batches_->Form().GetSelectedBatch())) ExportHubBatch(batch);
}

void HubWindows::CreateProgressWindow(const std::string& caption) {
    progress_ = new CProgressDlg(frame_);
    progress_->SetTitle(W(caption));
    // Cancel and Escape only close it; the engine sees its keep-running flag fall.
    progress_->onCancel = [] { CloseProgressWindow(); };
    progress_->Show();
    progress_->Update();
}

void HubWindows::DestroyProgressWindow() {
    if (progress_ == nullptr) return;
    progress_->Destroy();
    progress_ = nullptr;
}

void HubWindows::SetProgressText(const std::string& text) {
    if (progress_ != nullptr) progress_->SetText(text);
}

bool HubWindows::RunExportDialog(CExportBatchDlg& dialog, std::uint8_t& separator, std::uint8_t& quote) {
    return orlen::RunExportDialog(frame_, dialog, separator, quote);
}

void HubWindows::AppendLogLine(const std::string& line) {
    if (status_ != nullptr) status_->Append(line);
}

void HubWindows::ShowStatus() {
    if (status_ == nullptr) return;
    panel_.Refresh(2);
    status_->Sync();
}

void HubWindows::StationsSaved() {
    for (StationFrame* s : stations_)
        if (s != nullptr) s->Reload();
}

void HubWindows::RunSetup(bool wizard) {
    if (!wizard && !CheckSetupPassword()) return;
    HubSetupSheet setup(app_.ListeningPort(), stationUi_, wizard);
    setup.admin.browse = [this](const std::string& start) {
        wxDirDialog dialog(frame_, "Data directory:", W(start));
        return dialog.ShowModal() == wxID_OK ? std::string(dialog.GetPath().utf8_str())
                                             : std::string();
    };
    auto& comm = setup.communications;
    auto& admin = setup.admin;
    std::vector<ui::SheetWindowPage> pages = {
        {&comm, CommunicationsLayout(), CCommunicationsPage::Caption(),
         [&comm](int id, PageEvent e) {
             if (e == PageEvent::kClicked) return comm.OnClicked(id);
             return e == PageEvent::kSelected && comm.OnSelected(id);
         }},
        {&setup.merchants, kHubMerchants, CHubMerchantPage::Caption(),
         Clicks([&setup](int id) { return setup.merchants.OnClicked(id); })},
        {&setup.workstations, kHubWorkStations, CHubWorkstationPage::Caption(),
         Clicks([&setup](int id) { return setup.workstations.OnClicked(id); })},
        {&setup.passwords, kPasswords, CAdministrativePage::Caption(),
         [&setup](int id, PageEvent e) {
             if (e == PageEvent::kChanged) setup.passwords.OnChanged(id);
             return false;
         }},
        {&admin, kHubAdmin, CHubAdminPage::Caption(), [&admin](int id, PageEvent e) {
             switch (e) {
                 case PageEvent::kFocus:
                     admin.OnFocus(id);
                     return false;
                 case PageEvent::kChanged:
                     admin.OnChanged(id);
                     return true;
                 case PageEvent::kLeave:
                     admin.OnLeave(id);
                     return true;
                 case PageEvent::kSpinUp:
                 case PageEvent::kSpinDown:
                     admin.OnSpin(e == PageEvent::kSpinUp ? 1 : -1);
                     return true;
                 case PageEvent::kClicked:
                     return admin.OnClicked(id);
                 default:
                     return false;
             }
         }}};
    setup.closeBatchList = [this] {
        // At once: the window's rows belong to the folder that is being left.
        CBatchListFrame* list = batches_;
        batches_ = nullptr;
        delete list;
    };
    wxDialog* shown = nullptr;
    open_.push_back(&shown);
    const bool ok = ui::RunSheetWindow(frame_, setup.Sheet(), pages,
                                       [&setup] { return setup.EndButtonText(); }, shown);
    open_.pop_back();
    if (!ok) return;
    const HubSetupSheet::Result result = setup.Apply(profile_, &app_.Loop());
    if (!result.failed && result.newPort != 0) app_.Relisten(result.newPort);
    StationsSaved();
}

bool HubWindows::CancelSheet() {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
        if (**it != nullptr) {
            (**it)->EndModal(wxID_CANCEL);
            return true;
        }
    }
    return false;
}

void HubWindows::HelpTopics() {
    std::string why;
    if (!help_) help_ = std::make_unique<ui::HelpViewer>();
    if (!help_->Show(frame_, win32::program_folder() + "/OrlenHub.hlp", "Orlenta*Hub Help", why))
        wxMessageBox(W(why), "Orlenta*Hub", wxOK | wxICON_WARNING, frame_);
}

void HubWindows::About() {
    wxMessageBox(W(std::string("Orlenta*Hub Version ") + ORLEN_PRODUCT_VERSION), "About Orlenta*Hub",
                 wxOK | wxICON_INFORMATION, frame_);
}

}  // namespace orlen
