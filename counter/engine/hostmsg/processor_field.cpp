#include "hostmsg/processor_field.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "hostmsg/field_layouts.h"
#include "hostmsg/industry_addendum.h"
#include "hostmsg/processor_field_parts.h"
#include "hostmsg/processor_p.h"
#include "hostmsg/reply_interpret.h"
#include "hostmsg/special_fields.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/record_helpers.h"
#include "record/status.h"
#include "runtime/number_strings.h"
#include "runtime/str_runtime.h"

namespace zov {

CheckFieldRoutine ProcessorFieldCheckComposer = HostSpecialFields;

namespace processor_field {

namespace {

// ---------------------------------------------------------------------------------------------
// The fall-through and the short branches.

void FallThrough(Args& a, Context& c) {
    const auto& g = G();
    if (Next(g.TipFieldIndex, c)) ++c.Cursor;
    if (Next(g.CashBackFieldIndex, c)) {
        (a.FieldText += kFS) += a.CashBackCents;
        ++c.Cursor;
    }
}

void Unchanged(Args&, Context&) {}

void ProcessorW(Args& a, Context& c) {
    const auto& g = G();
    if (g.FormKind == 3 || g.FormKind == 5)
        a.FieldText += kFS + (Has(g.RoleFieldIndexC) ? Field(g.RoleFieldIndexC)
                                                     : StrMidFrom(Replied(c).ResponseText, 7));
    Str tail;
    if (TxnCode() != "C5") tail = kFS + a.AvsZip;
    if (!Tax(c).empty()) {
        Str tax;
        if (!Fit(AmountToCents(Tax(c)), 6, tax)) return;
        tail += kFS + "T" + tax;
    }
    a.FieldText += tail;
    c.Cursor = LastField();
}

void ProcessorX(Args& a, Context&) {
    if (G().HostTxnCode == "55") a.FieldText += kFS + ItemSequence();
}

void ProcessorZ(Args&, Context& c) {
    const auto& g = G();
    const std::int32_t next = c.Cursor + 1;
    if (Credit() && next >= 0 && static_cast<std::size_t>(next) < g.FieldTypes.size() &&
        g.FieldTypes[static_cast<std::size_t>(next)] == 9)
        ++c.Cursor;
}

// "h", "f", "K" and "n".
void ProcessorSevenDigits(Args& a, Context& c) {
    const auto& g = G();
    Str amount;
    if (!Fit(a.TotalCents, 7, amount)) return;
    a.FieldText = kFS + amount;
    if (!Credit()) return;
    if (Next(g.TipFieldIndex, c)) ++c.Cursor;
    if (a.HasAvsData == 0) return;
    if (c.Processor == "K") {
        a.FieldText = LeftIn(a.AvsZip, 9) + a.AvsStreet + a.FieldText;
        if (Has(g.RoleFieldIndexC)) ++c.Cursor;
    } else if (g.CardSwiped == 0) {
        Str address;
        Pack(kStreetZipBlock, {a.AvsStreet, a.AvsZip}, address);
        a.FieldText = address + a.FieldText;
    }
}

void ProcessorLowerC(Args& a, Context& c) {
    Str account = StrZeroPad(Field(1), 16);
    if (account == Str(16, '0')) account = Blanks(16);
    if (StrLen(a.FieldText) > 6) {
        G().FieldOverflowMark = -1;
        return;
    }
    a.MessageText = StrLeft(HeaderText(), 5) + StrZeroPad(Field(0), 9) + account +
                    StrLeft(StrZeroPad(a.FieldText, 6), 4) + "\r";
    c.Outcome = -1;
    c.Cursor = LastField();
}

// "*" and "o".
void ProcessorStarO(Args& a, Context& c) {
    const auto& g = G();
    a.FieldText = "B" + a.FieldText;
    if (Debit() && Has(g.CashBackFieldIndex)) {
        if (!a.CashBackCents.empty()) a.FieldText += kFS + "C" + a.CashBackCents;
        ++c.Cursor;
    }
    if (g.FormKind == 5)
        a.FieldText += kFS + "C0";
    else if (g.EditCodeNumber != 0)
        a.FieldText = "B" + AmountToCents(Behind(2)) + kFS + "C" + StrMidFrom(a.FieldText, 2);
    if (Has(g.TipFieldIndex)) {
        if (Next(g.TipFieldIndex, c)) ++c.Cursor;
        if (g.CardTypeSlot == 3) {
            Str tip;
            if (!Fit(a.TipCents, 7, tip)) return;
            a.FieldText += kFS + "0" + LeftIn(Field(0), 10) + "1" + tip;
        }
    }
}

void ProcessorLowerP(Args& a, Context&) {
    if (G().CardTypeSlot > 6) {
        a.FieldPrefix.clear();
        a.FieldText += kFS;
    }
}

void ProcessorLowerW(Args& a, Context&) {
    a.FieldText += kFS + StrLeft(a.StampMDYhms, 6) + kFS + StrMid(a.StampMDYhms, 7, 4);
}

void ProcessorLowerX(Args& a, Context&) {
    a.FieldText += kFS + a.CashBackCents + kFS;
    if (G().CardSwiped == 0 && Credit()) a.FieldPrefix.clear();
    if (Debit()) a.FieldText = Behind(3) + kFS + a.FieldText + Behind(4);
    if (a.HasAvsData != 0) a.FieldText += kFS + LeftIn(a.AvsZip, 9) + StrLeft(a.AvsStreet, 20);
}

// ---------------------------------------------------------------------------------------------
// The dispatch table: the first row whose codes name the processor runs. kindGCodes name the
// codes that take the row only for a kind-G transaction; a row without codes takes every code.

using Branch = void (*)(Args&, Context&);
struct DispatchRow {
    const char* codes;
    const char* kindGCodes;
    Branch branch;
};

constexpr DispatchRow kDispatch[32] = {
    {"4", "", Processor4},           {"7", "", Processor7},
    {"@", "", ProcessorAt},          {"9A", "", Processor9A},
    {"C", "", ProcessorC},           {"D", "", ProcessorD},
    {"E", "", ProcessorE},           {"G", "", ProcessorG},
    {"I", "", ProcessorI},           {"M", "", ProcessorM},
    {"O", "", ProcessorO},           {"P", "", ProcessorP},
    {"Q", "lqb", CheckFields},       {"q", "", Unchanged},
    {"R", "", ProcessorR},           {"T", "", ProcessorT},
    {"Sv3Vks", "", ProcessorSGroup}, {"W", "", ProcessorW},
    {"X", "", ProcessorX},           {"Y", "", ProcessorY},
    {"Z", "", ProcessorZ},           {"hfKn", "", ProcessorSevenDigits},
    {"g", "", ProcessorLowerG},      {"c", "", ProcessorLowerC},
    {"*o", "", ProcessorStarO},      {"p", "", ProcessorLowerP},
    {"r", "", ProcessorLowerR},      {"u", "", ProcessorLowerU},
    {"w", "", ProcessorLowerW},      {"x", "", ProcessorLowerX},
    {"y", "", ProcessorLowerY},      {nullptr, nullptr, FallThrough},
};

std::size_t ScanRows(const Str& processor, bool kindG) {
    for (std::size_t i = 0; i < std::size(kDispatch); ++i) {
        const DispatchRow& row = kDispatch[i];
        if (row.codes == nullptr || In(row.codes, processor) ||
            (kindG && In(row.kindGCodes, processor)))
            return i;
    }
    return std::size(kDispatch) - 1;
}

constexpr bool Names(const char* codes, char code) {
    if (code == '\0') return false;
    for (; *codes != '\0'; ++codes)
        if (*codes == code) return true;
    return false;
}

// The processor code is one character (or none), so the table's answer for every character is
// taken when the program is built rather than the rows searched for every field.
constexpr auto kRowOf = [] {
    std::array<std::array<std::uint8_t, 256>, 2> r{};
    for (std::size_t k = 0; k < 2; ++k) {
        for (std::size_t ch = 0; ch < 256; ++ch) {
            const char code = static_cast<char>(ch);
            std::size_t i = 0;
            for (; i + 1 < std::size(kDispatch); ++i) {
                const DispatchRow& row = kDispatch[i];
                if (row.codes == nullptr || Names(row.codes, code) ||
                    (k != 0 && Names(row.kindGCodes, code)))
                    break;
            }
            r[k][ch] = static_cast<std::uint8_t>(i);
        }
    }
    return r;
}();

std::size_t RowIndex(const Str& processor, bool kindG) {
    if (processor.size() != 1) return ScanRows(processor, kindG);
    return kRowOf[kindG ? 1 : 0][static_cast<unsigned char>(processor[0])];
}

}  // namespace
}  // namespace processor_field

using processor_field::Branch;
using processor_field::Context;
using processor_field::kDispatch;
using processor_field::KindG;
using processor_field::ProcessorC;
using processor_field::RowIndex;

std::int32_t ProcessorFieldRow(const Str& processor, bool kindG) {
    return static_cast<std::int32_t>(RowIndex(processor, kindG)) + 1;
}

namespace processor_field {
namespace {

// The reply and industry values cost more than most branches, and many branches read them on few
// paths or none. The builder leaves them to their first reader only where working them out later
// gives the same values and leaves the engine as working them out first would: the reply's status
// line would change nothing, the reply is not handed to a processor's own message routine, the
// branch calls no routine that changes engine values they read (the others change only the
// builder's arguments, the overflow mark and the host transaction code, none of which they read),
// and no card track waits to be split for the cardholder name. The date and time stamp of an
// undated transaction is still set in the head.
bool MayDefer(const DispatchRow& row) {
    const auto& g = G();
    if (row.branch == ProcessorP || row.branch == CheckFields) return false;
    const char code = static_cast<char>(g.CurrentProcessorCode);
    if (code == 'P' || code == 'Q') return false;
    const std::int32_t e = g.ExpiryFieldIndex;
    if (e >= 0 && static_cast<std::size_t>(e) < g.FieldValueArray.size() &&
        g.FieldValueArray[static_cast<std::size_t>(e)].size() > 4)
        return false;
    return StatusLineSilent();
}

// A set of one-character processor codes, looked up without a search.
struct LetterSet {
    std::array<bool, 256> in{};
    constexpr explicit LetterSet(const char* letters) {
        for (; *letters != 0; ++letters) in[static_cast<unsigned char>(*letters)] = true;
    }
    bool Has(const Str& code) const {
        return code.size() == 1 && in[static_cast<unsigned char>(code[0])];
    }
};

// The processor code: the first character of the processor letter.
void TakeProcessor(Context& c, const Str& letter) {
    c.Processor.clear();
    if (!letter.empty()) c.Processor += letter[0];
}

// Gives the branch to run when it left values to their first reader (the engine is then as the
// dispatch saw it), otherwise null: the dispatch is taken again after the head's work.
Branch Head(ProcessorFieldArgs& a, Context& c, bool deferable) {
    auto& g = G();
    g.FieldOverflowMark = 0;
    c.Cursor = a.FieldCursor;
    Branch branch = nullptr;
    if (deferable) {
        TakeProcessor(c, g.ProcessorLetter);
        const DispatchRow& row = kDispatch[RowIndex(c.Processor, KindG())];
        if (MayDefer(row)) branch = row.branch;
    }
    c.ReplyPending = c.IndustryPending = true;
    if (branch != nullptr) {
        if (StrIsBlank(g.ExtensionValue1)) SetTxnDateTime();
    } else {
        Gathered(Replied(c));
        TakeProcessor(c, g.ProcessorLetter);
    }
    c.Outcome = 0;
    c.ProcessorChar = c.Processor.empty() ? 0 : static_cast<unsigned char>(c.Processor[0]);
    c.SlotPending = true;
    // C writes its field text over before reading it and never reads the padded amount.
    if (branch == ProcessorC) {
        c.PaddingPending = true;
        return branch;
    }
    c.PaddedAmount = a.TotalCents;
    // The processor code has one character at most.
    static constexpr LetterSet kDisplayed("017DABGKZXpru"), kPlain("@*4ACEIMPTWYcghmnowxy");
    if (kDisplayed.Has(c.Processor)) {
        a.FieldText = AmountDisplay(a.TotalCents);
        c.PaddedAmount = a.FieldText;
    } else if (kPlain.Has(c.Processor)) {
        a.FieldText = a.TotalCents;
    } else {
        a.FieldText.clear();
        (a.FieldText += kFsChar) += a.TotalCents;
    }
    c.PaddingPending = true;
    if (!deferable) SlotX(Padded(c));
    return branch;
}

}  // namespace
}  // namespace processor_field

using processor_field::Head;

ProcessorFieldContext PrepareProcessorField(ProcessorFieldArgs& a) {
    Context c;
    Head(a, c, false);
    return c;
}

void RunProcessorBranch(ProcessorFieldArgs& a, ProcessorFieldContext& c) {
    kDispatch[RowIndex(c.Processor, KindG())].branch(a, c);
}

void FinishProcessorField(ProcessorFieldArgs& a, ProcessorFieldContext& c) {
    a.FieldCursor = c.Cursor;
    a.MessageComplete = c.Outcome;
    for (Str* s : {&c.PaddedAmount, &c.WorkText, &c.StayDays, &c.ArrivalDate, &c.DepartureDate,
                   &c.ProgramLetter, &c.MarketKind, &c.CustomerCode, &c.TaxAmountText,
                   &c.IndustryDetail, &c.CmPFlag})
        s->clear();
}

void BuildProcessorField(ProcessorFieldArgs& a) {
    // What a branch may change, to be put back when an amount does not fit. The texts are kept in
    // buffers that live on between calls (the engine builds one message at a time), so keeping
    // them costs no allocation. The field text changes places with its buffer and starts empty:
    // the head sets it before anything reads it.
    static struct { Str message, field, total, prefix; } kept;
    kept.field.swap(a.FieldText);
    a.FieldText.clear();
    const std::int32_t keptCursor = a.FieldCursor, keptComplete = a.MessageComplete;
    // Reused as the kept texts are: fourteen texts made and freed on every field cost more.
    static ProcessorFieldContext c;
    c.Reset();
    // The head changes none of the texts kept here (only the host message step reaches them), so
    // they are kept once the branch is known: C changes its message, total and prefix only where
    // it can no longer fail.
    const Branch branch = Head(a, c, true);
    const bool keepAll = branch != ProcessorC;
    if (keepAll) {
        kept.message = a.MessageText;
        kept.total = a.TotalCents;
        kept.prefix = a.FieldPrefix;
    }
    if (branch != nullptr)
        branch(a, c);
    else
        RunProcessorBranch(a, c);
    if (G().FieldOverflowMark != 0) {
        if (keepAll) {
            a.MessageText = kept.message;
            a.TotalCents = kept.total;
            a.FieldPrefix = kept.prefix;
        }
        a.FieldText.swap(kept.field);
        a.FieldCursor = keptCursor;
        a.MessageComplete = keptComplete;
        return;
    }
    // The exit without clearing the work texts: the context ends with the call.
    a.FieldCursor = c.Cursor;
    a.MessageComplete = c.Outcome;
}

}  // namespace zov
