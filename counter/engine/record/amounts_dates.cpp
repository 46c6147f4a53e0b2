#include "record/amounts_dates.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "record/card_tracks.h"
#include "runtime/keyboard.h"
#include "runtime/number_strings.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"
#include "win32/clock.h"

namespace zov {
namespace {

const Str& SeparatorPair() { return G().FormatSettings[31]; }
const Str& DateOrder() { return G().FormatSettings[30]; }

Str Trim(const Str& s) { return StrLTrim(StrRTrim(s)); }
bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\t'; }  // what Trim takes off

// A month-first full date MM-DD-YYYY put into the configured order.
Str InDateOrder(const Str& d) {
    if (DateOrder() == "1") return StrMid(d, 4, 2) + "-" + StrLeft(d, 2) + "-" + StrRight(d, 4);
    if (DateOrder() == "2") return StrRight(d, 4) + "-" + StrLeft(d, 2) + "-" + StrMid(d, 4, 2);
    return d;
}

bool IsLeapYear2(std::int32_t year) { return year % 4 == 0; }

std::int32_t LastDayOfMonth(std::int32_t month, std::int32_t year) {
    if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
    if (month == 2) return IsLeapYear2(year) ? 29 : 28;
    return 31;
}

// YYMM as a number in 2000 to 2049 for years 00 to 49.
std::int32_t CenturyYymm(const Str& yymm) {
    std::int32_t v = StrValInt(yymm);
    return v < 5000 ? v + 10000 : v;
}

// The amount without the blanks Trim takes off, in place.
std::string_view Trimmed(const Str& amount) {
    std::string_view a = amount;
    while (!a.empty() && IsBlank(a.front())) a.remove_prefix(1);
    while (!a.empty() && IsBlank(a.back())) a.remove_suffix(1);
    return a;
}

// Where the trimmed amount's decimals start: at the first separator character, none without a
// configured separator (the text is cents already).
std::size_t SeparatorAt(std::string_view a) {
    const Str& pair = SeparatorPair();
    return pair.empty() ? std::string_view::npos : a.find(pair[0]);
}

// The text the cents are read from. Runs for every amount of every message: the trimmed text is
// read in place, and only the whole units and the two decimal places after the separator are
// copied (into room).
std::string_view CentsDigits(const Str& amount, Str& room) {
    const std::string_view a = Trimmed(amount);
    const std::size_t p = SeparatorAt(a);
    if (p == std::string_view::npos) return a;
    room.assign(a.substr(0, p));
    room += a.substr(p + 1, 2);
    room.append(2 - std::min<std::size_t>(2, a.size() - p - 1), '0');
    return room;
}

// The cents of a text the plain walk below does not read (more digits, or other characters),
// as StrValInt reads the text's digits. Apart, so that the plain walk keeps no text of its own.
[[gnu::noinline]] std::int32_t CentsOfOtherText(const Str& amount) {
    Str room;
    return StrValInt(Str(CentsDigits(amount, room)));
}

}  // namespace

std::int32_t detail::CentsValueOfText(const Str& amount) {
    // StrValInt reads nine digits or fewer as they stand: so are plain cents and, when units and
    // decimals are plain, the units, the two decimal places and the zeros after one or none. One
    // walk takes the digits up to the first separator character (none without a separator).
    const std::string_view a = Trimmed(amount);
    const Str& pair = SeparatorPair();
    const bool separated = !pair.empty();
    const char separator = separated ? pair[0] : '\0';
    const std::size_t size = a.size();
    // Most amounts are units, the separator and two decimal places: read from the ends first.
    // (A separator that is a digit itself ends the units wherever it stands: the walk below.)
    if (separated && size >= 3 && size <= 10 && a[size - 3] == separator &&
        static_cast<unsigned char>(separator) - 48u > 9) {
        const unsigned tens = static_cast<unsigned char>(a[size - 2]) - 48u;
        const unsigned ones = static_cast<unsigned char>(a[size - 1]) - 48u;
        if (tens <= 9 && ones <= 9) {
            std::int32_t units = 0;
            std::size_t q = 0;
            for (; q < size - 3; ++q) {
                const unsigned digit = static_cast<unsigned char>(a[q]) - 48u;
                if (digit > 9) break;
                units = units * 10 + static_cast<std::int32_t>(digit);
            }
            if (q == size - 3) return units * 100 + static_cast<std::int32_t>(tens * 10 + ones);
        }
    }
    std::int32_t value = 0;
    std::size_t p = 0;
    for (; p < size && p < 9; ++p) {
        const char c = a[p];
        if (separated && c == separator) break;
        const unsigned digit = static_cast<unsigned char>(c) - 48u;
        if (digit > 9) break;
        value = value * 10 + static_cast<std::int32_t>(digit);
    }
    if (p == size) return value;  // all digits, nine or fewer (or none)
    if (separated && p <= 7 && a[p] == separator) {
        // The two decimal places, a missing one 0.
        const std::size_t places = std::min<std::size_t>(size - p - 1, 2);
        const unsigned tens = places >= 1 ? static_cast<unsigned char>(a[p + 1]) - 48u : 0u;
        const unsigned ones = places >= 2 ? static_cast<unsigned char>(a[p + 2]) - 48u : 0u;
        if (tens <= 9 && ones <= 9) return value * 100 + static_cast<std::int32_t>(tens * 10 + ones);
    }
    return CentsOfOtherText(amount);
}

// The text is always the number StrValInt reads from the cents, as std::to_string writes it.
Str AmountToCents(const Str& amount) { return std::to_string(AmountToCentsValue(amount)); }

void AmountToCentsInto(const Str& amount, Str& out) {
    char digits[32];  // what std::to_string writes, in room the in-line copy may read
    const char* end = std::to_chars(digits, digits + sizeof digits, AmountToCentsValue(amount)).ptr;
    const auto n = static_cast<std::size_t>(end - digits);
    if (out.size() == n)
        StrMoveBytes(out.data(), digits, n);
    else
        out.assign(digits, n);
}

Str AmountWithSeparator(const Str& amount, const std::int32_t& k) {
    const std::int32_t cents = AmountToCentsValue(amount);
    const Str& pair = SeparatorPair();
    if (k < 1 || static_cast<std::size_t>(k) > pair.size()) return std::to_string(cents);
    // The cents' digits, three at least (zeros before fewer), the separator before the last two.
    const std::uint32_t magnitude =
        cents < 0 ? 0u - static_cast<std::uint32_t>(cents) : static_cast<std::uint32_t>(cents);
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    std::size_t count = static_cast<std::size_t>(end - digits);
    bool negative = cents < 0;
    if (count < 3) {
        // Fewer than three digits take the amount's own sign ("-0.00" keeps its "-").
        const std::size_t zeros = 3 - count;
        std::memmove(digits + zeros, digits, count);
        std::memset(digits, '0', zeros);
        count = 3;
        negative = StrSignOfAmount(amount) < 0;
    }
    char text[20];
    std::size_t n = 0;
    if (negative) text[n++] = '-';
    std::memcpy(text + n, digits, count - 2);
    n += count - 2;
    text[n++] = pair[static_cast<std::size_t>(k - 1)];
    text[n++] = digits[count - 2];
    text[n++] = digits[count - 1];
    return Str(text, n);
}

Str AmountDisplay(const Str& amount) { return AmountWithSeparator(amount, 2); }

std::int32_t StrCompareNum(const Str& a, const Str& b) { return StrSignOfAmount(StrDiffInt(a, b)); }

namespace {
// The first width characters of text, zeros before them to fill the width.
Str ZeroPadded(std::string_view text, std::int32_t width) {
    if (width < 1) return Str();
    const auto w = static_cast<std::size_t>(width);
    const std::string_view t = text.substr(0, w);
    Str padded;
    padded.reserve(w);
    padded.append(w - t.size(), '0').append(t);
    return padded;
}
}  // namespace

Str StrZeroPad(const Str& text, const std::int32_t& width) { return ZeroPadded(text, width); }

Str StrZeroPadInt(const std::int32_t& number, const std::int32_t& width) {
    std::int64_t v = number;
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, v < 0 ? -v : v).ptr;
    Str t = ZeroPadded(std::string_view(digits, static_cast<std::size_t>(end - digits)), width);
    if (number < 0 && !t.empty()) t[0] = '-';
    return t;
}

