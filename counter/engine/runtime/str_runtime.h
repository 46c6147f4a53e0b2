#pragma once
// The string half of the engine runtime. Positions count from 1, whole numbers are signed 32-bit,
// and the comparison and search routines give 1 for true. Strings are byte strings; a zero byte
// may occur inside. Literal arguments are zero-terminated texts. A target is changed in place.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "runtime/engine_globals.h"

namespace zov {

// The RtErrorFlag value that StrSumInt, StrMulInt, StrDivInt and StrValIntPlus leave when the true result lies
// outside 32 bits; the result is then the nearest limit.
inline constexpr std::int32_t kRtErrorOverflow = 6;

// Extraction and case
Str StrLeft(const Str& s, std::int32_t n);
Str StrLeftText(const char* literal, std::int32_t n);
Str StrMid(const Str& s, std::int32_t start, std::int32_t count);
Str StrMidText(const char* literal, std::int32_t start, std::int32_t count);
Str StrMidFrom(const Str& s, std::int32_t start);
Str StrRight(const Str& s, std::int32_t n);
// StrLeft, StrMid and StrRight as views into s, for texts that are only read or appended.
inline std::string_view StrLeftView(const Str& s, std::int32_t n) {
    if (n < 1) return {};
    return std::string_view(s).substr(0, static_cast<std::size_t>(n));
}
inline std::string_view StrMidView(const Str& s, std::int32_t start, std::int32_t count) {
    if (start < 1 || count < 1 || static_cast<std::size_t>(start) > s.size()) return {};
    return std::string_view(s).substr(static_cast<std::size_t>(start - 1),
                                      static_cast<std::size_t>(count));
}
inline std::string_view StrRightView(const Str& s, std::int32_t n) {
    if (n < 1) return {};
    const std::size_t k = static_cast<std::size_t>(n);
    return k >= s.size() ? std::string_view(s) : std::string_view(s).substr(s.size() - k);
}
// How many characters StrLTrim takes off the front of s (blanks, line feeds and tabs).
inline std::size_t StrLeadingBlanks(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\t')) ++i;
    return i;
}
// Whether StrLTrim would leave nothing, without making the copy.
inline bool StrIsBlank(std::string_view s) { return StrLeadingBlanks(s) == s.size(); }
Str StrLTrim(const Str& s);
Str StrRTrim(const Str& s);
Str StrLower(const Str& s);
Str StrUpper(const Str& s);
// Both are asked for on every line read and every field looked at: kept inline.
inline void StrStripEol(Str& target) {
    while (!target.empty() && (target.back() == '\r' || target.back() == '\n')) target.pop_back();
}
inline std::int32_t StrLen(const Str& s) { return static_cast<std::int32_t>(s.size()); }
// memmove out of line: a caller's fixed room that a longer move could not fit in would have the
// compiler warn of the branch its short texts never take.
void StrMoveLongBytes(char* out, const char* in, std::size_t n);
// Moves n bytes from in to out as memmove does. The few bytes of a field or a listing column go
// inline, with loads that overlap and are all made before any store.
inline void StrMoveBytes(char* out, const char* in, std::size_t n) {
    if (n >= 8 && n <= 16) {
        std::uint64_t head, tail;
        std::memcpy(&head, in, 8);
        std::memcpy(&tail, in + n - 8, 8);
        std::memcpy(out, &head, 8);
        std::memcpy(out + n - 8, &tail, 8);
    } else if (n >= 4 && n < 8) {
        std::uint32_t head, tail;
        std::memcpy(&head, in, 4);
        std::memcpy(&tail, in + n - 4, 4);
        std::memcpy(out, &head, 4);
        std::memcpy(out + n - 4, &tail, 4);
    } else if (n > 0 && n < 4) {
        const char a = in[0], b = in[n / 2], c = in[n - 1];
        out[0] = a;
        out[n / 2] = b;
        out[n - 1] = c;
    } else if (n > 16 && n <= 32) {
        unsigned char head[16], tail[16];
        std::memcpy(head, in, 16);
        std::memcpy(tail, in + n - 16, 16);
        std::memcpy(out, head, 16);
        std::memcpy(out + n - 16, tail, 16);
    } else if (n > 32) {
        StrMoveLongBytes(out, in, n);
    }
}
// target = text; a text of target's own length is copied where target lies (a record's fields
// come again at the lengths they had, where the library's assignment costs more).
inline void StrAssign(Str& target, const Str& text) {
    if (target.size() == text.size())
        StrMoveBytes(target.data(), text.data(), text.size());
    else
        target = text;
}

// Joining
Str StrConcatStrText(const Str& s, const char* literal);
Str StrConcatTextStr(const char* literal, const Str& s);
Str StrConcatStrStr(const Str& s1, const Str& s2);
Str StrConcat3(const char* a, const char* b, const char* c);
Str StrConcat4(const char* a, const char* b, const char* c, const char* d);
Str StrConcat5(const char* a, const char* b, const char* c, const char* d, const char* e);
Str StrConcat6(const char* a, const char* b, const char* c, const char* d, const char* e,
               const char* f);
Str StrConcat7(const char* a, const char* b, const char* c, const char* d, const char* e,
               const char* f, const char* g);
Str StrConcat9(const char* a, const char* b, const char* c, const char* d, const char* e,
               const char* f, const char* g, const char* h, const char* i);
// The pieces (texts, views and single characters) appended to target in order; target grows
// once. No piece may view target itself.
namespace detail {
inline std::size_t PieceSize(std::string_view piece) { return piece.size(); }
inline std::size_t PieceSize(char) { return 1; }
inline std::size_t PutPiece(char* out, std::size_t at, std::string_view piece) {
    if (!piece.empty()) std::memcpy(out + at, piece.data(), piece.size());
    return at + piece.size();
}
inline std::size_t PutPiece(char* out, std::size_t at, char piece) {
    out[at] = piece;
    return at + 1;
}
}  // namespace detail
template <typename... Pieces>
void StrAppendAll(Str& target, const Pieces&... pieces) {
    std::size_t at = target.size();
    target.resize(at + (detail::PieceSize(pieces) + ...));
    char* const out = target.data();
    ((at = detail::PutPiece(out, at, pieces)), ...);
}
void StrAssignConcatTextStr(Str& target, const char* literal, const Str& s);
void StrAssignConcatStrStr(Str& target, const Str& s1, const Str& s2);
// StrAssignConcat3 ... StrAssignConcat13 and StrAssignConcat15: target = the literals joined.
void StrAssignConcatN(Str& target, std::initializer_list<const char*> literals);
#define ZOV_STR_ASSIGN_CONCAT(N)                                 \
    template <typename... T>                                     \
    void StrAssignConcat##N(Str& target, const T*... literals) { \
        static_assert(sizeof...(T) == N);                        \
        StrAssignConcatN(target, {literals...});                 \
    }
