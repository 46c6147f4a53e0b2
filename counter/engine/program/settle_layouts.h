#pragma once
// Settlement detail records laid out from tables: each row of a layout names the value it takes,
// how the value is filled to its width and the separator in front of it; one routine lays any
// layout out. The builder hands the transactions of the letters that have a layout here.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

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

// A derived value of the format, by its index.
struct LayoutDerived {
    std::size_t index;
};
// Characters from..from+count-1 (1-based) of a working value, as far as it goes.
struct LayoutPart {
    Str SettleModuleState::*working;
    std::size_t from, count;
};
// A record field: by its index, by the index a working value holds, or by its code (the
// field's text without leading blanks, empty when no field has the code).
struct LayoutRecordField {
    std::int32_t index;
};
struct LayoutRecordFieldOf {
    std::int32_t SettleModuleState::*index;
};
struct LayoutCode {
    const char* codes;
};

// Where a field's value comes from: one of the above, a working value of the transaction, a
// constant, or a routine that gives a text of the values or one made in its scratch text
// (empty on the call).
struct LayoutSource {
    using Routine = std::string_view (*)(const LayoutValues&, Str& scratch);
    enum class Kind { Routine, Working, Part, Derived, Constant, Field, FieldOf, Code };
    Kind kind;
    Routine routine = nullptr;
    Str SettleModuleState::*working = nullptr;
    std::int32_t SettleModuleState::*fieldOf = nullptr;
    std::size_t number = 0, from = 0, count = 0;  // derived index or field index; a part
    const char* text = "";                        // the constant or the field codes

    constexpr LayoutSource(Routine r) : kind(Kind::Routine), routine(r) {}
    constexpr LayoutSource(Str SettleModuleState::*w) : kind(Kind::Working), working(w) {}
    constexpr LayoutSource(LayoutPart p)
        : kind(Kind::Part), working(p.working), from(p.from), count(p.count) {}
    constexpr LayoutSource(LayoutDerived d) : kind(Kind::Derived), number(d.index) {}
    constexpr LayoutSource(const char* c) : kind(Kind::Constant), text(c) {}
    constexpr LayoutSource(LayoutRecordField f)
        : kind(Kind::Field), number(static_cast<std::size_t>(f.index)) {}
    constexpr LayoutSource(LayoutRecordFieldOf f) : kind(Kind::FieldOf), fieldOf(f.index) {}
    constexpr LayoutSource(LayoutCode c) : kind(Kind::Code), text(c.codes) {}
};

struct LayoutField {
    LayoutSource value;
    LayoutFill fill;
    std::int32_t width;
    char separator;             // in front of the value; 0 for none
    std::int32_t position = 0;  // over a prepared record: the first character it takes
};

// The fields of the layout, in order, each filled to its width.
Str LayOut(std::span<const LayoutField> layout, const LayoutValues& values);
// The same appended to out.
void LayOutOnto(Str& out, std::span<const LayoutField> layout, const LayoutValues& values);

// The fields of the layout written in order over a prepared record, each at its position and
// cut to its width; a shorter value leaves the prepared characters after it.
void LayOutOver(Str& record, std::span<const LayoutField> layout, const LayoutValues& values);

// Appends the transaction's detail record for a processor that has a layout here; false when
// the letter has none.
bool LayoutDetailRecord(SettleModuleState& s, char processor);

}  // namespace zov
