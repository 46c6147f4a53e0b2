#include "hostmsg/industry_addendum.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "hostmsg/reply_interpret.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/file_date_fields.h"
#include "record/record_helpers.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

// Overwrites positions first to last with the front of value; the text keeps its length.
void Put(Str& text, std::int32_t first, std::int32_t last, const Str& value) {
    StrMidAssign(text, first, last - first + 1, value);
}

Str Mid(const Str& text, std::int32_t start, std::int32_t count) {
    Str part = StrMid(text, start, count);
    if (StrLen(part) < count) part += Str(static_cast<std::size_t>(count - StrLen(part)), ' ');
    return part;
}

Str Blanks(std::int32_t n) { return Str(static_cast<std::size_t>(n), ' '); }

// The day number of a date already put in MMDDYY form.
std::int32_t DayNumber(const Str& mmddyy) {
    std::int32_t dayOfYear = 0, dayNumber = 0;
    MMDDYYToDayNumber(mmddyy, dayOfYear, dayNumber);
    return dayNumber;
}

// The longer code lists, made once rather than for every message.
const Str kReferenceCodes = "E02CMbCMOCmoCMtCMWCMI", kTaxCodes = "CMXcmXCMxcmxTAXam3E01VATVTT";

// Every code list the addendum reads. Each is looked up in the form's code list once for every
// code list the form has, not at every transaction.
enum Code : std::size_t {
    kCmP,
    kStartCodes,
    kEndCodes,
    kcmg,
    kCMg,
    kReference,
    kCmr,
    kCME,
    kCme,
    kCMW,
    kTax,
    kZip,
    kName,
    kCmR,
    kcmR,
    kCMd,
    kCMe,
    kCMh,
    kcme,
    kCodeCount
};
using Places = std::array<std::int32_t, kCodeCount>;

struct PlacesMemo {
    Str list;
    bool taken = false;
    Places at{};
};
PlacesMemo placesMemo;

// Taken apart from the look-up so that a hit costs no more than the list's compare.
[[gnu::noinline]] void TakePlaces(const Str& list) {
    static const std::array<Str, kCodeCount> codes{
        "CmP", "cMACMACMfcmA", "cMaCMDcmDcmf", "cmg",     "CMg",    kReferenceCodes, "Cmr",
        "CME", "Cme",          "CMW",          kTaxCodes, "Zipcmp", "CMNCmnCMka05",  "CmR",
        "cmR", "CMd",          "CMe",          "CMh",     "cme"};
    for (std::size_t i = 0; i < kCodeCount; ++i) placesMemo.at[i] = CodeListIndex(codes[i]);
    placesMemo.list = list;
    placesMemo.taken = true;
}

const Places& PlacesInForm() {
    const Str& list = G().FieldCodeList;
    if (!placesMemo.taken || placesMemo.list != list) TakePlaces(list);
    return placesMemo.at;
}

const Str kNone, kNo = "N", kZeroDate = "00000000";

// FieldByCode of the code list.
Str ByCode(const Places& at, Code code, const Str& defaultValue) {
    return FieldAtIndex(at[code], defaultValue);
}

// ByCode's text read in place where it can be: for a code the form lacks it is the default as it
// stands, unless the default holds a "~" (which FieldNormalise takes a stamp out of). Null
// otherwise.
const Str* DefaultInPlace(const Places& at, Code code, const Str& defaultValue) {
    return at[code] < 0 && defaultValue.find('~') == Str::npos ? &defaultValue : nullptr;
}

// StrUpper(StrLTrim(ByCode(reference codes, field 1))), the sequence number when that is empty;
// into the caller's text, which keeps its room.
void ReferenceInto(const Places& at, Str& reference) {
    const EngineGlobals& g = G();
    if (const Str* field = DefaultInPlace(at, kReference, g.FieldValueArray[1])) {
        std::string_view text = *field;
        text.remove_prefix(StrLeadingBlanks(text));
        if (text.size() == field->size())  // nothing trimmed: in the room the text kept
            StrAssign(reference, *field);
        else
            reference.assign(text);
    } else {
        reference = ByCode(at, kReference, g.FieldValueArray[1]);
        reference.erase(0, StrLeadingBlanks(reference));
    }
    for (char& c : reference)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (reference.empty()) reference = g.SequenceNumberText;
}

Str ReferenceIn(const Places& at) {
    Str reference;
    ReferenceInto(at, reference);
    return reference;
}

