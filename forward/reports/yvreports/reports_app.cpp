#include "yvreports/reports_app.h"

#include "common/file_helpers.h"
#include "yvreports/report_info.h"
#include "yvreports/report_objects.h"
#include "yvreports/report_settings.h"

namespace fwd {

CReportsApp::CReportsApp(std::string program_directory)
    : program_directory_(program_directory.empty() ? GetProgramDirectory() : std::move(program_directory)) {
    database_.SetErrorSink([](const std::string& text) { ShowReportMessage(text); });
}

CReportsApp::~CReportsApp() {
    database_.Close();
    engine_.Close();
}

void CReportsApp::InitInstance(const std::vector<std::string>& arguments, const CloseDialog& close_dialog) {
    connected_ = 0;
    custom_reports_directory_ = program_directory_ + ReportString(119);
    reports_directory_ = program_directory_ + ReportString(120);
    if (!DirectoryExists(reports_directory_)) {
        ShowReportMessage("The reports directory '" + reports_directory_ + "' does not exist.");
        return;
    }
    if (!DirectoryExists(custom_reports_directory_) && CreateDirectoryPath(custom_reports_directory_) != 0) {
        ShowReportMessage("Failed to create custom reports directory " + custom_reports_directory_ + ".");
        return;
    }
    CReportSettings settings;
    data_source_ = settings.GetDefaultDataSource();
    if (!engine_.Open()) ShowReportMessage(engine_.GetErrorText());
    // Stand-in until the report windows come: without a report-info file, the usage.
    if (arguments.size() != 1 || arguments[0].empty() || arguments[0][0] == '-') {
        ShowReportMessage("Usage:\tyvreports [ReportInfoFileName]");
        engine_.Close();
        return;
    }
    ReportRunContext context{engine_, database_, reports_directory_, custom_reports_directory_};
    auto run = [&] {
        last_run_ = RunReportInfo(arguments[0], context);
        return last_run_;
    };
    if (close_dialog) close_dialog(run);
    else run();
    engine_.Close();
}

}  // namespace fwd
