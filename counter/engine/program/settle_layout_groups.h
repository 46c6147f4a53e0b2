#pragma once
// The settlement detail records by group of processor letters, and the helpers the groups
// share; settle_layouts.cpp picks a group by the letter. Only the layout files include this.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "program/settle_layouts.h"
#include "record/field_values.h"

namespace zov::layouts {

inline const Str& kFs = kFieldSeparatorText;

// A value brought to its width as the layout's fill says.
Str Fill(const Str& value, LayoutFill fill, std::int32_t width);

// Characters from..from+count-1 (1-based) of text, as far as the text goes.
inline std::string_view Part(std::string_view text, std::size_t from, std::size_t count) {
    return from <= text.size() ? text.substr(from - 1, count) : std::string_view();
}

// The last count characters of text (all of a shorter text).
inline std::string_view Last(std::string_view text, std::size_t count) {
    return text.substr(text.size() - std::min(count, text.size()));
}

using zov::FieldAt;

// The sequence number's last four characters, as a layout's routine.
std::string_view SequenceLast4(const LayoutValues& v, Str&);

// Writes value whole from its position (1-based), lengthening the record with blanks as needed.
void WriteWhole(Str& record, std::int32_t position, const Str& value);

// Writes a value at its position; a shorter value leaves the prepared characters.
void Put(Str& record, std::int32_t position, std::int32_t width, const Str& value);

// A whole number with its last two digits dropped.
Str Hundredths(const Str& number);

// Each appends the transaction's detail record of its processor letters.
// Fixed width (settle_layouts_fixed.cpp).
void RecordS(SettleModuleState& s, char processor);
void RecordT(SettleModuleState& s, char processor);
void RecordQ(SettleModuleState& s, char processor);
void RecordY(SettleModuleState& s, char processor);
void RecordI(SettleModuleState& s, char processor);
void RecordD(SettleModuleState& s, char processor);
// Separated fields (settle_layouts_separated.cpp).
void RecordP(SettleModuleState& s, char processor);
void RecordR(SettleModuleState& s, char processor);
void RecordG(SettleModuleState& s, char processor);
void RecordNb(SettleModuleState& s, char processor);
void RecordLowerY(SettleModuleState& s, char processor);
void RecordE(SettleModuleState& s, char processor);
void RecordF(SettleModuleState& s, char processor);
void RecordLowerP(SettleModuleState& s, char processor);
void RecordLowerU(SettleModuleState& s, char processor);
// Processor "4" (settle_layouts_4.cpp) and processors "V", "k", "m", "v", "3"
// (settle_layouts_v.cpp).
void Record4(SettleModuleState& s, char processor);
void RecordV(SettleModuleState& s, char processor);

}  // namespace zov::layouts
