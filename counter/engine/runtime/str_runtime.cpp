#include "runtime/str_runtime.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "win32/clock.h"

namespace zov {
namespace {

constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kIntMin = std::numeric_limits<std::int32_t>::min();

std::int32_t Len(const Str& s) { return static_cast<std::int32_t>(s.size()); }

bool IsTrimmed(char c) { return c == ' ' || c == '\n' || c == '\t'; }

// Results of the engine's arithmetic stay in 32 bits; anything beyond is cut to the nearest limit
// and flagged rather than wrapped into a wrong amount.
std::int32_t Saturate(std::int64_t v) {
    if (v > kIntMax || v < kIntMin) {
        G().RtErrorFlag = kRtErrorOverflow;
        return static_cast<std::int32_t>(v > kIntMax ? kIntMax : kIntMin);
    }
    return static_cast<std::int32_t>(v);
}

// The same text as the "% .f" form without its blank, made without a floating-point format.
Str PlainNumber(std::int32_t v) { return std::to_string(v); }

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 99;
}

std::int32_t CompareBytes(const Str& a, const Str& b) {
    int c = a.compare(b);  // char_traits<char> compares as unsigned bytes
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

[[gnu::noinline]] void StrMoveLongBytes(char* out, const char* in, std::size_t n) {
    std::memmove(out, in, n);
}

// Extraction and case

Str StrLeft(const Str& s, std::int32_t n) {
    if (n < 1) return {};
    if (n >= Len(s)) return s;
    return s.substr(0, static_cast<std::size_t>(n));
}

Str StrLeftText(const char* literal, std::int32_t n) { return StrLeft(Str(literal), n); }

Str StrMid(const Str& s, std::int32_t start, std::int32_t count) {
    if (start < 1 || count < 1 || start > Len(s)) return {};
    return s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

Str StrMidText(const char* literal, std::int32_t start, std::int32_t count) {
    return StrMid(Str(literal), start, count);
}

Str StrMidFrom(const Str& s, std::int32_t start) {
    if (start < 1 || start > Len(s)) return {};
    return s.substr(static_cast<std::size_t>(start - 1));
}

Str StrRight(const Str& s, std::int32_t n) {
    if (n < 1) return {};
    if (n >= Len(s)) return s;
    return s.substr(s.size() - static_cast<std::size_t>(n));
}

Str StrLTrim(const Str& s) { return s.substr(StrLeadingBlanks(s)); }

Str StrRTrim(const Str& s) {
    std::size_t n = s.size();
    while (n > 0 && IsTrimmed(s[n - 1])) --n;
    return s.substr(0, n);
}

Str StrLower(const Str& s) {
    Str r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

Str StrUpper(const Str& s) {
    Str r = s;
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// Joining

Str StrConcatStrText(const Str& s, const char* literal) { return s + literal; }
Str StrConcatTextStr(const char* literal, const Str& s) { return literal + s; }
Str StrConcatStrStr(const Str& s1, const Str& s2) { return s1 + s2; }

namespace {
Str Join(std::initializer_list<const char*> literals) {
    Str r;
    for (const char* p : literals) r += p;
    return r;
}
}  // namespace

Str StrConcat3(const char* a, const char* b, const char* c) { return Join({a, b, c}); }
Str StrConcat4(const char* a, const char* b, const char* c, const char* d) {
    return Join({a, b, c, d});
}
Str StrConcat5(const char* a, const char* b, const char* c, const char* d, const char* e) {
    return Join({a, b, c, d, e});
}
Str StrConcat6(const char* a, const char* b, const char* c, const char* d, const char* e,
               const char* f) {
    return Join({a, b, c, d, e, f});
}
Str StrConcat7(const char* a, const char* b, const char* c, const char* d, const char* e,
               const char* f, const char* g) {
    return Join({a, b, c, d, e, f, g});
}
Str StrConcat9(const char* a, const char* b, const char* c, const char* d, const char* e,
               const char* f, const char* g, const char* h, const char* i) {
    return Join({a, b, c, d, e, f, g, h, i});
}

void StrAssignConcatTextStr(Str& target, const char* literal, const Str& s) {
    target = literal + s;  // s may be the target itself
}

void StrAssignConcatStrStr(Str& target, const Str& s1, const Str& s2) { target = s1 + s2; }

void StrAssignConcatN(Str& target, std::initializer_list<const char*> literals) {
    target = Join(literals);
}

// Comparisons

std::int32_t StrEqual(const Str& a, const Str& b) { return a == b ? 1 : 0; }
std::int32_t StrEqualText(const Str& a, const char* b) { return StrEqual(a, Str(b)); }
std::int32_t StrNotEqual(const Str& a, const Str& b) { return a != b ? 1 : 0; }
std::int32_t StrNotEqualText(const Str& a, const char* b) { return StrNotEqual(a, Str(b)); }
std::int32_t StrGreater(const Str& a, const Str& b) { return CompareBytes(a, b) > 0 ? 1 : 0; }
std::int32_t StrGreaterText(const Str& a, const char* b) { return StrGreater(a, Str(b)); }
std::int32_t StrLess(const Str& a, const Str& b) { return CompareBytes(a, b) < 0 ? 1 : 0; }
std::int32_t StrLessText(const Str& a, const char* b) { return StrLess(a, Str(b)); }
std::int32_t StrGreaterEq(const Str& a, const Str& b) { return CompareBytes(a, b) >= 0 ? 1 : 0; }
std::int32_t StrGreaterEqText(const Str& a, const char* b) { return StrGreaterEq(a, Str(b)); }
std::int32_t StrLessEq(const Str& a, const Str& b) { return CompareBytes(a, b) <= 0 ? 1 : 0; }
std::int32_t StrLessEqText(const Str& a, const char* b) { return StrLessEq(a, Str(b)); }

// Searching

std::int32_t StrFind(const Str& s, const Str& pattern) {
    std::size_t p = s.find(pattern);
    return p == Str::npos ? 0 : static_cast<std::int32_t>(p + 1);
}

// The literal is searched for in place, as StrFind searches for it made a text: each place of
// its first character, then the rest.
std::int32_t StrFindText(const Str& s, const char* pattern) {
    const std::size_t n = std::strlen(pattern);
    if (n == 0) return 1;
    if (n > s.size()) return 0;
    const char* const data = s.data();
    const char* const lastStart = data + (s.size() - n);
    for (const char* p = data; p <= lastStart; ++p) {
        p = static_cast<const char*>(
            std::memchr(p, pattern[0], static_cast<std::size_t>(lastStart - p) + 1));
        if (!p) return 0;
        if (std::memcmp(p + 1, pattern + 1, n - 1) == 0)
            return static_cast<std::int32_t>(p - data + 1);
    }
    return 0;
}

// Letter sets are searched for every field of every message: the literal is read in place.
std::int32_t StrFindInText(const char* literal, const Str& pattern) {
    if (pattern.empty()) return 1;
    // One walk of the literal, which ends at its first zero byte: a list of a few codes costs
    // less walked by hand than measured and searched by the library.
    const char* const want = pattern.data();
    const std::size_t n = pattern.size();
    for (const char* p = literal; *p != '\0'; ++p) {
        if (*p != want[0]) continue;
        std::size_t i = 1;
        while (i < n && p[i] != '\0' && p[i] == want[i]) ++i;
        if (i == n) return static_cast<std::int32_t>(p - literal + 1);
        if (p[i] == '\0') return 0;  // the rest of the literal is shorter than the pattern
    }
    return 0;
}

std::int32_t StrFindFrom(std::int32_t start, const Str& s, const Str& pattern) {
    if (start < 1 || start > Len(s)) return 0;
    std::size_t p = s.find(pattern, static_cast<std::size_t>(start - 1));
    return p == Str::npos ? 0 : static_cast<std::int32_t>(p + 1);
}

std::int32_t StrFindFromText(std::int32_t start, const Str& s, const char* pattern) {
    return StrFindFrom(start, s, Str(pattern));
}

// Fixed-length assignment statements

void StrLSetText(Str& target, const char* literal) {
    std::size_t n = target.size();
    Str r(literal);
    r.resize(n, ' ');
    target = std::move(r);
}

void StrRSetText(Str& target, const char* literal) {
    std::size_t n = target.size();
    std::size_t len = std::strlen(literal);
    Str r(n > len ? n - len : 0, ' ');
    r.append(literal, len);
    r.resize(n);
    target = std::move(r);
}

void StrMidAssign(Str& target, std::int32_t start, std::int32_t count, std::string_view s) {
    if (start < 1 || count < 1 || start > Len(target)) return;
    if (count > static_cast<std::int32_t>(s.size())) count = static_cast<std::int32_t>(s.size());
    std::int32_t left = Len(target) - start + 1;
    if (count > left) count = left;
    if (count == 0) return;
    // The length stays: the characters are copied over in place (s may be target itself).
    Str::traits_type::move(target.data() + (start - 1), s.data(), static_cast<std::size_t>(count));
}

void StrMidAssignText(Str& target, std::int32_t start, std::int32_t count, const char* literal) {
    StrMidAssign(target, start, count, Str(literal));
}

void StrMidAssignTextAll(Str& target, std::int32_t start, const char* literal) {
    Str s(literal);
    StrMidAssign(target, start, Len(s), s);
}

void StrMidAssignAll(Str& target, std::int32_t start, const Str& s) {
    Str copy = s;  // s may be the target itself
    StrMidAssign(target, start, Len(copy), copy);
}

// Numbers and characters

// "% d": a blank where a positive number has no sign.
Str StrFromInt(std::int32_t n) {
    char buf[16];
    buf[0] = ' ';
    char* first = n < 0 ? buf : buf + 1;
    const auto r = std::to_chars(first, buf + sizeof buf, n);
    return Str(buf, r.ptr);
}

Str StrFromIntPlain(std::int32_t n) { return std::to_string(n); }

Str StrFromDouble(double x) {
    char buf[20];  // the engine's buffer: 19 characters and the terminator
    std::snprintf(buf, sizeof buf, "% .f", x);
    return buf;
}

Str StrHex(std::int32_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(static_cast<std::uint32_t>(n)));
    return buf;
}

Str StrOct(std::int32_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%o", static_cast<unsigned>(static_cast<std::uint32_t>(n)));
    return buf;
}

std::int32_t StrValInt(const Str& s) {
    // Nine digits at most and nothing else (most amounts and counts): read straight off. An
    // empty text reads 0, as it does below.
    if (s.size() <= 9) {
        std::int32_t v = 0;  // nine digits fit
        std::size_t i = 0;
        for (; i < s.size(); ++i) {
            const unsigned digit = static_cast<unsigned char>(s[i]) - unsigned{'0'};
            if (digit > 9) break;
            v = v * 10 + static_cast<std::int32_t>(digit);
        }
        if (i == s.size()) return v;
    }
    const std::string_view t = std::string_view(s).substr(0, 15);
    std::size_t i = 0;
    int base = 10;
    if (t.size() >= 2 && t[0] == '&' && t[1] == 'H') {
        base = 16;
        i = 2;
    }
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\v' ||
                            t[i] == '\f' || t[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    // At most 15 digits: the magnitude fits comfortably in 64 bits.
    std::int64_t v = 0;
    for (; i < t.size(); ++i) {
        int d = DigitValue(t[i]);
        if (d >= base) break;
        v = v * base + d;
    }
    if (negative) v = -v;
    if (v > kIntMax) return static_cast<std::int32_t>(kIntMax);
    if (v < kIntMin) return static_cast<std::int32_t>(kIntMin);
    return static_cast<std::int32_t>(v);
}

std::int32_t StrValIntPlus(const Str& s, std::int32_t delta) {
    return Saturate(static_cast<std::int64_t>(StrValInt(s)) + delta);
}

std::int32_t StrCharCode(const Str& s, std::int32_t position) {
    if (position < 1 || position > Len(s)) return 0;
    return static_cast<unsigned char>(s[static_cast<std::size_t>(position - 1)]);
}

std::int32_t StrCharCodeAt(const Str& s, std::int32_t position) { return StrCharCode(s, position); }

std::int32_t StrFirstCharCode(const char* literal) { return static_cast<signed char>(literal[0]); }

Str StrRepeatChar(std::int32_t n, const char* literal) {
    if (n < 1) return {};  // a negative count gives empty text
    return Str(static_cast<std::size_t>(n), literal[0]);
}

void StrCopyN(char* buffer, const char* literal, std::int32_t n) {
    if (n <= 0) return;
    std::size_t len = strnlen(literal, static_cast<std::size_t>(n));
    std::memcpy(buffer, literal, len);
}

Str StrCrc16(const Str& s) {
    std::uint16_t crc = 0;
    for (unsigned char c : s) {
        crc = static_cast<std::uint16_t>(crc ^ (c << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    Str r(2, '\0');
    r[0] = static_cast<char>(crc >> 8);
    r[1] = static_cast<char>(crc & 0xFF);
    return r;
}

Str StrSumInt(const Str& a, const Str& b) {
    return PlainNumber(Saturate(static_cast<std::int64_t>(StrValInt(a)) +
                                static_cast<std::int64_t>(StrValInt(b))));
}

void StrSumIntInto(Str& total, std::int32_t addend) {
    // A running total is mostly plain digits without a leading zero, short enough that no sum
    // leaves 32 bits: the addend is carried into its digits where they lie.
    const std::size_t n = total.size();
    if (addend > 0 && addend <= 1000000000 && n >= 1 && n <= 8 && total[0] != '0') {
        char* p = total.data();
        // All eight bytes looked at at once: a text of at most 15 characters lies in the
        // string's own 16 bytes, a longer one in more room than that. A byte's value above 9
        // sets its top bit, as a carry out of one sets more of them.
        std::uint64_t bytes;
        std::memcpy(&bytes, p, sizeof bytes);
        const std::uint64_t used = n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
        bytes = (bytes ^ 0x3030303030303030u) & used;
        const bool plain = (((bytes + 0x7676767676767676u) | bytes) & 0x8080808080808080u) == 0;
        if (plain) {
            auto carry = static_cast<std::uint32_t>(addend);
            for (std::size_t i = n; carry != 0 && i > 0;) {
                --i;
                const std::uint32_t v = static_cast<std::uint32_t>(p[i] - '0') + carry;
                p[i] = static_cast<char>('0' + v % 10);
                carry = v / 10;
            }
            if (carry != 0) {  // the sum has more digits than the total had
                char digits[16];
                const char* end = std::to_chars(digits, digits + sizeof digits, carry).ptr;
                total.insert(0, digits, static_cast<std::size_t>(end - digits));
            }
            return;
        }
    }
    const std::int32_t sum =
        Saturate(static_cast<std::int64_t>(StrValInt(total)) + static_cast<std::int64_t>(addend));
    char digits[32];  // PlainNumber's text, in room the in-line copy may read
    const char* end = std::to_chars(digits, digits + sizeof digits, sum).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    if (n == length)
        StrMoveBytes(total.data(), digits, length);
    else
        total.assign(digits, length);
}

Str StrMulInt(const Str& a, const Str& b) {
    return PlainNumber(Saturate(static_cast<std::int64_t>(StrValInt(a)) *
                                static_cast<std::int64_t>(StrValInt(b))));
}

Str StrDivInt(const Str& a, std::int32_t divisor) {
    if (divisor == 0) return "0";
    return StrLTrim(StrFromInt(Saturate(static_cast<std::int64_t>(StrValInt(a)) / divisor)));
}

Str RtTimeText() {
    const auto now = win32::clock::local_now();
    // Two digits each, as "%02d" gives them for a clock's values (written by hand: every host
    // message stamps its time).
    Str text = "00:00:00";
    const int parts[] = {now.hour, now.minute, now.second};
    for (std::size_t k = 0; k < 3; ++k) {
        text[3 * k] = static_cast<char>('0' + parts[k] / 10 % 10);
        text[3 * k + 1] = static_cast<char>('0' + parts[k] % 10);
    }
    return text;
}

// The count is taken modulo 32, as the 32-bit machine's shift instructions do.
std::int32_t RtShiftRight(std::int32_t value, std::int32_t count) { return value >> (count & 31); }

std::int32_t RtShiftLeft(std::int32_t value, std::int32_t count) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << (count & 31));
}

// Arrays

namespace {
std::size_t ElementCount(const ArrayDescriptor& d) {
    std::size_t n = 1;
    for (std::int32_t i = 0; i < d.dimensions && i < 4; ++i)
        n *= static_cast<std::size_t>(d.upperBound[i] + 1);
    return n;
}
}  // namespace

void NumArrayErase(void* data, const ArrayDescriptor& descriptor) {
    std::memset(data, 0,
                ElementCount(descriptor) * static_cast<std::size_t>(descriptor.elementSize));
}

void StrArrayErase(Str* data, const ArrayDescriptor& descriptor) {
    std::size_t n = ElementCount(descriptor);
    for (std::size_t i = 0; i < n; ++i) data[i].clear();
}

void StrXorLrc(const Str& text, std::int32_t& count, std::int32_t& result) {
    std::int32_t x = 0;
    const std::int32_t n = count < 1 ? 0 : count;
    const std::int32_t have = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < n && i < have; ++i) x ^= static_cast<unsigned char>(text[i]);
    result = x;
}

}  // namespace zov
