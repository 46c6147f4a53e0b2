// The authorization hub OrlenHub: the application's start-up, then the thin MDI frame whose
// idle events, timers and network pump drive the hub until the frame closes (its close box after
// the quit question, or SIGTERM as a confirmed quit).
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/frame.h>
#include <wx/mdi.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include <filesystem>
#include <memory>

#include "app/hub_app.h"
#include "app/windows/hub_windows.h"
#include "routines/hub_routines.h"
#include "setup/setup_file.h"
#include "shared/windows/program_splash.h"
#include "shared/windows/utility_ui.h"
#include "ui/menu_updates.h"
#include "ui/message_boxes.h"
#include "ui/print_dialog.h"
#include "ui/net_pump.h"
#include "ui/single_instance.h"
#include "ui/splash_window.h"
#include "ui/timer_pump.h"
#include "base/engine_state.h"
#include "win32/program_folder.h"
#include "win32/timers.h"

namespace orlen {
namespace {

int g_exitCode = 0;

// The toolkit takes ids below 0x7FFF only: the framework's commands (57600 up), the hub's
// (32776 up) and the bar toggles (59392 up) move into 20600-21400.
int WxId(int command) {
    return command >= 59000 ? command - 38000 : command >= 57000 ? command - 37000 : command - 12000;
}
int CommandOf(int id) { return id >= 21000 ? id + 38000 : id >= 20700 ? id + 12000 : id + 37000; }
constexpr int kFirstWxId = 20600, kLastWxId = 21400;

class HubFrame;

// The hub's output: standard output always, the frame while it exists (the end of the program
// still logs after the frame has gone).
class ProgramUi : public HubUi {
  public:
    void AppendLogLine(const std::string& line) override;
    void ShowStatus(int status) override;
    void StationsSaved() override;
    CBatchListDialog* BatchListForm() override;
    bool HasProgressWindow() override;
    void CreateProgressWindow(const std::string& caption) override;
    void DestroyProgressWindow() override;
    void SetProgressWindowText(const std::string& text) override;
    bool RunExportDialog(CExportBatchDlg& dialog, std::uint8_t& separator, std::uint8_t& quote) override;
    HubFrame* frame = nullptr;
};

class HubFrame : public wxMDIParentFrame, public HubUi {
  public:
    ~HubFrame() override {
        if (ui_ != nullptr) ui_->frame = nullptr;
    }
    void SetUi(ProgramUi* ui) { ui_ = ui; }
    HubFrame() : wxMDIParentFrame(nullptr, 128, "Orlenta*Hub", wxDefaultPosition, wxSize(800, 600)) {
        CreateStatusBar(2);
        auto* tools = CreateToolBar();
        tools->AddTool(WxId(kCmdOpen), "Open", wxArtProvider::GetBitmap(wxART_FILE_OPEN, wxART_TOOLBAR),
                       "Open");
        tools->AddTool(WxId(kCmdAbout), "About", wxArtProvider::GetBitmap(wxART_HELP, wxART_TOOLBAR),
                       "About");
        tools->Realize();
        Bind(wxEVT_CLOSE_WINDOW, &HubFrame::OnClose, this);
        Bind(wxEVT_IDLE, &HubFrame::OnIdleEvent, this);
    }
    // The windows and menus once the application has started; the status window opens.
    void SetApp(CHubApp* app, registry::Profile& profile) {
        app_ = app;
        control_ = std::make_unique<HubControl>(app);
        windows_ = std::make_unique<HubWindows>(this, *app, profile);
        Menus();
    }
    HubWindows* Windows() { return windows_.get(); }
    void AppendLogLine(const std::string& line) override {
        SetStatusText(wxString::FromUTF8(line.c_str()), 0);
        if (windows_) windows_->AppendLogLine(line);
    }
    void ShowStatus(int status) override {
        static const char* const kTexts[] = {"", "Idle", "Authorizing ", "Suspended", "Settling "};
        SetStatusText(status >= 1 && status <= 4 ? kTexts[status] : "", 1);
        if (windows_) windows_->ShowStatus();
    }
    void StationsSaved() override {
        if (windows_) windows_->StationsSaved();
    }
    // SIGTERM: a quit already confirmed.
    void Stop() {
        quitConfirmed_ = true;
        // A sheet that is up ends first: the frame goes once its loop has returned.
        if (windows_ && windows_->CancelSheet()) {
            CallAfter([this] { Stop(); });
            return;
        }
        Close(true);
    }
    void Pump() {
        if (app_ != nullptr) app_->OnIdle(idleCount_++);
    }

