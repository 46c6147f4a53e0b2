// Field-file maps and custom report files from outside bytes: a read either fails cleanly or
// gives an object whose stored form reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "yvreports/query_model.h"
#include "yvreports/report_objects.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> texts;
    if (!fwd::ReadFieldMap(bytes, texts) && !texts.empty()) std::abort();
    std::map<std::string, std::unique_ptr<fwd::YKeyValueType>> fields;
    if (!fwd::ReadFieldMap(bytes, fields) && !fields.empty()) std::abort();
    for (int type = 1; type <= 5; ++type) {
        auto report = fwd::CreateReport(type);
        if (!fwd::LoadReport(*report, bytes)) continue;
        for (std::size_t i = 0; i < report->GetConstraintCount(); ++i) report->GetConstraint(i).BuildWhereText();
        const std::string stored = fwd::StoreReport(*report);
        auto again = fwd::CreateReport(type);
        if (!fwd::LoadReport(*again, stored) || fwd::StoreReport(*again) != stored) std::abort();
    }
    return 0;
}
