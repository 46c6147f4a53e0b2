// One line of an export file as another installation wrote it: its first byte picks the row
// ("T", "S" or "M"). A line that parses must format to a line that parses to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "txdb/rows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view line(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto make = [&]() -> std::unique_ptr<fwd::CTableRow> {
        switch (data[0] % 3) {
            case 0:
                return std::make_unique<fwd::CTransactionRow>();
            case 1:
                return std::make_unique<fwd::CSettlementRow>();
            default:
                return std::make_unique<fwd::CMessageRow>();
        }
    };
    auto row = make();
    if (!row->ParseExportLine(line)) return 0;
    const std::string text = row->FormatExportLine();
    auto again = make();
    if (!again->ParseExportLine(text) || again->FormatExportLine() != text) std::abort();
    std::vector<odbc::Parameter> values;
    again->InsertParameters(values);
    return 0;
}
