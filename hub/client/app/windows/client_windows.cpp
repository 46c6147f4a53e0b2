#include "windows/client_windows.h"
#include "shared/windows/password_window.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <utility>

#include "client_app.h"
#include "client_strings.h"
#include "link/hub_locator.h"
#include "setup_pages.h"
#include "ui/nested_loop.h"
#include "windows/setup_sheet_window.h"
#include "shared/windows/program_splash.h"
#include "shared/window_placement.h"
#include "windows/batch_windows.h"
#include "windows/transaction_window.h"

namespace orlen {

namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

// The toolkit takes ids below 0x7FFF only: the framework's command ids from 57000 are moved
// 37000 down, the program's own from 32768 (Setup, the batch and document commands) 13000 down.
// Both ranges come back whole, so every menu command reaches its case.
constexpr int kIdShift = 37000, kDocShift = 13000;
constexpr int kCmdNewTransaction = 32776;
int WxId(int command) {
    if (command >= 57000) return command - kIdShift;
    return command >= 0x7FFF ? command - kDocShift : command;
}
int CommandOf(int wxId) {
    if (wxId >= 20000 && wxId < 21000) return wxId + kIdShift;
    return wxId >= 0x7FFF - kDocShift && wxId < 20000 ? wxId + kDocShift : wxId;
}
constexpr int kIdStatusBar = 59393;

}  // namespace

CMainFrame::CMainFrame(CClientApp& app, const wxString& title)
    : wxMDIParentFrame(nullptr, 128, title, wxDefaultPosition, wxSize(800, 600)), app_(app) {
    auto* file = new wxMenu;
    file->Append(WxId(kCmdFileOpen), "&Open Batch...\tCtrl+O");
    file->Append(WxId(kCmdShowBatches), "Show &Batches...");
    file->Append(WxId(kCmdShowTransactions), "Show &Transactions");
    file->AppendSeparator();
    file->Append(WxId(kCmdSetup), "&Setup...");
    file->Append(WxId(kCmdSwitchMerchant), "Switch Merchant...");
    file->Append(WxId(kCmdExportBatch), "&Export Batch....");
    file->Append(WxId(CTransactionFrame::kCmdPrint), "&Print...\tCtrl+P");
    file->Append(WxId(CTransactionFrame::kCmdPrintPreview), "Print Pre&view");
    file->Append(WxId(kCmdPrintSetup), "P&rint Setup...");
    file->AppendSeparator();
    file->Append(WxId(kCmdExit), "E&xit");
    // The document's and the transaction window's commands.
    auto* transaction = new wxMenu;
    transaction->Append(WxId(kCmdNewTransaction), "&New Transaction...\tCtrl+N");
    transaction->Append(WxId(CTransactionFrame::kCmdAuthorize), "&Authorize Transaction...\tCtrl+A");
    transaction->Append(WxId(CTransactionFrame::kCmdAmountCycle), "Next Amount\tCtrl+Space");
    transaction->Append(WxId(CBatchFrame::kCmdRefresh), "Refresh\tF5");
    auto* help = new wxMenu;
    help->Append(WxId(kCmdAbout), "&About Orlenta*Client...");
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(transaction, "&Transaction");
    bar->Append(help, "&Help");
    SetMenuBar(bar);
    wxAcceleratorEntry keys[] = {{wxACCEL_CTRL, 'O', WxId(kCmdFileOpen)},
                                 {wxACCEL_CTRL, 'F', WxId(kCmdFind)}};
    SetAcceleratorTable(wxAcceleratorTable(2, keys));

    wxStatusBar* status = CreateStatusBar(4, wxSTB_DEFAULT_STYLE, WxId(kIdStatusBar));
    const int widths[] = {-1, 40, 40, 40};
    status->SetStatusWidths(4, widths);
    status->SetStatusText("CAP", 1);
    status->SetStatusText("NUM", 2);
    status->SetStatusText("SCRL", 3);
    SetMessage("Ready");

    const WindowPlacement placement = LoadWindowPlacement(app_.Profile(), "Main");
    if (placement.IsValid())
        SetSize(placement.left, placement.top, placement.right - placement.left,
                placement.bottom - placement.top);

    Bind(wxEVT_MENU, &CMainFrame::OnCommand, this);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdate, this, WxId(kCmdFileOpen));
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdate, this, WxId(kCmdShowBatches));
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
}



void CMainFrame::SetMessage(const std::string& text) { SetStatusText(W(text), 0); }

void CMainFrame::OnCommand(wxCommandEvent& event) {
    switch (CommandOf(event.GetId())) {
        case kCmdSetup:
            app_.OnSetup();
            break;
        case kCmdFileOpen:
            app_.OnFileOpen();
            break;
        case kCmdShowBatches:
            app_.OnShowBatches();
            break;
        case kCmdShowTransactions:
            app_.OnShowTransactions();
            break;
        case kCmdSwitchMerchant:
            app_.OnSwitchMerchant();
            break;
        case kCmdExportBatch:
            app_.OnExportBatch();
            break;
        case kCmdFileNew:
            app_.OnFileNew();
            break;
        case kCmdExit:
            app_.OnExit();
            Close();
            break;
        case kCmdNewTransaction:
            if (CAuthDoc* doc = app_.EnsureDocument(); doc && doc->CanNewTransaction())
                doc->OnNewTransaction();
            break;
        case CTransactionFrame::kCmdAuthorize:
        case CTransactionFrame::kCmdAmountCycle:
            if (auto* child = dynamic_cast<CTransactionFrame*>(GetActiveChild()))
                child->Command(CommandOf(event.GetId()));
            break;
        case CTransactionFrame::kCmdPrint:
        case CTransactionFrame::kCmdPrintPreview:
            if (auto* child = dynamic_cast<CTransactionFrame*>(GetActiveChild()))
                child->Command(CommandOf(event.GetId()));
            else if (auto* batch = dynamic_cast<CBatchFrame*>(GetActiveChild()))
                batch->View().OnFilePrint(CommandOf(event.GetId()) == CTransactionFrame::kCmdPrintPreview);
            else if (auto* list = dynamic_cast<CBatchListFrame*>(GetActiveChild());
                     list && CommandOf(event.GetId()) == CTransactionFrame::kCmdPrint)
                list->Form().OnPrint();
            break;
        case CBatchFrame::kCmdRefresh:
            // The main window holds the key, so F5 reaches the batch window wherever its focus is.
            if (auto* batch = dynamic_cast<CBatchFrame*>(GetActiveChild())) batch->RefreshBatch();
            break;
        case kCmdAbout:
            app_.ShowMessage(ClientString(kStrFrameTitle));
            break;
        default:
            event.Skip();
            break;
    }
}

