#pragma once
// Settlement detail records laid out from tables: each row of a layout names the value it takes,
// how the value is filled to its width and the separator in front of it; one routine lays any
// layout out. The builder hands the transactions of the letters that have a layout here.
#include <cstdint>
#include <span>

#include "program/settle_close.h"
#include "runtime/engine_globals.h"

namespace zov {

// How a value is brought to its width: as stored (cut to the width when it has one), Z(n) a
// number in n digits with leading zeros, S(n) an amount with its sign in the first position,
// P(n) a text right-aligned with zeros, left- or right-justified in blanks (cut to the width).
enum class LayoutFill { AsStored, ZeroNumber, Signed, ZeroText, Left, Right };

// The values a layout reads: the pass and the transaction's working values, and the values a
// format derives from them before it is laid out.
struct LayoutValues {
    const SettleModuleState& s;
    char processor;
    Str tail, reference, recordEnd;
    const Str* derived = nullptr;  // a format's own derived values, by its own indexes
};

struct LayoutField {
    Str (*value)(const LayoutValues&);
    LayoutFill fill;
    std::int32_t width;
    const char* separator;      // in front of the value
    std::int32_t position = 0;  // over a prepared record: the first character it takes
};

// The fields of the layout, in order, each filled to its width.
Str LayOut(std::span<const LayoutField> layout, const LayoutValues& values);

// The fields of the layout written in order over a prepared record, each at its position and
// cut to its width; a shorter value leaves the prepared characters after it.
void LayOutOver(Str& record, std::span<const LayoutField> layout, const LayoutValues& values);

// Appends the transaction's detail record for a processor that has a layout here; false when
// the letter has none.
bool LayoutDetailRecord(SettleModuleState& s, char processor);

}  // namespace zov
