#pragma once
// The report program's registry settings and its catalogue of custom reports, each kept in a
// file of its own named by an id that only grows.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/registry_access.h"

namespace fwd {

inline constexpr const char* kReportSettingsKey = "SOFTWARE\\Tessaro\\Tessaro Reports\\";

class CReportSettings {
  public:
    CReportSettings();

    std::string GetUserDefined1Label() { return r_.GetString("User Fields", "UserDefined1"); }
    std::string GetUserDefined2Label() { return r_.GetString("User Fields", "UserDefined2"); }
    std::string GetUserSequenceLabel() { return r_.GetString("User Fields", "UserSequenceNumber"); }
    int GetShowUserDefined1() { return r_.GetBool("User Fields", "Display UserDefined1"); }
    int GetShowUserDefined2() { return r_.GetBool("User Fields", "Display UserDefined2"); }
    int GetShowUserSequence() { return r_.GetBool("User Fields", "Display UserSequenceNumber"); }
    std::string GetCompanyName() { return r_.GetString("User Fields", "Company Name"); }
    int GetHighlightBar() { return r_.GetBool("User Fields", "Display Highlight Bar"); }
    std::string GetDefaultDataSource() { return r_.GetString("ODBC", "Default DataSource Name"); }
    std::string GetDefaultUserName() { return r_.GetString("ODBC", "Default User Name"); }
    std::string GetPrintDestination() { return r_.GetString("", "Print Destination"); }

    void SetUserDefined1Label(std::string_view v) { r_.SetString("User Fields", "UserDefined1", v); }
    void SetUserDefined2Label(std::string_view v) { r_.SetString("User Fields", "UserDefined2", v); }
    void SetUserSequenceLabel(std::string_view v) { r_.SetString("User Fields", "UserSequenceNumber", v); }
    void SetShowUserDefined1(int f) { r_.SetBool("User Fields", "Display UserDefined1", f); }
    void SetShowUserDefined2(int f) { r_.SetBool("User Fields", "Display UserDefined2", f); }
    void SetShowUserSequence(int f) { r_.SetBool("User Fields", "Display UserSequenceNumber", f); }
    void SetCompanyName(std::string_view v) { r_.SetString("User Fields", "Company Name", v); }
    void SetHighlightBar(int f) { r_.SetBool("User Fields", "Display Highlight Bar", f); }
    void SetDefaultDataSource(std::string_view v) { r_.SetString("ODBC", "Default DataSource Name", v); }
    void SetDefaultUserName(std::string_view v) { r_.SetString("ODBC", "Default User Name", v); }
    void SetPrintDestination(std::string_view v) { r_.SetString("", "Print Destination", v); }

    std::int32_t AddCustomReport(std::string_view name, std::int32_t type);
    std::int32_t GetCustomReportCount() { return r_.GetDWord("", "Next Report Key"); }
    std::string GetCustomReportName(std::int32_t n) { return r_.GetString(EntryKey(n), "Report Name"); }
    std::int32_t GetCustomReportType(std::int32_t n) { return r_.GetDWord(EntryKey(n), "Report Type"); }
    std::int32_t GetCustomReportId(std::int32_t n) { return r_.GetDWord(EntryKey(n), "Report Id"); }
    // The first entry of the name, ignoring case; -1 when none.
    std::int32_t FindCustomReport(std::string_view name);
    int DeleteCustomReportKey(std::int32_t n) { return r_.DeleteKey(EntryKey(n)); }
    void CompactCustomReports();
    // The custom reports directory + "/Report<id>.yvr".
    static std::string GetCustomReportPath(const std::string& directory, std::int32_t id);

  private:
    static std::string EntryKey(std::int32_t n) { return "Custom Reports\\Report" + std::to_string(n); }
    CRegistryAccess r_{kLibraryValueSize};
};

}  // namespace fwd
