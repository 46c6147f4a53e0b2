#include "hostmsg/licence_swipe.h"

#include <algorithm>
#include <cstdint>

#include "record/amounts_dates.h"
#include "record/display.h"
#include "record/file_date_fields.h"
#include "record/questions.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr std::int32_t kTrack1End = 102, kTrack2At = 104, kTrack2Max = 40, kTrack3At = 144;

bool AllBlank(const Str& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// The older licence layout rewritten to issuer "636014": its fixed-column track 1 (name, address,
// city) and track 3 (state, postal code, class, description) become the delimited track 1 and
// the fixed track 3 that the licence reader takes.
void ConvertOlderLicence(Str& text) {
    StrMidAssignAll(text, 105, "636014");
    const Str r3 = StrMidFrom(text, kTrack3At);
    const Str r1 = StrLeft(text, StrFindText(text, "?") - 2);
    StrMidAssignAll(text, 2, Str(kTrack1End - 1, ' '));
    StrMidAssignAll(text, 145, Str(100, ' '));

    auto joined = [](Str first, const Str& second) {
        if (!second.empty()) first += "$" + second;
        return first;
    };
    const Str address = joined(StrRTrim(StrMid(r1, 61, 29)), StrRTrim(StrMid(r3, 63, 29)));
    Str name = joined(StrRTrim(StrMid(r1, 3, 29)), StrRTrim(StrMid(r1, 32, 29)));
    name = StrLen(name) < 35 ? name + "^" : StrLeft(name, 35);
    Str city = StrRTrim(StrMid(r1, 90, 13));
    if (StrLen(city) < 13) city += "^";
    const Str state = StrMid(r3, 10, 2);

    StrMidAssignAll(text, 2, StrLeft(state + city + name + address, 98) + "^?");
    StrMidAssignAll(text, 145,
                    "  " + StrMid(r3, 12, 9) + "  " + StrMid(r3, 2, 2) + StrMid(r3, 34, 10) +
                        StrMid(r3, 6, 4) + StrMid(r3, 21, 1) + StrMid(r3, 28, 6) +
                        StrMid(r3, 22, 6));
}

// Stores value under the first of codes that the form has; true when it was stored.
bool Store(const Str& value, std::int32_t& highest, const Str& codes, std::int32_t show = 0) {
    StoreFieldByCode(value, show, highest, codes);
    return show != 0;
}

// One prompt line, the given number of rows below the remembered message row.
void ShowLine(std::int32_t& row, std::int32_t down) {
    EngineGlobals& g = G();
    row += down;
    g.MessageRow = row;
    ShowPromptLine();
}

}  // namespace

void NormalizeCardSwipe(Str& text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < ' ') c = ' ';
    const std::int32_t p = StrFindText(text, ";");
    if (p == 0) return;

    Str layout(kSwipeLayoutLength, ' ');
    StrMidAssignAll(layout, 1, StrLeft(text, p - 2));
    StrMidAssignAll(layout, kTrack1End + 1, "?");
    std::int32_t q = StrFindText(text, "!");
    if (q > 0) {
        if (q > 1 && text[static_cast<std::size_t>(q - 2)] == '%') --q;
    } else {
        q = StrFindFromText(p, text, "%");
        if (q == 0) q = StrLen(text) + 1;
    }
    StrMidAssignAll(layout, kTrack2At, StrMid(text, p, std::min(q - p, kTrack2Max)));
    StrMidAssignAll(layout, kTrack3At, StrMidFrom(text, q));
    text = layout;

    if (StrMid(text, 105, 6) == "600646") ConvertOlderLicence(text);
}

