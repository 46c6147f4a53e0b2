#pragma once
// Unattended runs: a report-info file names the login, the date range, the destination and the
// reports; each report runs over the range and the run tells whether preview windows remain.
#include <cstdint>
#include <memory>
#include <string>

namespace fwd {

class CODBCConnection;
class CReportEngine;

struct ReportRunContext {
    CReportEngine& engine;
    CODBCConnection& database;
    std::string reports_directory;
    std::string custom_reports_directory;
    // Waits between asks whether the engine can close, on the platform clock.
    int printer_wait_ms = 1000;
};

// The report object of a standard name (exact) or a custom report's name (any case), with its
// defaults or its file; nothing when there is none (a file that cannot be read is shown as
// "Unable to open " + path).
class YReportObject;
std::unique_ptr<YReportObject> MakeNamedReport(const std::string& name, ReportRunContext& context);
// The custom report of catalogue entry n read from its file; nothing (and "Unable to open " +
// path shown) when the file cannot be read.
std::unique_ptr<YReportObject> OpenCustomReport(std::int32_t n, const std::string& custom_reports_directory);

// 0: end the close dialog at once; 1: reports are shown and the dialog stays.
int RunReportInfo(const std::string& file, ReportRunContext& context);

}  // namespace fwd
