#pragma once
// The client's wx windows: the MDI main frame with its status bar and menus, the "Authorizing"
// progress window, the loading percent window and the setup sheet, behind the application's
// ClientUi.
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/mdi.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <functional>

#include "client_ui.h"
#include "entry/auth_doc.h"
#include "shared/windows/progress_windows.h"
#include "shared/windows/utility_ui.h"
#include "shared/utilities.h"

namespace orlen {

class CClientApp;
class CBatchListFrame;

class CMainFrame : public wxMDIParentFrame {
  public:
    CMainFrame(CClientApp& app, const wxString& title);
    // The status bar's message pane.
    void SetMessage(const std::string& text);
    // Told when a close has to wait for a nested wait to end; the frame is hidden meanwhile.
    std::function<void()> onCloseDeferred;

  private:
    void OnCommand(wxCommandEvent& event);
    void OnUpdate(wxUpdateUIEvent& event);
    void OnClose(wxCloseEvent& event);
    CClientApp& app_;
};


class ClientWindows : public ClientUi, public AuthDocWindows {
  public:
    void SetApp(CClientApp* app) { app_ = app; }
    CMainFrame* Frame() const { return frame_; }

    bool CreateMainFrame() override;
    bool MainFrameExists() override { return frame_ != nullptr; }
    void WakeMainWindow() override;
    bool RunSetupSheet(ClientSetupSheet& sheet) override;
    bool HasProgressWindow() override { return progress_ != nullptr; }
    void CreateProgressWindow(const std::string& caption) override;
    void DestroyProgressWindow() override;
    void SetProgressText(const std::string& text) override;
    void ShowPercentWindow(int low, int high) override;
    void ClosePercentWindow() override;
    bool IsBatchListOpen() override { return batchList_ != nullptr; }
    bool HasSelectedBatch() override;
    std::string SelectedBatchName() override;
    CBatchListDialog* BatchListForm() override;
    void ShowBatchWindow(CAuthDoc* document) override;
    void CloseBatchWindows(const CAuthDoc* document) override;
    void ShowBatchList() override;
    void RestoreBatchList() override;
    void CloseBatchList() override;
    bool ChooseMerchant(std::string& name) override;
    bool RunExportDialog(CExportBatchDlg& dialog, std::uint8_t& separator, std::uint8_t& quote) override;
    bool RunProgramPasswordDialog(CProgramPasswordDlg& dialog) override;
    AuthDocWindows* DocumentWindows() override { return this; }
    CTrxView* NewTransactionWindow() override;
    void ActivateTransactionWindow(CTrxView* view) override;
    // A stop request (SIGTERM) acts as the close box once start-up is over; a setup sheet that
    // is open then is cancelled first.
    void RequestStop() { stopPending_ = true; }
    void SetStarted() { started_ = true; }
    // The splash picture shows as the frame is made, unless the command line turned it off.
    void EnableSplash(bool enable, const std::string& folder) {
        splash_ = enable;
        pictureFolder_ = folder;
    }
    void CarryOutStop();

  private:
    CClientApp* app_ = nullptr;
    CMainFrame* frame_ = nullptr;
    CProgressDlg* progress_ = nullptr;
    CPercentDlg* percent_ = nullptr;
    wxDialog* sheet_ = nullptr;
    CBatchListFrame* batchList_ = nullptr;
    bool stopPending_ = false;
    bool splash_ = false;
    std::string pictureFolder_;
    bool started_ = false;
};

}  // namespace orlen