namespace {
// The digits a signed pad puts after its zeros: the trimmed text without its "-", cut to width
// (at least 1).
std::string_view SignedDigits(std::string_view amount, std::size_t width, bool& negative) {
    // Pads the amount of every message field: the trimmed text is read in place.
    std::string_view t = amount;
    while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
    while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
    negative = !t.empty() && t.front() == '-';
    if (negative) t.remove_prefix(1);
    return t.substr(0, width);
}
}  // namespace

void AppendZeroPadSigned(Str& out, std::string_view amount, std::int32_t width) {
    if (width < 1) return;
    bool negative = false;
    const std::string_view t = SignedDigits(amount, static_cast<std::size_t>(width), negative);
    const std::size_t at = out.size();
    out.append(static_cast<std::size_t>(width) - t.size(), '0').append(t);
    if (negative) out[at] = '-';
}

void WriteZeroPadSigned(char* out, std::string_view amount, std::size_t width) {
    if (width < 1) return;
    bool negative = false;
    const std::string_view t = SignedDigits(amount, width, negative);
    const std::size_t zeros = width - t.size();
    // Most pads are short: moved in line rather than set and copied by calls.
    static constexpr char kZeros[] = "00000000000000000000000000000000";
    if (zeros < sizeof kZeros)
        StrMoveBytes(out, kZeros, zeros);
    else
        Str::traits_type::assign(out, zeros, '0');
    StrMoveBytes(out + zeros, t.data(), t.size());
    if (negative) out[0] = '-';
}

