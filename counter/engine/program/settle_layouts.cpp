// Detail records of the settlement laid out from tables: the routine that lays any layout out,
// the helpers the groups of processor layouts share, and the table of the letters that have one.
#include "program/settle_layouts.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "program/settle_layout_groups.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "runtime/messages.h"
#include "runtime/number_strings.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace layouts {

Str Fill(const Str& value, LayoutFill fill, std::int32_t width) {
    switch (fill) {
        case LayoutFill::AsStored:
            return width > 0 ? StrLeft(value, width) : value;
        case LayoutFill::ZeroNumber:
            return StrZeroPadInt(StrValInt(value), width);
        case LayoutFill::Signed:
            return StrZeroPadSigned(value, width);
        case LayoutFill::ZeroText:
            return StrZeroPad(value, width);
        case LayoutFill::Left: {
            Str out = StrLeft(value, width);
            out.resize(static_cast<std::size_t>(std::max(0, width)), ' ');
            return out;
        }
        case LayoutFill::Right: {
            const Str cut = StrRight(value, width);
            return Str(static_cast<std::size_t>(std::max(0, width - StrLen(cut))), ' ') + cut;
        }
    }
    return value;
}

std::string_view SequenceLast4(const LayoutValues& v, Str&) { return Last(v.s.sequenceNumber, 4); }

void WriteWhole(Str& record, std::int32_t position, const Str& value) {
    const auto at = static_cast<std::size_t>(position - 1);
    if (record.size() < at + value.size()) record.resize(at + value.size(), ' ');
    record.replace(at, value.size(), value);
}

void Put(Str& record, std::int32_t position, std::int32_t width, const Str& value) {
    StrMidAssign(record, position, std::min(width, StrLen(value)), value);
}

Str Hundredths(const Str& number) {
    return StrLen(number) > 2 ? StrLeft(number, StrLen(number) - 2) : Str("0");
}

namespace {

// The processor letters that have a detail layout, each with the group that lays it out.
struct LetterLayout {
    const char* letters;
    void (*record)(SettleModuleState& s, char processor);
};
constexpr LetterLayout kLetterLayouts[] = {
    {"4", Record4},  {"P", RecordP},    {"q", RecordQ},      {"Vkmv3", RecordV},
    {"r", RecordR},  {"g", RecordG},    {"Y", RecordY},      {"y", RecordLowerY},
    {"I", RecordI},  {"E", RecordE},    {"p", RecordLowerP}, {"u", RecordLowerU},
    {"D", RecordD},  {"hLnf", RecordF}, {"Nb", RecordNb},    {"T", RecordT},
    {"sS", RecordS},
};

// The same by letter, looked up once per transaction.
constexpr std::array<decltype(LetterLayout::record), 256> RecordsByLetter() {
    std::array<decltype(LetterLayout::record), 256> table{};
    for (const LetterLayout& layout : kLetterLayouts)
        for (const char* letter = layout.letters; *letter != 0; ++letter)
            table[static_cast<unsigned char>(*letter)] = layout.record;
    return table;
}
constexpr auto kRecordOfLetter = RecordsByLetter();

}  // namespace
}  // namespace layouts

using layouts::Fill;
using layouts::Part;

Str LayOut(std::span<const LayoutField> layout, const LayoutValues& values) {
    Str out;
    LayOutOnto(out, layout, values);
    return out;
}

namespace {

// The record fields a layout reads, taken once per layout rather than once per field.
struct LayoutContext {
    const LayoutValues& values;
    const decltype(EngineGlobals::FieldValueArray)& fields;
    Str& scratch;

