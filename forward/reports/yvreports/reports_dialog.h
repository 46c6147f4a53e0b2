#pragma once
// "Tessaro Reports", the program's main window: the standard or custom report list, the date
// range, screen or printer, and the connection. No toolkit types: a window mirrors the fields,
// and tests drive it directly.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/date_time_edit.h"
#include "yvreports/properties_sheet.h"
#include "yvreports/report_settings.h"

namespace fwd {

class CReportsApp;
class CSettingsPropertySheet;
class YReportObject;

// "Save Report As": a name no custom report has yet, and a description.
class CSaveReportAsDlg {
  public:
    std::string name, description;
    bool name_focused = false;
    // True when the dialog ends with OK.
    bool OnSave();
};

class CReportsDlg {
  public:
    // The windows this one opens; a missing one is not shown.
    struct Windows {
        // The properties sheet on the report; true when it ended with "Run Report".
        std::function<bool(YReportObject&)> properties;
        // "Tessaro Reports Settings", modal.
        std::function<void(CSettingsPropertySheet&)> settings;
        // A file chosen to write (save) or read; empty when cancelled.
        std::function<std::string(bool save)> choose_file;
        // True when "Save Report As" ended with OK.
        std::function<bool(CSaveReportAsDlg&)> save_as;
    };

    enum Control : int {
        kFromTime = 1024,
        kToTime = 1025,
        kFromDate = 1028,
        kToDate = 1029,
    };

    explicit CReportsDlg(CReportsApp& app) : app_(app) { LoadNames(); }
    Windows windows;

    struct Item {
        std::string text;
        std::int32_t data;
    };
    std::vector<Item> list;
    int selection = -1;
    int mode = 1;  // 1 standard, 0 custom

    CDateEdit from_date_edit, to_date_edit;
    CTimeEdit from_time_edit, to_time_edit;
    std::string from_date, to_date, from_time, to_time;
    std::string status, connect_caption, destination;
    bool printer_checked = false;
    bool run_enabled = false, customize_enabled = false, delete_enabled = false,
         export_enabled = false, import_enabled = true;

    void OnInitDialog();
    void OnStandard();
    void OnCustom();
    // The list's selection (-1: none) changed.
    void OnSelChange(int index);
    void OnRunReport();
    void OnCustomize();
    void OnDoubleClick();
    void OnConnect();
    void OnPrinter();
    void OnScreen();
    void OnDelete();
    void OnExport();
    void OnImport();
    void OnSettings();
    // The help page beside the program, at the main window's topic.
    void OnHelp();

    // The selection's report object with the range and destination; nothing after a message.
    std::unique_ptr<YReportObject> BuildReportObject();
    // Moves the edits' texts into the fields (save) or the fields into the edits; false when a
    // text fails its check (its message shown).
    bool UpdateData(bool save);
    // Where the properties sheet finds its field files, saves, and lists the stores.
    YPropertiesPropertySheet::Context SheetContext() const;

  private:
    void LoadNames();
    void ShowConnection();
    void UpdateButtons();
    void RunReport(YReportObject& report);

    CReportsApp& app_;
    CReportSettings settings_;
    std::string standard_names_[5];
};

}  // namespace fwd