// The start and end dates (MMDDYY) and the day count between them.
void StayValues(const Places& at, Str& dayCount, Str& startDate, Str& endDate) {
    const EngineGlobals& g = G();
    Str taken;
    // Read in place unless the output is the very text read.
    const Str* direct = &startDate == &g.ExtensionValue1
                            ? nullptr
                            : DefaultInPlace(at, kStartCodes, g.ExtensionValue1);
    if (direct == nullptr) taken = ByCode(at, kStartCodes, g.ExtensionValue1);
    const Str& start = direct != nullptr ? *direct : taken;
    DateToMMDDYYInto(start, startDate);
    // Most transactions have neither date: both are the transaction's, converted once. Codes
    // found at one place (or both absent) give one text, which is not taken twice.
    bool sameDate = at[kEndCodes] == at[kStartCodes];
    if (!sameDate) {
        const Str end = ByCode(at, kEndCodes, g.ExtensionValue1);
        sameDate = end == start;
        if (!sameDate) DateToMMDDYYInto(end, endDate);
    }
    if (sameDate && &endDate != &startDate) StrAssign(endDate, startDate);
    // One date is one day, whatever its day number and the rental's times.
    std::int32_t days = 1;
    if (!sameDate) {
        const std::int32_t d1 = DayNumber(startDate), d2 = DayNumber(endDate);
        days = d2 != 0 ? d2 - d1 : 0;
        if (g.IndustryAutoRental != 0 && ByCode(at, kcmg, kZeroDate) > ByCode(at, kCMg, kZeroDate))
            ++days;
        if (days < 1) days = 1;
    }
    if (days <= 99) {  // StrZeroPadInt(days, 2), in place
        const char digits[2] = {static_cast<char>('0' + days / 10),
                                static_cast<char>('0' + days % 10)};
        if (dayCount.size() == 2)
            std::memcpy(dayCount.data(), digits, 2);
        else
            dayCount.assign(digits, 2);
    } else {
        dayCount = StrZeroPadInt(days, 2);
    }
}

Str RateIn(const Places& at) { return AmountToCents(ByCode(at, kCmr, kNone)); }

struct Values {
    Str day, start, end, reference, rate, cme, name, amount1, amount2;
};

Str LayoutMailOrder(const Values& v) {
    EngineGlobals& g = G();
    Str text = "1" + Blanks(26) + "20000Y";
    Str setting = g.FormatSettings[4];
    Put(text, 2, 11, StrDigitsOnly(setting));
    Put(text, 12, 26, v.reference);
    if (g.AddendumResponseFlag != 0) {
        Str reply, none;
        std::int32_t mode = -1;
        InterpretHostResponse(reply, mode, none);
        if (StrLen(reply) > 6) Put(text, 27, 27, StrMid(reply, 7, 1));
    }
    if (g.ProcessorLetter == "4") text = "36" + text;
    if (g.ProcessorLetter == "u") text = StrZeroPad(v.reference, 9) + "1";
    return text;
}

Str LayoutLodging(const Places& at, const Values& v, const Str& chargeLetter) {
    EngineGlobals& g = G();
    const bool cn = g.WorkString == "CN";
    Str text = Blanks(76);
    Put(text, 1, 12, v.reference);
    Put(text, 13, 18, ByCode(at, kCmR, kNone));
    Put(text, 19, 27, ByCode(at, kcmR, kNone));
    if (g.CardTypeSlot == 3) Put(text, 28, 28, cn ? "2" : "1");
    Put(text, 29, 32, v.start);
    Put(text, 33, 36, v.end);
    Put(text, 37, 40, StrZeroPadSigned(StrDivInt(v.rate, 100), 4));
    Put(text, 41, 66, v.name);
    Put(text, 67, 68, v.day);
    Put(text, 69, 69, chargeLetter);
    Put(text, 70, 75, v.cme);
    Put(text, 76, 76, cn && g.CardTypeSlot == 0 ? "1" : "0");
    const Str& pl = g.ProcessorLetter;
    if (pl == "4") text = "20" + text;
    if (pl == "r") {
        const Str& fs = kFieldSeparatorText;
        text = v.start + fs + v.end + fs + "1" + fs + StrLeft(v.reference, 8) + fs + fs + "1" +
               fs + fs + fs + "H" + fs + v.day + fs + v.amount2;
    }
    if (pl == "u")
        text = StrZeroPad(v.reference, 8) + "01" + v.start + v.end + v.cme +
               StrZeroPadSigned(AmountDisplay(v.amount2), 8);
    return text;
}

