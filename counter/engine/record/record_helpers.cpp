#include "record/record_helpers.h"

#include "record/record_line.h"
#include "runtime/number_strings.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {

void WriteRecordWholeAmount(std::int32_t& fileNumber) {
    EngineGlobals& g = G();
    const std::int32_t index = g.AmountFieldIndex;
    if (index < 0 || index >= static_cast<std::int32_t>(g.FieldValueArray.size())) return;
    Str& field = g.FieldValueArray[static_cast<std::size_t>(index)];
    const Str kept = field;
    field = StrFromInt(g.RecordWholeAmount) + ".00";
    std::int32_t number = fileNumber, extension = 0, scramble = 0;
    WriteRecord(number, extension, scramble);
    field = kept;
}

void CreateEmptyFile(const Str& name) {
    Str path = name;
    std::int32_t mode = kOpenWrite, number = 0, status = 0;
    FileOpen(path, mode, number, status);
    if (status == 0) FileClose(number);
}

Str AmountAbs(const Str& amount) {
    if (StrSignOfAmount(amount) < 0) return StrMulInt(amount, "-1");
    return amount;
}

}  // namespace zov