    std::string_view Field(std::int32_t index) const {
        return index >= 0 && index <= 20 ? std::string_view(fields[static_cast<std::size_t>(index)])
                                         : std::string_view();
    }
};

// Inlined into both layout loops: a call per field costs the "D" records a tenth of their time.
[[gnu::always_inline]] inline std::string_view ValueOf(const LayoutSource& source,
                                                       const LayoutContext& c) {
    const LayoutValues& values = c.values;
    switch (source.kind) {
        case LayoutSource::Kind::Working:
            return values.s.*source.working;
        case LayoutSource::Kind::Part:
            return Part(values.s.*source.working, source.from, source.count);
        case LayoutSource::Kind::Derived:
            return values.derived[source.number];
        case LayoutSource::Kind::Constant:
            return source.text;
        case LayoutSource::Kind::Field:
            return c.Field(static_cast<std::int32_t>(source.number));
        case LayoutSource::Kind::FieldOf:
            return c.Field(values.s.*source.fieldOf);
        case LayoutSource::Kind::Code:
            c.scratch = FieldByCode(source.text, "");
            return c.scratch;
        case LayoutSource::Kind::Routine:
            break;
    }
    c.scratch.clear();
    return source.routine(values, c.scratch);
}

// The first and last sizeof(Word) characters of n (sizeof(Word) <= n < 2 sizeof(Word)), both
// loaded before either is stored.
template <class Word>
void CopyTwoWords(char* to, const char* from, std::size_t n) {
    Word a, b;
    std::memcpy(&a, from, sizeof a);
    std::memcpy(&b, from + n - sizeof b, sizeof b);
    std::memcpy(to, &a, sizeof a);
    std::memcpy(to + n - sizeof b, &b, sizeof b);
}

// Copies n characters in a few fixed-size moves (a field is mostly shorter than 16); every load
// comes before its store, so the value may lie in the record itself.
void CopyShort(char* to, const char* from, std::size_t n) {
    if (n >= 16)
        std::memmove(to, from, n);
    else if (n >= 8)
        CopyTwoWords<std::uint64_t>(to, from, n);
    else if (n >= 4)
        CopyTwoWords<std::uint32_t>(to, from, n);
    else if (n >= 2)
        CopyTwoWords<std::uint16_t>(to, from, n);
    else if (n == 1)
        *to = *from;
}

}  // namespace

namespace {

// Joins a layout's fields in a buffer of its own and appends them to the record in one step:
// most records fit in it whole.
class Joiner {
  public:
    explicit Joiner(Str& out) : out_(out) {}
    Joiner(const Joiner&) = delete;
    Joiner& operator=(const Joiner&) = delete;

    void Put(char c) {
        if (n_ == sizeof buffer_) Flush();
        buffer_[n_++] = c;
    }
    void Put(std::string_view value) {
        if (value.size() > sizeof buffer_ - n_) {
            // The value may lie in the record itself, which the flush can move.
            const Str copy(value);
            Flush();
            out_ += copy;
            return;
        }
        CopyShort(buffer_ + n_, value.data(), value.size());
        n_ += value.size();
    }

    void Flush() {
        out_.append(buffer_, n_);
        n_ = 0;
    }

  private:
    Str& out_;
    char buffer_[480];
    std::size_t n_ = 0;
};

}  // namespace

void LayOutOnto(Str& out, std::span<const LayoutField> layout, const LayoutValues& values) {
    static Str scratch;  // the engine runs on one thread; the buffer keeps its room
    const LayoutContext c{values, G().FieldValueArray, scratch};
    Joiner joined(out);
    for (const LayoutField& field : layout) {
        if (field.separator != 0) joined.Put(field.separator);
        const std::string_view value = ValueOf(field.value, c);
        if (field.fill == LayoutFill::AsStored && field.width <= 0)
            joined.Put(value);
        else
            joined.Put(Fill(Str(value), field.fill, field.width));
    }
    joined.Flush();
}

void LayOutOver(Str& record, std::span<const LayoutField> layout, const LayoutValues& values) {
    static Str scratch;  // the engine runs on one thread; the buffer keeps its room
    static Str filled;
    const LayoutContext c{values, G().FieldValueArray, scratch};
    for (const LayoutField& field : layout) {
        std::string_view value = ValueOf(field.value, c);
        if (field.fill != LayoutFill::AsStored) {
            filled = Fill(Str(value), field.fill, field.width);
            value = filled;
        }
        // A field past the record's end, or of no width, leaves it as it is.
        const std::size_t at = static_cast<std::size_t>(field.position) - 1;
        if (field.position < 1 || field.width < 1 || at >= record.size()) continue;
        const std::size_t n =
            std::min({static_cast<std::size_t>(field.width), value.size(), record.size() - at});
        CopyShort(record.data() + at, value.data(), n);
    }
}

bool LayoutDetailRecord(SettleModuleState& s, char processor) {
    const auto record = layouts::kRecordOfLetter[static_cast<unsigned char>(processor)];
    if (record == nullptr) return false;
    record(s, processor);
    return true;
}

}  // namespace zov
