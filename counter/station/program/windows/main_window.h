#pragma once
// The station's top-level window: menus, status bar with its clock, the transaction form's status
// log and help pane. Everything it does goes to the shell's toolkit-free frame.
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <memory>

#include "form/form_view.h"
#include "shell/main_frame.h"
#include "shell/station_ui.h"
#include "ui/help_viewer.h"

namespace station {

class FormWindow;
class BatchReviewWindow;
class LookupWindow;
class InstallmentsWindow;

class MainWindow : public wxFrame, public StationUi {
  public:
    MainWindow(CZOVgui32App& app, bool smallScreen);
    // The form's and installments' windows go while the view they show is still there.
    ~MainWindow() override;

    CMainFrame& Frame() { return *frame_; }
    // What the status log control shows.
    std::string LogText() const { return std::string(log_->GetValue().utf8_str()); }
    PendingView& View() { return view_; }
    TransactionFormView& FormView() { return view_; }
    FormWindow* Form() const { return form_; }

    // StationUi.
    void SetStatusPane(const std::string& text) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void PumpMessagesFor(int ms) override;
    std::string MenuText(int commandId) const override;
    void MinimizeFrame() override { Iconize(true); }
    void RestoreFrame() override;
    void CloseFrame() override;
    // While the station starts, a close (the close box, a stop request) waits for the start to
    // end: the start-up's engine requests let window messages run and use the frame.
    void BeginStartUp() { startingUp_ = true; }
    // Ends the start-up; false when a close came meanwhile and is now carried out.
    bool EndStartUp();
    bool ChooseQueue(std::string& queue) override;
    void EnableFrame(bool enabled) override { Enable(enabled); }
    bool ShowHelpFile(const std::string& path, std::string& why, const HelpPage* page) override;
    void DrawStatusIndicator(int state) override;
    void ShowPopupMenu(const std::vector<PopupItem>& entries) override;
    // Takes the popup menu in place of showing it (tests: a shown popup waits for the user).
    std::function<void(wxMenu& menu, const wxPoint& where)> popupHook;
    // The indicator pane's cell; none when the station's bitmap is missing.
    wxStaticBitmap* IndicatorCell() const { return indicator_; }
    // The help window at the help of the form's field.
    void ShowFieldHelp(int controlId);
    // The help window, once the help was shown.
    wxHtmlHelpFrame* HelpFrame() const { return help_.Frame(); }

    // The batch review window, once the view's command showed its review.
    BatchReviewWindow* ReviewWindow() const { return reviewWindow_; }
    LookupWindow* SettledSearchWindow() const { return lookupWindow_; }
    // The installments form's window, once the installments list kind was shown.
    InstallmentsWindow* Installments() const { return installments_; }

  private:
    // The view's review commands and the frame's import and export.
    void AttachReviewWindows();
    BatchReviewWindow* reviewWindow_ = nullptr;
    LookupWindow* lookupWindow_ = nullptr;

    void BuildMenus();
    // The toolbar of the station's bitmaps, its buttons the menus' commands.
    void CreateMainToolBar();
    // The indicator pane: the cells of the station's bitmap, one per state.
    void CreateIndicator();
    void PlaceIndicator();
    std::vector<wxBitmap> indicatorCells_;
    wxStaticBitmap* indicator_ = nullptr;
    // Menus 3 and 5 of the bar show what the form's screen keys made of them.
    void ShowChangedMenus();
    std::vector<std::string> shownMenus_;
    void OnMenu(wxCommandEvent& event);
    void OnUpdateMenu(wxUpdateUIEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnTick(wxTimerEvent& event);
    void ShowLog();
    // Grows the window (within the screen) to what the form's pages need.
    void FitToForm();

    std::unique_ptr<CMainFrame> frame_;
    TransactionFormView view_{this};
    FormWindow* form_ = nullptr;
    InstallmentsWindow* installments_ = nullptr;
    // The installments list kind shows the installments form in place of the form's tabs.
    void ShowInstallments();
    wxTextCtrl* log_ = nullptr;
    wxTimer clock_;
    bool settingsSaved_ = false;
    bool startingUp_ = false, closeAfterStartUp_ = false;
    bool showTime_ = true;
    int busy_ = 0;
    ui::HelpViewer help_;
};

// The start-up from the profile on: the application password, the command line, the main
// window with its view and settings, the set file (setup when missing), the engine and the
// configuration check. The shown window, or nullptr (nothing left open) with the exit status.
MainWindow* OpenStation(CZOVgui32App& app, const std::string& commandLineRest,
                        const std::string& currentDir, int& exitStatus);

}  // namespace station