ZOV_STR_ASSIGN_CONCAT(3)
ZOV_STR_ASSIGN_CONCAT(4)
ZOV_STR_ASSIGN_CONCAT(5)
ZOV_STR_ASSIGN_CONCAT(6)
ZOV_STR_ASSIGN_CONCAT(7)
ZOV_STR_ASSIGN_CONCAT(8)
ZOV_STR_ASSIGN_CONCAT(9)
ZOV_STR_ASSIGN_CONCAT(10)
ZOV_STR_ASSIGN_CONCAT(11)
ZOV_STR_ASSIGN_CONCAT(12)
ZOV_STR_ASSIGN_CONCAT(13)
ZOV_STR_ASSIGN_CONCAT(15)
#undef ZOV_STR_ASSIGN_CONCAT

// Comparisons: unsigned bytes over the shorter length, then the shorter sorts first.
std::int32_t StrEqual(const Str& a, const Str& b);
std::int32_t StrEqualText(const Str& a, const char* b);
std::int32_t StrNotEqual(const Str& a, const Str& b);
std::int32_t StrNotEqualText(const Str& a, const char* b);
std::int32_t StrGreater(const Str& a, const Str& b);
std::int32_t StrGreaterText(const Str& a, const char* b);
std::int32_t StrLess(const Str& a, const Str& b);
std::int32_t StrLessText(const Str& a, const char* b);
std::int32_t StrGreaterEq(const Str& a, const Str& b);
std::int32_t StrGreaterEqText(const Str& a, const char* b);
std::int32_t StrLessEq(const Str& a, const Str& b);
std::int32_t StrLessEqText(const Str& a, const char* b);

