#pragma once
// The report program's windows: report previews, the dialog that stays while they are open, the
// main window and the connection's dialogs.
#include <wx/dialog.h>

#include <memory>

#include "printengine/print_engine.h"

namespace fwd {

// A report's pages in a frame of its own, in a fixed-pitch font; the engine counts the frames
// still open.
class PreviewFrames : public printengine::PreviewHost {
  public:
    void* Show(const std::string& title, const std::vector<std::vector<std::string>>& pages, int left,
               int top, int width, int height, std::uint32_t style) override;
    int OpenWindows() const override { return *open_; }

  private:
    std::shared_ptr<int> open_ = std::make_shared<int>(0);
};

// "Close Report Windows": ends with its one button.
class CCloseReportsDlg : public wxDialog {
  public:
    CCloseReportsDlg();
};

class CReportsDlg;
class CCreateTablesDlg;
class CChooseDataSourceDlg;
class CSettingsPropertySheet;
class CConstraintDlg;
class YPropertiesPropertySheet;

// "Tessaro Reports", modal until "E&xit".
void ShowReportsWindow(CReportsDlg& model);
// "Tessaro Reports Tables", modal; the model's result tells whether the program stays connected.
void ShowCreateTablesWindow(CCreateTablesDlg& model);
// "Properties - <name>", modal; true when it ended with "Run Report".
bool ShowPropertiesSheet(YPropertiesPropertySheet& sheet, wxWindow* parent);
// "Constraint", modal; true when it ended with OK.
bool ShowConstraintWindow(CConstraintDlg& model, wxWindow* parent);
// "Choose Datasource", modal; true when it ended with OK.
bool ShowChooseDataSourceWindow(CChooseDataSourceDlg& model);
// "Tessaro Reports Settings", modal, with the entry dialogs its pages open.
void ShowSettingsSheet(CSettingsPropertySheet& sheet);

}  // namespace fwd
