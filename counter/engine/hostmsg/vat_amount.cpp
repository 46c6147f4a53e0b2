#include "hostmsg/vat_amount.h"

#include <cstdlib>

#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/record_helpers.h"
#include "runtime/messages.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr std::int32_t kFormFields = 21;

bool InForm(std::int32_t i) { return i >= 0 && i < kFormFields; }

Str FieldCents(std::int32_t i) {
    return AmountToCents(InForm(i) ? G().FieldValueArray[static_cast<std::size_t>(i)] : Str());
}

std::int64_t CentsValue(const Str& cents) { return std::strtoll(cents.c_str(), nullptr, 10); }

// n / d rounded half away from zero (d > 0).
std::int64_t RoundedQuotient(std::int64_t n, std::int64_t d) {
    return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
}

}  // namespace

void ComputeVatAmount(std::int32_t& row, std::int32_t& field) {
    EngineGlobals& g = G();
    const std::int32_t rateField = CodeListIndex("VA2VT2");
    const std::int32_t a = g.AmountFieldIndex == -1 ? g.SecondAmountFieldIndex : g.AmountFieldIndex;
    if (field < 1 || rateField < 0 || a < 0) return;
    if (g.CardVatFlag == 0 ||
        (g.ProcessorLetter1 == 'v' && g.AccountFieldIndex != -1 && g.CardTypeSlot != 0)) {
        SetRecordField(row, field, AmountDisplay("0"));
        return;
    }
    // The text arithmetic's 32-bit scaling rounded the whole units and the cents apart; the
    // product is exact in 64 bits.
    const std::int64_t amount = CentsValue(FieldCents(a)), rate = CentsValue(FieldCents(rateField));
    const std::int64_t divisor = g.OptionsField11Value != 0 ? 10000 + rate : 10000;
    const std::int64_t vat = divisor > 0 ? RoundedQuotient(amount * rate, divisor) : 0;
    SetRecordField(row, field, AmountDisplay(std::to_string(vat)));
}

void VatTotalLine(std::int32_t& vatFieldIndex, Str& amount, Str& vat, Str& total) {
    EngineGlobals& g = G();
    const std::int32_t a = g.AmountFieldIndex == -1 ? g.SecondAmountFieldIndex : g.AmountFieldIndex;
    amount = FieldCents(a);
    vat = FieldCents(vatFieldIndex);
    total = amount;
    std::int32_t label = kMsgVatAdded;
    if (g.OptionsField11Value != 0) {
        vat = "-" + vat;
        label = kMsgVatIncluded;
    } else if (a < g.CurrentField) {
        total = StrSumInt(amount, vat);
    }
    if (InForm(vatFieldIndex)) {
        const std::size_t v = static_cast<std::size_t>(vatFieldIndex);
        const Str line =
            MsgText(label) + g.ColonText + AmountDisplay(StrSumInt(amount, vat)) + Str(7, ' ');
        ScrPrintAt(line, g.FieldRows[v] + g.ScreenTopRow, g.FieldMaxLengths[v] + 2, g.ScreenColor1);
    }
}

}  // namespace zov