Str LayoutAutoRental(const Places& at, const Values& v) {
    EngineGlobals& g = G();
    const Str pickUp = ByCode(at, kCMg, kZeroDate), back = ByCode(at, kcmg, kZeroDate);
    Str text = StrZeroPadSigned(v.amount2, 8) + StrZeroPad(v.reference, 8) + Blanks(20) +
               v.start + Blanks(26) + v.end + Blanks(26) + "000000";
    Put(text, 17, 34, ByCode(at, kCMd, kNone));
    Put(text, 35, 36, ByCode(at, kCMe, kNone));
    Put(text, 43, 48, StrZeroPadSigned(pickUp, 6));
    Put(text, 49, 66, ByCode(at, kCMh, kNone));
    Put(text, 67, 68, ByCode(at, kcme, kNone));
    Put(text, 75, 80, StrZeroPadSigned(back, 6));
    Put(text, 81, 100, v.name);
    const Str& pl = g.ProcessorLetter;
    if (pl == "4") {
        Str t = "35" + Mid(text, 17, 20) + Mid(text, 43, 4) + Mid(text, 49, 20) + Mid(text, 75, 4) +
                Mid(text, 1, 8) + (g.CardTypeSlot == 3 ? Str("A") : Blanks(9)) + Mid(text, 81, 20) +
                Blanks(12) + StrLeft(v.start, 4) + StrLeft(v.end, 4) + v.day + Mid(text, 101, 6) +
                " ";
        Put(t, 82, 93, v.reference);
        if (g.WorkString == "CN" && g.CardTypeSlot == 0) Put(t, 101, 101, "1");
        return t;
    }
    if (pl == "Y") {
        Str t = Blanks(9) + Mid(text, 2, 7) + Mid(text, 17, 30) + Mid(text, 49, 30) +
                Mid(text, 81, 20);
        Put(t, 1, 9, v.reference);
        return t;
    }
    if (pl == "g")
        return "h" + v.name + "i" + StrUpper(ByCode(at, kCMd, kNone)) + "j" +
               StrUpper(ByCode(at, kCMe, kNone));
    return text;
}

}  // namespace

Str IndustryReference() { return ReferenceIn(PlacesInForm()); }

Str IndustryTaxAmount() { return ByCode(PlacesInForm(), kTax, kNone); }

void IndustryStayValues(Str& dayCount, Str& startDate, Str& endDate, Str& reference, Str& rate) {
    const Places& at = PlacesInForm();
    StayValues(at, dayCount, startDate, endDate);
    ReferenceInto(at, reference);
    if (const Str* field = DefaultInPlace(at, kCmr, kNone))
        AmountToCentsInto(*field, rate);
    else
        AmountToCentsInto(ByCode(at, kCmr, kNone), rate);
}

void IndustryReferenceInto(Str& reference) { ReferenceInto(PlacesInForm(), reference); }

void BuildIndustryAddendum(Str& dayCount, Str& startDate, Str& endDate, Str& chargeLetter,
                           Str& indicator, Str& reference, Str& rate, Str& cmeValue,
                           Str& cmwValue, Str& taxAmount, Str& addendum, Str& cmpValue,
                           Str& name) {
    EngineGlobals& g = G();
    const bool lodging = g.IndustryCruise != 0 || g.IndustryLodgingKind != 0;
    const Places& at = PlacesInForm();
    cmpValue = ByCode(at, kCmP, kNo);
    indicator = g.IndustryAutoRental != 0 ? "A" : lodging ? "H" : "R";
    if (StrIsBlank(g.ExtensionValue1)) SetTxnDateTime();
    Values v;
    if (g.ThirdAmountFieldIndex != -1)
        v.amount1 =
            AmountToCents(g.FieldValueArray[static_cast<std::size_t>(g.ThirdAmountFieldIndex)]);
    StayValues(at, dayCount, startDate, endDate);
    chargeLetter = " ";
    if (lodging && g.CardTypeSlot == 0) {
        if (g.AmountPercent == 15) chargeLetter = "S";
        if (g.AmountPercent == 10) chargeLetter = "B";
        if (g.AmountPercent == 5) chargeLetter = "D";
    }
    ReferenceInto(at, reference);
    rate = RateIn(at);
    v.amount2 = AmountToCents(ByCode(at, kCME, kNone));
    cmeValue = StrZeroPad(ByCode(at, kCme, kNone), 6);
    cmwValue = ByCode(at, kCMW, kNone);
    taxAmount = ByCode(at, kTax, kNone);
    addendum = ByCode(at, kZip, kNone);
    name = StrUpper(ByCode(at, kName, kNone));
    if (name.empty()) {
        const std::int32_t swiped = g.CardSwiped;
        Str track, account, expiry;
        SplitExpiryTrack(track, account, expiry);
        name = g.CardholderName;
        g.CardSwiped = swiped;
    }
    v.day = dayCount;
    v.start = startDate;
    v.end = endDate;
    v.reference = reference;
    v.rate = rate;
    v.cme = cmeValue;
    v.name = name;
    if (g.IndustryMailOrder != 0)
        addendum = LayoutMailOrder(v);
    else if (lodging)
        addendum = LayoutLodging(at, v, chargeLetter);
    else if (g.IndustryAutoRental != 0)
        addendum = LayoutAutoRental(at, v);
    else if (g.IndustryFoodOrBar != 0)
        addendum = g.SequenceNumberText + "02" + StrZeroPadSigned(v.amount1, 8) +
                   StrZeroPad(g.FieldValueArray[0], 8);
}

}  // namespace zov
