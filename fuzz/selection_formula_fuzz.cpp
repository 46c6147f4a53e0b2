// Selection formulas from outside text, parsed, bound to fixed fields and parameters and
// evaluated over fixed rows: a formula either is refused with a reason or answers every row.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "printengine/selection_formula.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const std::vector<std::string> fields{"T.A", "T.B", "T.C"};
    static const std::vector<std::vector<std::string>> rows{
        {"", "", ""}, {"MC", "12.5", "[1,2]"}, {"a\"b", "-3", "x*y?"}, {"\xff", "1e308", "nan"}};
    printengine::Value list, flag, number;
    list.text = "[1,2,5]";
    flag.kind = printengine::Value::kBool;
    flag.flag = true;
    number.kind = printengine::Value::kNumber;
    number.number = 10;
    const std::vector<std::pair<std::string, printengine::Value>> parameters{
        {"S", list}, {"B", flag}, {"N", number}};
    printengine::SelectionFormula formula;
    std::string error;
    if (!formula.Parse(text, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (!formula.Bind(fields, parameters, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const auto& row : rows) formula.Selects(row);
    return 0;
}