  private:
    void Menus() {
        auto* file = new wxMenu;
        file->Append(WxId(kCmdOpen), "&Open...\tCtrl+O");
        file->Append(WxId(kCmdExport), "Export");
        file->Append(WxId(kCmdSetup), "Setup");
        file->AppendSeparator();
        file->Append(WxId(kCmdPrintSetup), "P&rint Setup...");
        file->AppendSeparator();
        file->Append(WxId(kCmdExit), "E&xit");
        auto* view = new wxMenu;
        view->AppendCheckItem(WxId(kCmdToolbar), "&Toolbar");
        view->AppendCheckItem(WxId(kCmdStatusBar), "&Status Bar");
        view->AppendSeparator();
        view->AppendCheckItem(WxId(kCmdHubStatus), "Hub Status");
        view->AppendCheckItem(WxId(kCmdMerchants), "Merchants");
        view->AppendCheckItem(WxId(kCmdWorkStations), "Workstations");
        view->AppendCheckItem(WxId(kCmdBatches), "Batches");
        auto* control = new wxMenu;
        control->Append(WxId(kCmdDisconnect), "Disconnect", "Cancel current connection to bank");
        control->Append(WxId(kCmdCloseAll), "Close all open batches", "Close all open batches");
        control->Append(WxId(kCmdSettleAll), "Settle all open batches", "Settle all open batches");
        control->AppendCheckItem(WxId(kCmdStopProcessing), "Stop transaction processing",
                                 "Stop transaction processing");
        control->AppendCheckItem(WxId(kCmdDiagnostics), "Diagnostics",
                                 "Turn internal diagnostics on or off");
        auto* help = new wxMenu;
        help->Append(WxId(kCmdHelpTopics), "&Help Topics");
        help->AppendSeparator();
        help->Append(WxId(kCmdAbout), "&About OrlenHub...");
        auto* bar = new wxMenuBar;
        bar->Append(file, "&File");
        bar->Append(view, "&View");
        bar->Append(control, "&Control");
        bar->Append(help, "&Help");
        SetMenuBar(bar);
        ui::BindMenuUpdates(*this, kFirstWxId, kLastWxId, [this](int id) {
            HubWindowsState state = windows_->State();
            state.toolbar = GetToolBar() != nullptr && GetToolBar()->IsShown();
            state.statusBar = GetStatusBar() != nullptr && GetStatusBar()->IsShown();
            return HubCommandState(CommandOf(id), state);
        });
        Bind(wxEVT_MENU, &HubFrame::OnCommand, this);
    }
    void OnCommand(wxCommandEvent& event) {
        switch (CommandOf(event.GetId())) {
            case kCmdSetup:
                windows_->RunSetup(false);
                break;
            case kCmdOpen:
                windows_->OpenBatch();
                break;
            case kCmdExport:
                windows_->ExportBatch();
                break;
            case kCmdPrintSetup:
                ui::RunPrintDialog(this, printSetup_);
                break;
            case kCmdBatches:
                windows_->ToggleBatches();
                break;
            case kCmdToolbar:
                ToggleBar(GetToolBar());
                break;
            case kCmdStatusBar:
                ToggleBar(GetStatusBar());
                break;
            case kCmdHelpTopics:
                windows_->HelpTopics();
                break;
            case kCmdExit:
                Close();
                break;
            case kCmdHubStatus:
                windows_->ToggleStatus();
                break;
            case kCmdMerchants:
                windows_->ToggleStations(CStationListPanel::Kind::kMerchants);
                break;
            case kCmdWorkStations:
                windows_->ToggleStations(CStationListPanel::Kind::kWorkStations);
                break;
            case kCmdDisconnect:
                control_->Disconnect();
                break;
            case kCmdCloseAll:
                win32::set_key_down(0x12, wxGetKeyState(WXK_ALT));
                control_->CloseAll();
                break;
            case kCmdSettleAll:
                control_->SettleAll();
                break;
            case kCmdStopProcessing:
                control_->ToggleStopProcessing();
                break;
            case kCmdDiagnostics:
                control_->ToggleDiagnostics();
                break;
            case kCmdAbout:
                windows_->About();
                break;
            default:
                event.Skip();
                break;
        }
    }
    void ToggleBar(wxWindow* bar) {
        if (bar == nullptr) return;
        bar->Show(!bar->IsShown());
        SendSizeEvent();
    }
    void OnIdleEvent(wxIdleEvent& event) {
        if (app_ != nullptr && app_->OnIdle(idleCount_++)) event.RequestMore();
    }
    void OnClose(wxCloseEvent& event) {
        if (!quitConfirmed_ && event.CanVeto()) {
            if (wxMessageBox("Do you really want to quit Orlenta*Hub?", "Orlenta*Hub",
                             wxYES_NO | wxICON_QUESTION, this) != wxYES) {
                event.Veto();
                return;
            }
            quitConfirmed_ = true;
        }
        Destroy();
    }

