#include "hostmsg/vat_amount.h"

#include "program/amounts_dates.h"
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

}  // namespace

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
