#pragma once
// The hub's windows on the toolkit, over their models: the status window (control panel), the
// workstation and merchant windows with their sheets, the Setup sheet and the About box.
#include <wx/mdi.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "registry/profile.h"
#include "windows/hub_commands.h"
#include "windows/hub_status_panel.h"
#include "windows/station_lists.h"

namespace ui {
class HelpViewer;
}

namespace orlen {

class CBatchListDialog;
class CBatchListFrame;
class CExportBatchDlg;
class CHubApp;
class CPercentDlg;
class CProgressDlg;
class HubStatusFrame;
class StationFrame;

class HubWindows {
  public:
    HubWindows(wxMDIParentFrame* frame, CHubApp& app, registry::Profile& profile);
    ~HubWindows();

    void ToggleStatus();
    void ToggleStations(CStationListPanel::Kind kind);
    // View / Batches; File / Open (the selected batch for a workstation, or the window opened);
    // File / Export (the selected batch).
    void ToggleBatches();
    void OpenBatch();
    void ExportBatch();
    CBatchListDialog* BatchListForm();

    bool HasProgressWindow() const { return progress_ != nullptr; }
    void CreateProgressWindow(const std::string& caption);
    void DestroyProgressWindow();
    void SetProgressText(const std::string& text);
    bool RunExportDialog(CExportBatchDlg& dialog, std::uint8_t& separator, std::uint8_t& quote);
    // The Setup sheet; asks the setup password first unless it runs as the first start's wizard.
    void RunSetup(bool wizard);
    void About();
    // The program's help file in the program folder, in the help window.
    void HelpTopics();
    HubWindowsState State() const;

    void AppendLogLine(const std::string& line);
    void ShowStatus();
    void StationsSaved();

    // Ends the innermost sheet that is up as Cancel (a stop request); false when none is.
    bool CancelSheet();

    // Frames tell when they close.
    void Closed(wxWindow* frame);

  private:
    bool CheckSetupPassword();
    // The loading window over that many batches.
    void ShowPercent(int rows);
    void ClosePercent();

    wxMDIParentFrame* frame_;
    CHubApp& app_;
    registry::Profile& profile_;
    StationUi stationUi_;
    CHubStatusPanel panel_;
    // The sheets that are up, innermost last.
    std::vector<wxDialog**> open_;
    HubStatusFrame* status_ = nullptr;
    StationFrame* stations_[2] = {};
    CBatchListFrame* batches_ = nullptr;
    CProgressDlg* progress_ = nullptr;
    CPercentDlg* percent_ = nullptr;
    std::unique_ptr<ui::HelpViewer> help_;
};

}  // namespace orlen