    ProgramUi* ui_ = nullptr;
    CHubApp* app_ = nullptr;
    std::unique_ptr<HubControl> control_;
    std::unique_ptr<HubWindows> windows_;
    long idleCount_ = 0;
    bool quitConfirmed_ = false;
    ui::PrintSetup printSetup_;
};

void ProgramUi::AppendLogLine(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
    if (frame != nullptr) frame->AppendLogLine(line);
}

void ProgramUi::ShowStatus(int status) {
    if (frame != nullptr) frame->ShowStatus(status);
}

void ProgramUi::StationsSaved() {
    if (frame != nullptr) frame->StationsSaved();
}

CBatchListDialog* ProgramUi::BatchListForm() {
    return frame != nullptr && frame->Windows() != nullptr ? frame->Windows()->BatchListForm() : nullptr;
}

bool ProgramUi::HasProgressWindow() {
    return frame != nullptr && frame->Windows() != nullptr && frame->Windows()->HasProgressWindow();
}

void ProgramUi::CreateProgressWindow(const std::string& caption) {
    if (frame != nullptr && frame->Windows() != nullptr) frame->Windows()->CreateProgressWindow(caption);
}

void ProgramUi::DestroyProgressWindow() {
    if (frame != nullptr && frame->Windows() != nullptr) frame->Windows()->DestroyProgressWindow();
}

void ProgramUi::SetProgressWindowText(const std::string& text) {
    if (frame != nullptr && frame->Windows() != nullptr) frame->Windows()->SetProgressText(text);
}

bool ProgramUi::RunExportDialog(CExportBatchDlg& dialog, std::uint8_t& separator, std::uint8_t& quote) {
    return frame != nullptr && frame->Windows() != nullptr &&
           frame->Windows()->RunExportDialog(dialog, separator, quote);
}

class Watch : public wxTimer {
  public:
    explicit Watch(HubFrame& frame) : frame_(frame) {}
    void Notify() override {
        if (ui::take_stop_request()) frame_.Stop();
        frame_.Pump();
    }

  private:
    HubFrame& frame_;
};

class HubProgram : public wxApp {
  public:
    bool OnInit() override {
        ui::install_message_box_dialogs();
        SetUtilityUi(&utilities_);
        ui::install_signal_flags();
        timers_ = std::make_unique<ui::TimerPump>();
        net_ = std::make_unique<ui::NetPump>();
        frame_ = new HubFrame();
        frame_->SetUi(&ui_);
        ui_.frame = frame_;
        app_ = std::make_unique<CHubApp>(ui_, HubProfile(), net::UiLoop::Main());
        const std::string folder = win32::program_folder();
        E().programFolder = folder;
        // No setup file yet: the first start, whose Setup sheet runs as a wizard.
        const bool firstRun = !std::filesystem::exists(SetupFilePath());
        if (!app_->InitInstance(folder)) {
            g_exitCode = 1;
            frame_->Destroy();
            return false;
        }
        frame_->SetApp(app_.get(), profile_);
        frame_->Show();
        frame_->Update();
        if (SplashAllowed(argc, argv)) ShowProgramSplash(frame_, folder);
        // The status window opens once the frame is up.
        frame_->Windows()->ToggleStatus();
        if (firstRun) frame_->CallAfter([this] { frame_->Windows()->RunSetup(true); });
        watch_ = std::make_unique<Watch>(*frame_);
        watch_->Start(50);
        ArmPing();
        schedule_ = win32::timers::set_timer(60000, [this] { app_->OnTimer(2); });
        return true;
    }

    int FilterEvent(wxEvent& event) override {
        return ui::SplashWindow::TakesInput(event) ? Event_Processed : Event_Skip;
    }

    int OnExit() override {
        watch_.reset();
        win32::timers::kill_timer(ping_);
        win32::timers::kill_timer(schedule_);
        if (app_ != nullptr && g_exitCode == 0) app_->ExitInstance();
        app_.reset();
        net_.reset();
        timers_.reset();
        return wxApp::OnExit();
    }

  private:
    // Timer 1 re-arms itself for the number of stations logged on now.
    void ArmPing() {
        ping_ = win32::timers::set_timer(app_->NextPingPeriod(), [this] {
            app_->OnTimer(1);
            win32::timers::kill_timer(ping_);
            ArmPing();
        });
    }

    ProgramUi ui_;
    WxUtilityUi utilities_;
    registry::Profile profile_ = HubProfile();
    HubFrame* frame_ = nullptr;
    std::unique_ptr<CHubApp> app_;
    std::unique_ptr<ui::TimerPump> timers_;
    std::unique_ptr<ui::NetPump> net_;
    std::unique_ptr<Watch> watch_;
    win32::timers::TimerId ping_ = 0;
    win32::timers::TimerId schedule_ = 0;
};

}  // namespace
}  // namespace orlen

wxIMPLEMENT_APP_NO_MAIN(orlen::HubProgram);

int main(int argc, char** argv) {
    const int result = wxEntry(argc, argv);
    return orlen::g_exitCode != 0 ? orlen::g_exitCode : (result < 0 ? 1 : result);
}
