#include "entry/amount_marks.h"

#include "record/amounts_dates.h"
#include "runtime/str_runtime.h"

namespace zov {

void ZeroAmountMarks(std::int32_t& fieldIndex, Str& amount, Str& firstMark, Str& secondMark) {
    const EngineGlobals& g = G();
    if (StrValInt(AmountToCents(amount)) == 0 && fieldIndex == g.AmountFieldIndex &&
        g.ProcessorLetter == "Q") {
        firstMark.clear();
        secondMark = "H";
    } else {
        firstMark = "H";
        secondMark.clear();
    }
}

void AmountSplitStep(std::int32_t&, std::int32_t&) {}

}  // namespace zov