Str StrZeroPadSigned(const Str& amount, const std::int32_t& width) {
    Str padded;
    AppendZeroPadSigned(padded, amount, width);
    return padded;
}

void WriteCentsPadded(char* out, const Str& amount, std::size_t width) {
    // The number's digits have no blanks to trim: its sign alone is taken off.
    const std::int64_t cents = AmountToCentsValue(amount);
    if (width < 1) return;
    if (width <= 16) {  // the common case: zeros, then the digits written from the right
        char padded[16];
        std::memset(padded, '0', sizeof padded);
        auto v = static_cast<std::uint32_t>(cents < 0 ? -cents : cents);
        std::size_t k = width;
        do {
            padded[--k] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0 && k != 0);
        if (v == 0) {
            if (cents < 0) padded[0] = '-';
            StrMoveBytes(out, padded, width);
            return;
        }
    }
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, cents < 0 ? -cents : cents).ptr;
    const std::string_view t =
        std::string_view(digits, static_cast<std::size_t>(end - digits)).substr(0, width);
    Str::traits_type::assign(out, width - t.size(), '0');
    StrMoveBytes(out + (width - t.size()), t.data(), t.size());
    if (cents < 0) out[0] = '-';
}

void AppendCentsPadded(Str& out, const Str& amount, std::int32_t width) {
    if (width < 1) return;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(width));
    WriteCentsPadded(out.data() + at, amount, static_cast<std::size_t>(width));
}

Str AmountOverpunch(const Str& amount, const std::int32_t& width) {
    Str t = Trim(amount);
    bool negative = StrLeft(t, 1) == "-";
    if (negative) t = StrMidFrom(t, 2);
    t = StrZeroPadSigned(t, width);
    if (width < 1 || StrLen(t) < width) return t;
    char& last = t[static_cast<std::size_t>(width - 1)];
    if (last == '0') {
        last = negative ? '}' : '{';
    } else {
        last = static_cast<char>(static_cast<unsigned char>(last) + 16 + (negative ? 9 : 0));
    }
    return t;
}

