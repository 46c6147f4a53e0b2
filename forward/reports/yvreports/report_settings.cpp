#include "yvreports/report_settings.h"

#include <strings.h>

namespace fwd {

CReportSettings::CReportSettings() {
    r_.SetRootKey(registry::Hive::LocalMachine);
    r_.SetBaseKey(kReportSettingsKey);
}

std::int32_t CReportSettings::AddCustomReport(std::string_view name, std::int32_t type) {
    std::int32_t id = r_.GetDWord("", "Next Report Id");
    if (id < 0) id = 0;
    r_.SetDWord("", "Next Report Id", id + 1);
    std::int32_t n = r_.GetDWord("", "Next Report Key");
    if (n < 0) n = 0;
    r_.SetDWord("", "Next Report Key", n + 1);
    r_.SetString(EntryKey(n), "Report Name", name);
    r_.SetDWord(EntryKey(n), "Report Type", type);
    r_.SetDWord(EntryKey(n), "Report Id", id);
    return id;
}

std::int32_t CReportSettings::FindCustomReport(std::string_view name) {
    const std::string wanted(name);
    const std::int32_t count = GetCustomReportCount();
    for (std::int32_t n = 0; n < count; ++n) {
        const std::string entry = GetCustomReportName(n);
        if (strcasecmp(entry.c_str(), wanted.c_str()) == 0) return n;
    }
    return -1;
}

void CReportSettings::CompactCustomReports() {
    std::int32_t i = 0;
    const std::int32_t count = GetCustomReportCount();
    for (std::int32_t j = 0; j < count; ++j) {
        const std::string name = GetCustomReportName(j);
        if (name.empty()) continue;
        if (j != i) {
            const std::int32_t id = GetCustomReportId(j);
            const std::int32_t type = GetCustomReportType(j);
            DeleteCustomReportKey(j);
            r_.SetString(EntryKey(i), "Report Name", name);
            r_.SetDWord(EntryKey(i), "Report Id", id);
            r_.SetDWord(EntryKey(i), "Report Type", type);
        }
        ++i;
    }
    r_.SetDWord("", "Next Report Key", i);
}

std::string CReportSettings::GetCustomReportPath(const std::string& directory, std::int32_t id) {
    return directory + "/Report" + std::to_string(id) + ".yvr";
}

}  // namespace fwd
