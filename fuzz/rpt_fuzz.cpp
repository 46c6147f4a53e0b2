// Report files from outside bytes: a read fails with a reason or gives sections whose columns
// have sane widths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "printengine/rpt_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    printengine::ReportSpec report;
    std::string error;
    if (!printengine::ParseReport(text, report, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    auto check = [](const printengine::SectionSpec& s) {
        for (const auto& c : s.columns)
            if (c.width < 1 || c.width > 200 || c.field.empty()) std::abort();
        if (!s.sql.empty() && s.fields.empty()) std::abort();
    };
    check(report.main);
    for (const auto& s : report.subreports) check(s);
    return 0;
}