Str StrDigitsOnly(Str& text) {
    text = StrLTrim(text);
    if (StrLeft(text, 1) == "1") text = StrMidFrom(text, 2);
    Str digits;
    for (char ch : text)
        if (ch >= '0' && ch <= '9') digits += ch;
    return digits;
}

Str DateTextLocal() {
    Str d;
    RtDateText(d);
    return InDateOrder(d);
}

Str DateFromMMDDYY(const Str& date) {
    Str century;
    if (StrLen(date) == 8)
        century = StrMid(date, 5, 2);
    else
        century = StrValInt(StrRight(date, 2)) < 80 ? "20" : "19";
    return InDateOrder(StrLeft(date, 2) + "-" + StrMid(date, 3, 2) + "-" + century +
                       StrRight(date, 2));
}

namespace {

// Six characters into a kept text: over six of its own they are written in place.
void PutSix(Str& out, const char six[6]) {
    if (out.size() == 6)
        std::memcpy(out.data(), six, 6);
    else
        out.assign(six, 6);
}

void MMDDYYChars(const Str& date, char text[6]) {
    if (StrLen(date) < 8) {
        std::memset(text, ' ', 6);
        return;
    }
    // Three pieces of two characters, the date having eight at least.
    const std::size_t last = date.size() - 2;
    const auto pieces = [&](std::size_t m, std::size_t d, std::size_t y) {
        const char* from = date.data();
        text[0] = from[m];
        text[1] = from[m + 1];
        text[2] = from[d];
        text[3] = from[d + 1];
        text[4] = from[y];
        text[5] = from[y + 1];
    };
    const std::string_view order = DateOrder();
    if (order == "2") {
        const std::size_t k = date.size() == 8 ? 0 : 2;
        pieces(3 + k, last, k);
    } else if (order == "1") {
        pieces(3, 0, last);
    } else {
        pieces(0, 3, last);
    }
}

}  // namespace

Str DateToMMDDYY(const Str& date) {
    char text[6];
    MMDDYYChars(date, text);
    return Str(text, sizeof text);
}

void DateToMMDDYYInto(const Str& date, Str& out) {
    char text[6];
    MMDDYYChars(date, text);
    PutSix(out, text);
}