// Searching: 1-based position of the first occurrence, 0 when absent.
std::int32_t StrFind(const Str& s, const Str& pattern);
std::int32_t StrFindText(const Str& s, const char* pattern);
std::int32_t StrFindInText(const char* literal, const Str& pattern);
std::int32_t StrFindFrom(std::int32_t start, const Str& s, const Str& pattern);
std::int32_t StrFindFromText(std::int32_t start, const Str& s, const char* pattern);

// Fixed-length assignment statements
void StrLSetText(Str& target, const char* literal);
void StrRSetText(Str& target, const char* literal);
void StrMidAssign(Str& target, std::int32_t start, std::int32_t count, std::string_view s);
void StrMidAssignText(Str& target, std::int32_t start, std::int32_t count, const char* literal);
void StrMidAssignTextAll(Str& target, std::int32_t start, const char* literal);
void StrMidAssignAll(Str& target, std::int32_t start, const Str& s);

// Numbers and characters
Str StrFromInt(std::int32_t n);       // "% d"
Str StrFromIntPlain(std::int32_t n);  // "%d"
Str StrFromDouble(double x);          // "% .f", at most 19 characters
Str StrHex(std::int32_t n);
Str StrOct(std::int32_t n);
std::int32_t StrValInt(const Str& s);
// StrValInt(s) + delta without overflow: beyond 32 bits the nearest limit, flagged.
std::int32_t StrValIntPlus(const Str& s, std::int32_t delta);
std::int32_t StrCharCode(const Str& s, std::int32_t position);
std::int32_t StrCharCodeAt(const Str& s, std::int32_t position);
std::int32_t StrFirstCharCode(const char* literal);
Str StrRepeatChar(std::int32_t n, const char* literal);
void StrCopyN(char* buffer, const char* literal, std::int32_t n);
Str StrCrc16(const Str& s);
Str StrSumInt(const Str& a, const Str& b);
// total = StrSumInt(total, the text of addend), written in total's own room: a running total
// takes each amount without the amount's text being made.
void StrSumIntInto(Str& total, std::int32_t addend);
Str StrMulInt(const Str& a, const Str& b);
Str StrDivInt(const Str& a, std::int32_t divisor);
Str RtTimeText();
std::int32_t RtShiftRight(std::int32_t value, std::int32_t count);
std::int32_t RtShiftLeft(std::int32_t value, std::int32_t count);

// The block check (LRC): result = XOR of the codes of the first count characters; positions
// beyond the end count as 0, a count below 1 gives 0.
void StrXorLrc(const Str& text, std::int32_t& count, std::int32_t& result);

// Arrays: every program array has a descriptor beside its data.
struct ArrayDescriptor {
    std::int32_t dimensions = 1;     // 1 to 4
    std::int32_t elementSize = 255;  // 4 for whole numbers, 255 for strings
    std::int32_t lowerBound[4] = {0, 0, 0, 0};
    std::int32_t upperBound[4] = {0, 0, 0, 0};
};
void NumArrayErase(void* data, const ArrayDescriptor& descriptor);
void StrArrayErase(Str* data, const ArrayDescriptor& descriptor);

}  // namespace zov
