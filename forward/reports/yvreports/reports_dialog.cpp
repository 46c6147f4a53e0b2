#include "yvreports/reports_dialog.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "win32/message_box.h"
#include "win32/process.h"
#include "yvreports/report_info.h"
#include "yvreports/report_objects.h"
#include "yvreports/reports_app.h"
#include "yvreports/settings_sheet.h"

namespace fwd {

void CReportsDlg::LoadNames() {
    for (unsigned i = 0; i < 5; ++i) standard_names_[i] = ReportString(105 + i);
}

void CReportsDlg::ShowConnection() {
    if (app_.IsConnected()) {
        status = "Connected to " + app_.DataSourceName();
        connect_caption = "Disco&nnect";
    } else {
        status = "Not connected to a database";
        connect_caption = "Co&nnect...";
    }
}

void CReportsDlg::OnInitDialog() {
    OnStandard();
    ShowConnection();
    if (::strcasecmp(settings_.GetPrintDestination().c_str(), "Printer") == 0) OnPrinter();
    else OnScreen();
    to_date_edit.SetToday();
    from_date_edit.SetToday();
    from_date_edit.PreviousDay();
    from_time_edit.SetMidnight();
    to_time_edit.SetMidnight();
    to_time_edit.HourDown();
    to_time_edit.MinuteDown();
    to_time_edit.SecondDown();
    to_time_edit.SetPM();
    UpdateData(true);
}

bool CReportsDlg::UpdateData(bool save) {
    ui::CDataExchange dx(save, [this](int id) -> ui::CEditText* {
        switch (id) {
            case kFromDate: return &from_date_edit;
            case kToDate: return &to_date_edit;
            case kFromTime: return &from_time_edit;
            case kToTime: return &to_time_edit;
            default: return nullptr;
        }
    });
    DDX_DateEdit(dx, kFromDate, from_date);
    if (!dx.Failed()) DDX_DateEdit(dx, kToDate, to_date);
    if (!dx.Failed()) DDX_TimeEdit(dx, kFromTime, from_time);
    if (!dx.Failed()) DDX_TimeEdit(dx, kToTime, to_time);
    return !dx.Failed();
}

void CReportsDlg::UpdateButtons() {
    const bool selected = selection >= 0 && static_cast<std::size_t>(selection) < list.size();
    run_enabled = customize_enabled = selected && app_.IsConnected();
    delete_enabled = export_enabled = selected && mode == 0;
    import_enabled = true;
}

void CReportsDlg::OnStandard() {
    mode = 1;
    list.clear();
    for (std::int32_t i = 0; i < 5; ++i) list.push_back({standard_names_[i], i + 1});
    selection = -1;
    UpdateButtons();
}

void CReportsDlg::OnCustom() {
    mode = 0;
    list.clear();
    const std::int32_t count = settings_.GetCustomReportCount();
    for (std::int32_t n = 0; n < count; ++n) list.push_back({settings_.GetCustomReportName(n), n});
    selection = -1;
    UpdateButtons();
}

void CReportsDlg::OnSelChange(int index) {
    selection = index >= 0 && static_cast<std::size_t>(index) < list.size() ? index : -1;
    UpdateButtons();
}

std::unique_ptr<YReportObject> CReportsDlg::BuildReportObject() {
    if (!UpdateData(true)) return nullptr;
    if (selection < 0 || static_cast<std::size_t>(selection) >= list.size()) {
        ShowReportMessage("No report selected.");
        return nullptr;
    }
    const std::int32_t data = list[static_cast<std::size_t>(selection)].data;
    std::unique_ptr<YReportObject> report;
    if (mode == 1) {
        report = CreateReport(data);
        if (report) report->InitDefaults(app_.Database());
    } else {
        report = OpenCustomReport(data, app_.CustomReportsDirectory());
    }
    if (!report) return nullptr;
    report->SetFromDate(from_date);
    report->SetToDate(to_date);
    report->SetFromTime(from_time);
    report->SetToTime(to_time);
    report->SetDestination(destination);
    return report;
}

YPropertiesPropertySheet::Context CReportsDlg::SheetContext() const {
    return {app_.ProgramDirectory(), app_.CustomReportsDirectory(),
            app_.IsConnected() ? &app_.Database() : nullptr};
}

void CReportsDlg::RunReport(YReportObject& report) {
    report.Run(app_.Engine(), app_.Database().GetConnectionHandle(), app_.ReportsDirectory(), nullptr);
}

void CReportsDlg::OnRunReport() {
    if (auto report = BuildReportObject()) RunReport(*report);
}

void CReportsDlg::OnCustomize() {
    const int selected = selection;
    const std::int32_t data =
        selected >= 0 && static_cast<std::size_t>(selected) < list.size() ? list[static_cast<std::size_t>(selected)].data : -1;
    if (auto report = BuildReportObject()) {
        if (windows.properties && windows.properties(*report)) RunReport(*report);
    }
    if (mode != 0) return;
    OnCustom();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].data == data) selection = static_cast<int>(i);
    UpdateButtons();
}