void ParseLicenceSwipe(Str& swipe) {
    EngineGlobals& g = G();
    const Str s = swipe;
    Str& prompt = g.CardholderName;
    std::int32_t hi = g.CurrentField - 1;

    Str w = StrMidFrom(s, 3);
    std::replace(w.begin(), w.end(), '$', ' ');
    std::int32_t p = StrFindText(w, "^");
    Str city;
    if (p > 13) {
        city = StrLeft(w, 13);
        w = StrMidFrom(w, 14);
    } else if (p > 0) {
        city = StrLeft(w, p - 1);
        w = StrMidFrom(w, p + 1);
    }
    Store(city, hi, "CIT");
    Store(city, hi, "CMi");

    Str place = city;
    p = StrFindText(w, "^");
    if (p > 0) {
        Str address = StrRTrim(StrMidFrom(w, p + 1));
        if (const std::int32_t next = StrFindText(address, "^"); next > 0)
            address = StrRTrim(StrLeft(address, next - 1));
        w = StrLeft(w, p - 1);
        place = address + " " + city;
        Store(address, hi, "ADD");
    }

    const std::int32_t keptRow = g.MessageRow;
    std::int32_t row = g.MessageRow;
    if (21 - g.ScreenTopRow >= row + 4) row += 4;

    const Str state = StrLeft(s, 2);
    for (const char* code : {"CMN", "Cmn", "CMk", "CMM"}) Store(w, hi, code);
    Store(state, hi, "STE");
    place += " " + state + ", ";
    Store(state, hi, "CMe");

    Str number = StrMid(s, 110, 31);
    if (state == "CA")
        number = Str(1, static_cast<char>(64 + StrValInt(StrLeft(number, 2)))) +
                 StrMid(number, 3, 7) + "=";
    if (const std::int32_t eq = StrFindText(number, "="); eq > 0) number = StrLeft(number, eq - 1);
    if (!Store(number, hi, "DLNCIDDLIDL1")) prompt = StrRTrim(w) + "   #" + number;

    const Str licenceClass = StrMid(s, 157, 2);
    if (!Store(licenceClass, hi, "CLA")) prompt += " Class:" + licenceClass;

    Str x = StrMid(s, StrFindText(s, "=") + 1, 17);
    if (StrMid(x, 4, 1) == "=") x = StrMidFrom(x, 5);
    Str expiry = StrLeft(x, 4);
    if (StrMid(x, 5, 1) == "=") x = StrLeft(x, 4) + StrMidFrom(x, 6);
    const Str birth = StrMid(x, 9, 2) + "-" + StrMid(x, 11, 2) + "-" + StrMid(x, 5, 4);
    Store(birth, hi, "DOB");

    if (expiry == "0000") expiry = "9912";
    const std::int32_t mode = -2, strict = -1;
    const std::int32_t expiryResult = ExpiryCheck(expiry, mode, strict);
    const bool expiryStored =
        (g.WorkString == "LB" || g.FormKindC == 0) && Store(expiry, hi, "EXP");
    if (!expiryStored) {
        prompt += " EX DT:" + expiry;
        if (expiryResult == kMsgLicenceExpired) prompt += " " + MsgText(kMsgLicenceExpired);
    }
    ShowLine(row, 0);

    Store(StrRTrim(StrMid(s, 146, 11)), hi, "ZIPZipZP1cmpam5");
    prompt = place + StrRTrim(StrMid(s, 146, 11));
    ShowLine(row, 1);

    prompt = " BDAY:" + birth;
    if (!AllBlank(StrMid(s, 173, 13))) {
        const std::int32_t valueAt = 5 + StrLen(g.ColonText);  // after " XXX" and the colon
        Store(StrMid(s, 173, 1), hi, "SEX", 1);
        Store(StrMid(s, 174, 3), hi, "HGT", 1);
        prompt = StrLeft(prompt, valueAt) + "'" + StrMid(prompt, valueAt + 1, 2) + "\"" +
                 StrMidFrom(prompt, valueAt + 3);
        Store(StrMid(s, 177, 3), hi, "WGT", 1);
        Store(StrMid(s, 180, 3), hi, "HAI", 1);
        prompt = StrLeft(prompt, 4) + "R" + StrMidFrom(prompt, 5);
        Store(StrMid(s, 183, 3), hi, "EYE", 1);
    }
    prompt = StrMidFrom(prompt, 2);
    ShowLine(row, 1);

    if (g.FormFieldTotal >= 0 &&
        g.FormFieldTotal < static_cast<std::int32_t>(g.FieldValueArray.size()))
        g.FieldValueArray[static_cast<std::size_t>(g.FormFieldTotal)] = s;

    g.CurrentField = hi;
    for (const std::int32_t role : {g.AccountFieldIndex, g.AmountFieldIndex}) {
        if (role != -1 && role <= g.CurrentField && role >= 0 &&
            role < static_cast<std::int32_t>(g.FieldValueArray.size()) &&
            g.FieldValueArray[static_cast<std::size_t>(role)].empty())
            g.CurrentField = role - 1;
    }
    g.MessageRow = keptRow;
}

}  // namespace zov
