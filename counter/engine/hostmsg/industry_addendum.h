#pragma once
// The industry data that mail-order, lodging, cruise, auto-rental and food-or-bar merchants send
// with a transaction, gathered from the current record's fields by code, and the addendum text
// laid out for the merchant's industry and the card type's processor letter.
#include "runtime/engine_globals.h"
#include "runtime/str_runtime.h"

namespace zov {

// Every argument is an output: the day count (at least "01"), the start and end date (MMDDYY),
// the charge letter (" ", "S", "B" or "D"), the industry indicator ("R", "A" or "H"), the
// reference (upper case; the sequence number when none), the rate in cents, the "Cme" value
// zero-padded to 6, the "CMW" value, the tax amount, the addendum (the ZIP when the industry has
// none), the "CmP" value ("N" when empty) and the name (upper case; the cardholder name of the
// last swipe when the form has none). Stamps an undated transaction with the date and time.
// The reference and the tax amount alone, as BuildIndustryAddendum gives them.
Str IndustryReference();
Str IndustryTaxAmount();

void BuildIndustryAddendum(Str& dayCount, Str& startDate, Str& endDate, Str& chargeLetter,
                           Str& indicator, Str& reference, Str& rate, Str& cmeValue,
                           Str& cmwValue, Str& taxAmount, Str& addendum, Str& cmpValue,
                           Str& name);

// Whether BuildIndustryAddendum would now leave every global as it is and read no clock: the
// transaction is dated, the addendum is not a mail order's (which interprets the host reply), and
// the expiry field holds no track to split off. A second call with nothing changed in between
// then gives the same values. Asked twice for every settlement record: kept inline.
inline bool IndustryAddendumChangesNothing() {
    const EngineGlobals& g = G();
    const std::int32_t e = g.ExpiryFieldIndex;
    return !StrIsBlank(g.ExtensionValue1) && g.IndustryMailOrder == 0 &&
           (e < 0 || e >= static_cast<std::int32_t>(g.FieldValueArray.size()) ||
            g.FieldValueArray[static_cast<std::size_t>(e)].size() <= 4);
}

// The day count, start and end dates, reference and rate alone, as BuildIndustryAddendum gives
// them while IndustryAddendumChangesNothing() holds (it then writes nothing but its outputs).
void IndustryStayValues(Str& dayCount, Str& startDate, Str& endDate, Str& reference, Str& rate);

// The reference alone, as IndustryStayValues gives it (into the caller's text).
void IndustryReferenceInto(Str& reference);

}  // namespace zov