void CReportsDlg::OnDoubleClick() {
    if (!app_.IsConnected()) {
        ShowReportMessage("You are not connected to a database.");
        return;
    }
    OnCustomize();
}

void CReportsDlg::OnConnect() {
    if (!app_.IsConnected()) {
        const int r = app_.ConnectWithLogin(settings_.GetDefaultDataSource(), settings_.GetDefaultUserName());
        if (r == 1) {
            if (!app_.Engine().Open()) ShowReportMessage(app_.Engine().GetErrorText());
        } else if (r == 0) {
            app_.Engine().Close();
        }
    } else if (win32::message_box(0, "Are you sure that you want to disconnect from the database?",
                                  "Tessaro Reports", win32::kMbYesNo | win32::kMbIconQuestion) ==
               win32::kIdYes) {
        app_.Engine().Close();
        app_.DisconnectDatabase();
    }
    ShowConnection();
    UpdateButtons();
    UpdateData(false);
}

void CReportsDlg::OnPrinter() {
    printer_checked = true;
    destination = "Printer";
    settings_.SetPrintDestination(destination);
}

void CReportsDlg::OnScreen() {
    printer_checked = false;
    destination = "Screen";
    settings_.SetPrintDestination(destination);
}

bool CSaveReportAsDlg::OnSave() {
    if (name.empty() || CReportSettings().FindCustomReport(name) >= 0) {
        ShowReportMessage("You must supply a unique report name.");
        name_focused = true;
        return false;
    }
    return true;
}

namespace {

bool CreateReportFile(const std::string& path, YReportObject& report) {
    if (WriteReportFile(path, report)) return true;
    ShowReportMessage("Unable to create " + path + ".");
    return false;
}

}  // namespace

void CReportsDlg::OnDelete() {
    if (selection < 0 || static_cast<std::size_t>(selection) >= list.size()) {
        ShowReportMessage("No report seleceted.");
        return;
    }
    const Item item = list[static_cast<std::size_t>(selection)];
    if (win32::message_box(0, "Are you sure that you want to delete " + item.text + "?", "Tessaro Reports",
                           win32::kMbYesNo | win32::kMbIconQuestion) != win32::kIdYes)
        return;
    std::remove(CReportSettings::GetCustomReportPath(app_.CustomReportsDirectory(),
                                                     settings_.GetCustomReportId(item.data))
                    .c_str());
    settings_.DeleteCustomReportKey(item.data);
    settings_.CompactCustomReports();
    OnCustom();
}

void CReportsDlg::OnExport() {
    const std::string path = windows.choose_file ? windows.choose_file(true) : std::string();
    if (path.empty()) return;
    auto report = BuildReportObject();
    if (!report) {
        ShowReportMessage("Failed to load the custom report to save it.");
        return;
    }
    CreateReportFile(path, *report);
}

void CReportsDlg::OnImport() {
    const std::string path = windows.choose_file ? windows.choose_file(false) : std::string();
    if (path.empty()) return;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in) {
        ShowReportMessage("Unable to open " + path + ".");
        return;
    }
    // The stored form names its class, and so its type.
    std::unique_ptr<YReportObject> report;
    for (std::int32_t type = kTransactionReport; type <= kMessagesReport && !report; ++type) {
        auto candidate = CreateReport(type);
        if (LoadReport(*candidate, bytes.str())) report = std::move(candidate);
    }
    if (!report) {
        ShowReportMessage("Unable to open " + path + ".");
        return;
    }
    CSaveReportAsDlg save;
    save.name = report->GetName();
    save.description = report->GetDescription();
    if (!windows.save_as || !windows.save_as(save)) return;
    report->SetName(save.name);
    report->SetDescription(save.description);
    const std::int32_t id = settings_.AddCustomReport(save.name, report->GetReportType());
    CreateReportFile(CReportSettings::GetCustomReportPath(app_.CustomReportsDirectory(), id), *report);
    if (mode == 0) OnCustom();
}

void CReportsDlg::OnSettings() {
    if (!windows.settings) return;
    CSettingsPropertySheet sheet(app_.Database(), app_.IsConnected());
    windows.settings(sheet);
}

void CReportsDlg::OnHelp() {
    const std::string page = app_.ProgramDirectory() + "/yvreports.html";
    std::string url = "file://";
    for (const unsigned char c : page) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            url += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            url += escaped;
        }
    }
    if (!win32::shell_open(url + "#0x20066")) ShowReportMessage("Unable to open " + page);
}

}  // namespace fwd
