#pragma once
// The processor message builder's branches and the helpers they share, for the builder's files:
// processor_field.cpp (the head, the short branches, the dispatch table and the exit) and the
// branches by group of processor codes in processor_field_dgms.cpp, processor_field_gru4.cpp
// and processor_field_ciorty.cpp. Only those include this.
#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>

#include "hostmsg/field_layouts.h"
#include "hostmsg/industry_addendum.h"
#include "hostmsg/processor_field.h"
#include "hostmsg/processor_p.h"
#include "hostmsg/reply_interpret.h"
#include "hostmsg/special_fields.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/status.h"
#include "runtime/number_strings.h"
#include "runtime/str_runtime.h"

namespace zov::processor_field {

using Args = ProcessorFieldArgs;
using Context = ProcessorFieldContext;

inline const Str& kFS = kFieldSeparatorText;
inline constexpr char kFsChar = kFieldSeparator;  // appended as a character: cheaper than the text

inline Str Repeat(std::int32_t n, const Str& text) {
    Str out;
    for (std::int32_t i = 0; i < n; ++i) out += text;
    return out;
}

inline Str Blanks(std::int32_t n) { return Str(static_cast<std::size_t>(n), ' '); }

// Left-justified in width, blank-padded and cut.
inline Str LeftIn(const Str& text, std::int32_t width) {
    if (width < 1) return Str();
    Str t(text, 0, std::min(text.size(), static_cast<std::size_t>(width)));
    t.resize(static_cast<std::size_t>(width), ' ');
    return t;
}

inline Str Trim(const Str& text) { return StrLTrim(StrRTrim(text)); }

// A code is in a letter set when it is one of the set's letters.
inline bool In(const char* set, const Str& code) {
    if (code.size() == 1) return code[0] != '\0' && std::strchr(set, code[0]) != nullptr;
    return !code.empty() && StrFindInText(set, code) > 0;
}

// FieldValueArray[index]; "" outside the array (a role field of -1, a field past the record).
inline const Str& Field(std::int32_t index) {
    static const Str kNone;
    const auto& f = G().FieldValueArray;
    return index >= 0 && static_cast<std::size_t>(index) < f.size()
               ? f[static_cast<std::size_t>(index)]
               : kNone;
}

// The layout's end as a cursor, and the record fields stored behind it.
inline std::int32_t LastField() { return G().FormFieldTotal; }
inline const Str& Behind(std::int32_t k) { return Field(LastField() + k); }

inline bool Has(std::int32_t fieldIndex) { return fieldIndex >= 0; }
// The field right after the cursor.
inline bool Next(std::int32_t fieldIndex, const Context& c) {
    return Has(fieldIndex) && fieldIndex == c.Cursor + 1;
}

inline Str HostReply() {
    const auto& g = G();
    return StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
}
inline const Str& ItemSequence() { return G().ExtensionValue6; }
inline const Str& HeaderText() { return G().SettlementHeaderText; }
inline const Str& TxnCode() { return G().WorkString; }

// Industry letters of the set file.
inline bool Tips() { return G().IndustryFoodOrBar != 0; }
inline bool LodgingHS() { return G().IndustryLodgingKind != 0; }
inline bool AutoRental() { return G().IndustryAutoRental != 0; }
inline bool LodgingI() { return G().IndustryCruise != 0; }
inline bool CardNotPresent() { return G().IndustryMailOrder != 0; }

inline bool Debit() { return G().FormKindD != 0; }
inline bool Credit() { return G().FormKindC != 0; }
inline bool KindG() { return G().FormKindG != 0; }

// Zero-padded signed to width; a value with more digits sets the overflow mark instead.
inline bool Fit(const Str& number, std::int32_t width, Str& text) {
    if (FitZeroSigned(number, width, text)) return true;
    G().FieldOverflowMark = -1;
    return false;
}
// The same written into the width characters at out.
inline bool Fit(std::string_view number, std::int32_t width, char* out) {
    if (FitZeroSigned(number, width, out)) return true;
    G().FieldOverflowMark = -1;
    return false;
}

inline bool Pack(const BlockLayout& layout, std::initializer_list<Str> values, Str& block) {
    if (PackLayout(layout, std::span<const Str>(values.begin(), values.size()), block)) return true;
    G().FieldOverflowMark = -1;
    return false;
}

inline bool Sequence(std::span<const LayoutPiece> pieces, std::initializer_list<Str> values,
                     Str& text) {
    if (PackSequence(pieces, std::span<const Str>(values.begin(), values.size()), text))
        return true;
    G().FieldOverflowMark = -1;
    return false;
}

inline void SetChar(Str& text, std::int32_t position, char c) {
    StrSetCharAt(text, position, static_cast<unsigned char>(c));
}

// The head's reply and industry values, worked out where a branch first reads them when the
// builder's head left them (see MayDefer).
inline Context& Replied(Context& c) {
    if (c.ReplyPending) {
        c.ReplyPending = false;
        std::int32_t mode = -1;
        InterpretHostResponse(c.ResponseText, mode, c.Ps2000Data);
    }
    return c;
}

inline Context& Gathered(Context& c) {
    if (c.IndustryPending) {
        c.IndustryPending = false;
        Str rate, cmeValue, cmwValue, name;
        BuildIndustryAddendum(c.StayDays, c.ArrivalDate, c.DepartureDate, c.ProgramLetter,
                              c.MarketKind, c.CustomerCode, rate, cmeValue, cmwValue,
                              c.TaxAmountText, c.IndustryDetail, c.CmPFlag, name);
    }
    return c;
}

// The reference and the tax amount alone, for the branches that read only them.
inline Str Customer(Context& c) { return c.IndustryPending ? IndustryReference() : c.CustomerCode; }
inline Str Tax(Context& c) { return c.IndustryPending ? IndustryTaxAmount() : c.TaxAmountText; }

inline Context& SlotX(Context& c) {
    if (c.SlotPending) {
        c.SlotPending = false;
        c.SlotOptionX = StrLeft(StrStore3x2A(G().CardTypeSlot, 0, 0), 1) == "X" ? -1 : 0;
    }
    return c;
}

// PaddedAmount as a work text that the branch writes over before reading it: never padded.
inline Str& Overwritten(Context& c) {
    c.PaddingPending = false;
    return c.PaddedAmount;
}

inline Context& Padded(Context& c) {
    if (c.PaddingPending) {
        c.PaddingPending = false;
        c.PaddedAmount = StrZeroPadSigned(c.PaddedAmount, 8);
    }
    return c;
}

inline bool LodgingAny() { return LodgingHS() || LodgingI(); }

// The branches of the dispatch table, by group of processor codes.
// D, E and G; M; S, v, 3, V, k and s. (processor_field_dgms.cpp)
void ProcessorD(Args& a, Context& c);
void ProcessorE(Args& a, Context& c);
void ProcessorG(Args& a, Context& c);
void ProcessorM(Args& a, Context& c);
void ProcessorSGroup(Args& a, Context& c);
// g and r; u; 4; 7, @, 9 and A. (processor_field_gru4.cpp)
void ProcessorLowerG(Args& a, Context& c);
void ProcessorLowerR(Args& a, Context& c);
void ProcessorLowerU(Args& a, Context& c);
void Processor4(Args& a, Context& c);
void Processor7(Args& a, Context& c);
void ProcessorAt(Args& a, Context& c);
void Processor9A(Args& a, Context& c);
// C; I, O and R; T and the hand-overs; Y and y. (processor_field_ciorty.cpp)
void ProcessorC(Args& a, Context& c);
void ProcessorI(Args& a, Context& c);
void ProcessorO(Args& a, Context& c);
void ProcessorR(Args& a, Context& c);
void ProcessorT(Args& a, Context& c);
void ProcessorP(Args& a, Context& c);
void CheckFields(Args& a, Context& c);
void ProcessorY(Args& a, Context& c);
void ProcessorLowerY(Args& a, Context& c);

}  // namespace zov::processor_field
