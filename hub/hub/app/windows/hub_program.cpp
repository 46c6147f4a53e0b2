// The authorization hub OrlenHub: the application's start-up, then the thin MDI frame whose
// idle events, timers and network pump drive the hub until the frame closes (its close box after
// the quit question, or SIGTERM as a confirmed quit).
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/mdi.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <memory>

#include "app/hub_app.h"
#include "routines/hub_routines.h"
#include "ui/message_boxes.h"
#include "ui/net_pump.h"
#include "ui/single_instance.h"
#include "ui/timer_pump.h"
#include "win32/program_folder.h"
#include "win32/timers.h"

namespace orlen {
namespace {

int g_exitCode = 0;

class HubFrame;

// The hub's output: standard output always, the frame while it exists (the end of the program
// still logs after the frame has gone).
class ProgramUi : public HubUi {
  public:
    void AppendLogLine(const std::string& line) override;
    void ShowStatus(int status) override;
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
        Bind(wxEVT_CLOSE_WINDOW, &HubFrame::OnClose, this);
        Bind(wxEVT_IDLE, &HubFrame::OnIdleEvent, this);
    }
    void SetApp(CHubApp* app) { app_ = app; }
    void AppendLogLine(const std::string& line) override {
        SetStatusText(wxString::FromUTF8(line.c_str()), 0);
    }
    void ShowStatus(int status) override {
        static const char* const kTexts[] = {"", "Idle", "Authorizing ", "Suspended", "Settling "};
        SetStatusText(status >= 1 && status <= 4 ? kTexts[status] : "", 1);
    }
    // SIGTERM: a quit already confirmed.
    void Stop() {
        quitConfirmed_ = true;
        Close(true);
    }
    void Pump() {
        if (app_ != nullptr) app_->OnIdle(idleCount_++);
    }

  private:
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
    long idleCount_ = 0;
    bool quitConfirmed_ = false;
};

void ProgramUi::AppendLogLine(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
    if (frame != nullptr) frame->AppendLogLine(line);
}

void ProgramUi::ShowStatus(int status) {
    if (frame != nullptr) frame->ShowStatus(status);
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
        ui::install_signal_flags();
        timers_ = std::make_unique<ui::TimerPump>();
        net_ = std::make_unique<ui::NetPump>();
        frame_ = new HubFrame();
        frame_->SetUi(&ui_);
        ui_.frame = frame_;
        app_ = std::make_unique<CHubApp>(ui_, HubProfile(), net::UiLoop::Main());
        if (!app_->InitInstance(win32::program_folder())) {
            g_exitCode = 1;
            frame_->Destroy();
            return false;
        }
        frame_->SetApp(app_.get());
        frame_->Show();
        watch_ = std::make_unique<Watch>(*frame_);
        watch_->Start(50);
        ArmPing();
        schedule_ = win32::timers::set_timer(60000, [this] { app_->OnTimer(2); });
        return true;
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