void CMainFrame::OnUpdate(wxUpdateUIEvent& event) {
    if (CommandOf(event.GetId()) == kCmdFileOpen) event.Enable(app_.IsFileOpenEnabled());
    if (CommandOf(event.GetId()) == kCmdShowBatches) event.Enable(app_.IsShowBatchesEnabled());
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    // A wait that runs the loop nested (an authorization on its line) returns into this frame's
    // windows: the frame leaves the screen now and closes once the wait is over.
    if (ui::in_nested_loop() && event.CanVeto() && onCloseDeferred) {
        Hide();
        event.Veto();
        onCloseDeferred();
        return;
    }
    WindowPlacement placement;
    const wxRect rect = GetRect();
    placement.left = rect.x;
    placement.top = rect.y;
    placement.right = rect.x + rect.width;
    placement.bottom = rect.y + rect.height;
    placement.showCmd = IsIconized() ? 2 : IsMaximized() ? 3 : 1;
    SaveWindowPlacement(app_.Profile(), "Main", placement);
    app_.OnFrameClose();
    Destroy();
}

bool ClientWindows::CreateMainFrame() {
    frame_ = new CMainFrame(*app_, W(ClientString(kStrFrameTitle)));
    frame_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame_) frame_ = nullptr;
        event.Skip();
    });
    frame_->onCloseDeferred = [this] { RequestStop(); };
    wxTheApp->SetTopWindow(frame_);
    frame_->Show();
    frame_->Update();
    if (splash_) ShowProgramSplash(frame_, pictureFolder_);
    return true;
}

void ClientWindows::WakeMainWindow() { wxWakeUpIdle(); }

CTrxView* ClientWindows::NewTransactionWindow() {
    if (frame_ == nullptr || app_ == nullptr) return nullptr;
    auto* child = new CTransactionFrame(frame_, app_->CurrentDocument());
    child->Show();
    child->Activate();
    // The model is set up by the document right after; the controls follow it then.
    child->CallAfter([child] { child->Sync(); });
    return &child->View();
}

void ClientWindows::ActivateTransactionWindow(CTrxView* view) {
    if (frame_ == nullptr) return;
    for (wxWindow* w : frame_->GetChildren())
        if (auto* child = dynamic_cast<CTransactionFrame*>(w); child && &child->View() == view)
            child->Activate();
}

void ClientWindows::CarryOutStop() {
    if (!stopPending_) return;
    if (sheet_ != nullptr) {
        // A sheet whose own button has just ended it is still set until its loop returns.
        if (sheet_->IsModal()) sheet_->EndModal(wxID_CANCEL);
        return;
    }
    if (!started_ || frame_ == nullptr) return;
    stopPending_ = false;
    frame_->Close();
}

bool ClientWindows::RunSetupSheet(ClientSetupSheet& sheet) {
    return RunSetupSheetWindow(frame_, sheet, sheet_);
}

void ClientWindows::CreateProgressWindow(const std::string& caption) {
    progress_ = new CProgressDlg(frame_);
    // However the dialog goes (closed here, or with the frame that holds it), the pointer goes
    // with it and the wait counts as stopped. A dialog closed earlier that goes only now at idle
    // time is not the current one.
    progress_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == progress_) {
            progress_ = nullptr;
            CloseProgressWindow();
        }
        event.Skip();
    });
    progress_->SetTitle(W(caption));
    progress_->onCancel = [this] {
        // The engine's keep-running flag falls to 0 and the window goes.
        CloseProgressWindow();
        if (app_ != nullptr) app_->OnProgressCancelled();
    };
    progress_->Show();
    progress_->Update();
}

void ClientWindows::DestroyProgressWindow() {
    if (progress_ == nullptr) return;
    std::exchange(progress_, nullptr)->Destroy();
}

void ClientWindows::SetProgressText(const std::string& text) {
    if (progress_ != nullptr) progress_->SetText(text);
}

void ClientWindows::ShowPercentWindow(int low, int high) {
    ClosePercentWindow();
    percent_ = new CPercentDlg(frame_, ClientString(kStrLoadingCaption));
    percent_->SetRange(low, high);
    percent_->SetStep(1);
    percent_->Show();
}

void ClientWindows::ClosePercentWindow() {
    if (percent_ == nullptr) return;
    percent_->Destroy();
    percent_ = nullptr;
}

}  // namespace orlen

namespace orlen {

bool ClientWindows::RunProgramPasswordDialog(CProgramPasswordDlg& dialog) {
    return RunProgramPasswordWindow(nullptr, dialog);
}

}  // namespace orlen
