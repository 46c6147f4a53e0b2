#include "yvreports/report_info.h"

#include <strings.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/file_helpers.h"
#include "common/odbc_connection.h"
#include "win32/clock.h"
#include "yvreports/report_objects.h"
#include "yvreports/report_settings.h"

namespace fwd {

namespace {

const char* const kStandardNames[] = {"Transaction", "Failed To Settle", "Settlement",
                                      "Unused Authorizations", "Tessaro Server Messages"};

std::string Format(const char* pattern, const std::string& value) {
    std::vector<char> out(std::char_traits<char>::length(pattern) + value.size() + 1);
    std::snprintf(out.data(), out.size(), pattern, value.c_str());
    return out.data();
}

}  // namespace

std::unique_ptr<YReportObject> MakeNamedReport(const std::string& name, ReportRunContext& context) {
    for (int i = 0; i < 5; ++i) {
        if (name == kStandardNames[i]) {
            auto report = CreateReport(i + 1);
            report->InitDefaults(context.database);
            return report;
        }
    }
    const std::int32_t n = CReportSettings().FindCustomReport(name);
    if (n < 0) return nullptr;
    return OpenCustomReport(n, context.custom_reports_directory);
}

std::unique_ptr<YReportObject> OpenCustomReport(std::int32_t n, const std::string& custom_reports_directory) {
    CReportSettings settings;
    auto report = CreateReport(settings.GetCustomReportType(n));
    if (!report) return nullptr;
    const std::string path =
        CReportSettings::GetCustomReportPath(custom_reports_directory, settings.GetCustomReportId(n));
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in || !LoadReport(*report, bytes.str())) {
        ShowReportMessage("Unable to open " + path);
        return nullptr;
    }
    return report;
}

int RunReportInfo(const std::string& file, ReportRunContext& context) {
    if (!file.empty() && (file[0] == '-')) {
        ShowReportMessage("Usage:\tyvreports [ReportInfoFileName]");
        return 0;
    }
    char user[80], password[80], source[80], destination[80], from_date[80], to_date[80],
        from_time[80], to_time[80], keys[1024];
    if (ReadProfileText("Connection", "UserName", "", user, file) == -10) {
        ShowReportMessage(Format("Failed to open %s.", file));
        return 0;
    }
    auto missing = [](const char* buffer) { return buffer[0] == 0; };
    if (missing(user)) {
        ShowReportMessage("No UserName specified.");
        return 0;
    }
    ReadProfileText("Connection", "Password", "", password, file);
    if (missing(password)) {
        ShowReportMessage("No Password specified.");
        return 0;
    }
    CReportSettings settings;
    ReadProfileText("Connection", "DatasourceName", settings.GetDefaultDataSource(), source, file);
    ReadProfileText("DateRange", "FromDate", "", from_date, file);
    if (missing(from_date)) {
        ShowReportMessage("No FromDate specified.");
        return 0;
    }
    ReadProfileText("DateRange", "ToDate", "", to_date, file);
    if (missing(to_date)) {
        ShowReportMessage("No ToDate specified.");
        return 0;
    }
    ReadProfileText("DateRange", "FromTime", "12:00 AM", from_time, file);
    ReadProfileText("DateRange", "ToTime", "12:00 AM", to_time, file);
    ReadProfileText("Reports", nullptr, "", keys, file);
    if (missing(keys)) {
        ShowReportMessage("No Reports Section specified.");
        return 0;
    }
    ReadProfileText("Connection", "Destination", "Printer", destination, file);
    const std::string dest = destination;
    const bool export_mode = FormatForDestination(dest).kind == DestinationFormat::kExport;

    const int r = context.database.Connect(source, user, password);
    // The password only connects: it is dropped here and never shown.
    std::fill(std::begin(password), std::end(password), '\0');
    if (r != 0 && r != 1) {
        context.database.ShowConnectionError();
        return 0;
    }

    std::vector<std::string> names;
    for (const char* k = keys; *k && k < keys + sizeof keys; k += std::char_traits<char>::length(k) + 1)
        names.emplace_back(k);
    for (const auto& name : names) {
        std::string export_file;
        if (export_mode) {
            char value[256];
            ReadProfileText("Reports", name.c_str(), "", value, file);
            export_file = value;
            if (export_file.empty()) {
                ShowReportMessage(Format("No file name specified for %s.", name));
                continue;
            }
        }
        auto report = MakeNamedReport(name, context);
        if (!report) {
            ShowReportMessage(Format("Failed to open report %s.", name));
            continue;
        }
        report->SetFromDate(from_date);
        report->SetToDate(to_date);
        report->SetFromTime(from_time);
        report->SetToTime(to_time);
        report->SetDestination(dest);
        report->Run(context.engine, context.database.GetConnectionHandle(), context.reports_directory,
                    export_mode ? &export_file : nullptr);
    }
    if (export_mode) return 0;
    if (dest == "Printer") {
        while (!context.engine.CanClose()) win32::clock::sleep_ms(context.printer_wait_ms);
        return 0;
    }
    return 1;
}

}  // namespace fwd