namespace {
// A full date of ten characters (every stored and entered date): the key's three pieces are
// taken in place.
void FullDateKey(const Str& date, char key[6]) {
    const Str& order = DateOrder();
    const char* d = date.data();
    std::size_t y = 8, m = 0, day = 3;  // MM-DD-YYYY
    if (order.size() == 1 && order[0] == '1') {
        m = 3;  // DD-MM-YYYY
        day = 0;
    } else if (order.size() == 1 && order[0] == '2') {
        y = 2;  // YYYY-MM-DD
        m = 5;
        day = 8;
    }
    key[0] = d[y];
    key[1] = d[y + 1];
    key[2] = d[m];
    key[3] = d[m + 1];
    key[4] = d[day];
    key[5] = d[day + 1];
}

// The clock's MMDDYY and HHMMSS, two digits a value through a table. Only the year can reach
// 100; every other value indexes the table as it is (it runs on to 127, so that no index taken
// from seven bits leaves it).
[[gnu::always_inline]] inline void ClockDigits(char mmddyy[6], char hhmmss[6]) {
    static constexpr char kTwo[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899"
        "00010203040506070809101112131415161718192021222324252627";
    static_assert(sizeof kTwo == 2 * 128 + 1);
    const auto now = win32::clock::local_now();
    const auto two = [](char* at, unsigned value) { std::memcpy(at, kTwo + 2 * (value & 127u), 2); };
    two(mmddyy, static_cast<unsigned>(now.month));
    two(mmddyy + 2, static_cast<unsigned>(now.day));
    two(mmddyy + 4, static_cast<unsigned>(now.year % 100) % 100u);
    two(hhmmss, static_cast<unsigned>(now.hour));
    two(hhmmss + 2, static_cast<unsigned>(now.minute));
    two(hhmmss + 4, static_cast<unsigned>(now.second));
}
}  // namespace

void DateToKeyInto(const Str& date, Str& out) {
    if (date.size() != 10) {
        out = DateToKey(date);
        return;
    }
    char key[6];
    FullDateKey(date, key);
    PutSix(out, key);
}

Str DateToKey(const Str& date) {
    if (date.size() == 10) {
        char key[6];
        FullDateKey(date, key);
        return Str(key, 6);
    }
    Str x = date;
    std::int32_t k;
    if (StrLen(x) <= 6) {
        x.resize(6, ' ');
        k = 3;
    } else {
        if (DateOrder() == "1") {
            x = StrMid(x, 4, 2) + "-" + StrLeft(x, 2) + StrMidFrom(x, 6);
        } else if (DateOrder() == "2") {
            x = StrMid(x, 4, 5) + "/" + StrLeft(x, 2);
        }
        k = 4;
    }
    return StrRight(x, 2) + StrLeft(x, 2) + StrMid(x, k, 2);
}

void ClockStampTexts(Str& mmddyy, Str& hhmmss) {
    char date[6], time[6];
    ClockDigits(date, time);
    mmddyy.assign(date, 6);
    hhmmss.assign(time, 6);
}

void ClockStampPair(Str& mdyhms, Str& keyhms, const Str& date) {
    // The date is read before either text is written (a caller may pass one of them as it).
    if (date.size() != 10) {
        Str key = DateToKey(date);
        mdyhms.resize(12);
        ClockDigits(mdyhms.data(), mdyhms.data() + 6);
        keyhms = std::move(key);
        keyhms.append(mdyhms, 6, 6);
        return;
    }
    char key[6];
    FullDateKey(date, key);
    // Written straight into the texts (twelve characters each message, so the sizes stay).
    mdyhms.resize(12);
    char* stamp = mdyhms.data();
    ClockDigits(stamp, stamp + 6);
    keyhms.resize(12);
    std::memcpy(keyhms.data(), key, 6);
    std::memcpy(keyhms.data() + 6, stamp + 6, 6);
}

Str TimeToKey(Str& time) {
    if (StrLen(time) < 8) time = RtTimeText();
    if (time.size() >= 8) {  // hours, the two characters after the first separator, the last two
        const std::size_t n = time.size();
        const char key[6] = {time[0], time[1], time[3], time[4], time[n - 2], time[n - 1]};
        return Str(key, sizeof key);
    }
    return StrLeft(time, 2) + StrMid(time, 4, 2) + StrRight(time, 2);
}

void TimeToKeyInto(Str& time, Str& out) {
    if (time.size() < 8) {
        out = TimeToKey(time);
        return;
    }
    const std::size_t n = time.size();
    const char key[6] = {time[0], time[1], time[3], time[4], time[n - 2], time[n - 1]};
    PutSix(out, key);
}

Str DateAddDays(const Str& date, const std::int32_t& count) {
    Str d = StrLen(date) >= 7 ? DateToMMDDYY(date) : date;
    std::int32_t day = StrValInt(StrMid(d, 3, 2));
    std::int32_t month = StrValInt(StrLeft(d, 2));
    std::int32_t year = StrValInt(StrMid(d, 5, 2));
    std::int64_t left = count < 0 ? -static_cast<std::int64_t>(count) : count;
    const bool forward = count > 0;
    for (; left > 0; --left) {
        if (forward) {
            ++day;
            bool pastEnd = day == 32 ||
                           (day == 31 && (month == 4 || month == 6 || month == 9 || month == 11)) ||
                           (month == 2 && (day == 30 || (day == 29 && !IsLeapYear2(year))));
            if (pastEnd) {
                day = 1;
                if (++month > 12) {
                    month = 1;
                    year = (year + 1) % 100;
                }
            }
        } else {
            if (--day == 0) {
                if (--month < 1) {
                    month = 12;
                    year = year <= 0 ? 99 : year - 1;
                }
                day = LastDayOfMonth(month, year);
            }
        }
    }
    return StrZeroPadInt(month, 2) + StrZeroPadInt(day, 2) + StrZeroPadInt(year, 2);
}

Str ExpiryCheckedForm(const Str& text) {
    Str x = StrLen(text) == 3 ? StrZeroPadSigned(text, 4) : StrLeft(text, 4);
    if (StrValInt(StrMid(x, 3, 2)) > 12) x = StrMid(x, 3, 2) + StrLeft(x, 2);
    return StrUpper(x) + StrMidFrom(text, 5);
}

std::int32_t ExpiryCheck(Str& field, const std::int32_t& mode, const std::int32_t& strict) {
    EngineGlobals& g = G();
    std::int32_t e = 0;
    std::int32_t index = g.ExpiryFieldIndex;
    // A form without an expiration-date field has no element to read or write back.
    bool haveElement = index >= 0 && index < static_cast<std::int32_t>(g.FieldValueArray.size());
    Str x;
    if (mode != -2) {
        field = haveElement ? g.FieldValueArray[static_cast<std::size_t>(index)] : Str();
        if (StrLen(field) > 4) {
            Str swiped = StrMidFrom(field, 5), track1, track2;
            std::int32_t keptSwipe = g.CardSwiped;
            ParseCardTrack(swiped, track1, track2);
            g.CardSwiped = keptSwipe;
            field = StrLeft(field, 4) + swiped;
        } else if (StrLen(field) == 3) {
            field = StrZeroPadSigned(field, 4);
        }
        x = StrLeft(field, 4);
        if (mode != 0) x = StrMid(x, 3, 2) + StrLeft(x, 2);
        x = ExpiryCheckedForm(x);
    } else {
        x = field;
    }
    if (x != "2222") {
        std::int32_t m = StrValInt(StrMid(x, 3, 2));
        if (m > 12 || m < 1) {
            e = kExpiryInvalidMonth;
        } else {
            std::int32_t v = CenturyYymm(x);
            std::int32_t t = CenturyYymm(StrLeft(DateToKey(g.TodayText), 4));
            e = (t - 100 > v || (strict != 0 && t > v)) ? kExpiryExpired : 0;
        }
    }
    if (mode != -2 && e == 0 && haveElement)
        g.FieldValueArray[static_cast<std::size_t>(index)] = StrUpper(x) + StrMidFrom(field, 5);
    return e;
}

std::int32_t StrCrc16Poly8005(const Str& text, std::int32_t& crc) {
    // Kept in unsigned arithmetic so that the unmasked upper bits wrap as 32-bit values do.
    std::uint32_t value = static_cast<std::uint32_t>(crc);
    for (unsigned char c : text) {
        std::int32_t high = static_cast<std::int32_t>(value) >> 8;
        std::uint32_t d = (static_cast<std::uint32_t>(high) ^ c) << 8;
        std::uint32_t x = 0;
        for (int bit = 0; bit < 8; ++bit) {
            x = ((d ^ x) & 0x8000u) ? (x << 1) ^ 0x8005u : x << 1;
            d <<= 1;
        }
        value = (value << 8) ^ x;
    }
    crc = static_cast<std::int32_t>(value);
    return crc;
}

Str SwapExpiryPairs(const Str& value) {
    if (StrLen(value) < 4) return value;
    return StrMid(value, 3, 2) + StrLeft(value, 2) + StrMidFrom(value, 5);
}

}  // namespace zov
