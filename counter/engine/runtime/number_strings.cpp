#include "runtime/number_strings.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "runtime/messages.h"
#include "runtime/runtime_hooks.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

// As in StrSumInt: a result outside 32 bits becomes the nearest limit and is flagged.
std::int32_t Saturate(std::int64_t v) {
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    if (v > hi || v < lo) {
        G().RtErrorFlag = kRtErrorOverflow;
        return static_cast<std::int32_t>(v > hi ? hi : lo);
    }
    return static_cast<std::int32_t>(v);
}

constexpr std::int32_t kTotalWidth = 12;

}  // namespace

std::int32_t StrSignOfAmount(const Str& amount) {
    std::int32_t v = StrValInt(hooks::AmountToCents(amount));
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

Str StrDiffInt(const Str& a, const Str& b) {
    std::int64_t d = static_cast<std::int64_t>(StrValInt(a)) - StrValInt(b);
    return std::to_string(Saturate(d));  // what "% .f" gives, its blank trimmed
}

Str StrPercentInt(const Str& a) {
    // The product is taken in 64 bits so that a large amount cannot overflow before the division.
    std::int64_t v = static_cast<std::int64_t>(StrValInt(a)) * G().AmountPercent / 100;
    return StrLTrim(StrFromInt(Saturate(v)));
}

void StrSetCharAt(Str& s, std::int32_t position, std::int32_t code) {
    if (position < 1 || position > StrLen(s)) return;
    auto i = static_cast<std::size_t>(position - 1);
    if (code == 0)
        s.erase(i, 1);
    else
        s[i] = static_cast<char>(code);
}

void TotalsLineUpdate(std::int32_t operation, Str& line, std::int32_t code, Str& amount) {
    if (operation != kTotalsRead && StrSignOfAmount(amount) == 0) return;
    Str key = "~";
    key += static_cast<char>(code);
    key += '~';
    std::int32_t p = StrFind(line, key);
    if (p == 0) {
        if (operation == kTotalsRead) {
            amount.clear();
            return;
        }
        p = StrLen(line) + 1;
        line += key;
        line.append(kTotalWidth, ' ');
    }
    Str t = StrRTrim(StrMid(line, p + 3, kTotalWidth));
    if (operation == kTotalsRead) {
        amount = t;
        return;
    }
    t = operation == kTotalsAdd ? StrSumInt(t, amount) : StrDiffInt(t, amount);
    t.append(kTotalWidth, ' ');
    StrMidAssign(line, p + 3, kTotalWidth, t);
}

void ReportAmountLineInto(Str& result, const Str& amount, std::int32_t messageNumber) {
    const Str a = hooks::AmountDisplay(amount);
    // The message is read where it lies; only a missing one is spelt out.
    std::string_view m;
    Str missing;
    if (!MsgTextView(messageNumber, m)) {
        missing = MsgText(messageNumber);
        m = missing;
    }
    // The shown text is the message's part before a "#" past its first character, then the
    // amount, less its last three characters with a separator pair and no "." in the message.
    const std::size_t hash = m.find('#');
    const std::string_view front =
        hash != std::string_view::npos && hash > 0 ? m.substr(0, hash) : std::string_view();
    std::size_t shown = front.size() + a.size();
    if (StrLen(G().FormatSettings[31]) > 1 && m.find('.') == std::string_view::npos)
        shown = shown > 3 ? shown - 3 : 0;
    // As a C string: the text ends at a NUL.
    const std::size_t inFront = std::min(shown, front.size());
    if (const std::size_t z = front.substr(0, inFront).find('\0'); z != std::string_view::npos)
        shown = z;
    else if (const std::size_t y = std::string_view(a).substr(0, shown - inFront).find('\0');
             y != std::string_view::npos)
        shown = inFront + y;
    // Right-set in the message's length: a longer text keeps its first characters.
    result.assign(m.size(), ' ');
    const std::size_t kept = std::min(shown, m.size());
    char* out = result.data() + (m.size() - kept);
    const std::size_t fromFront = std::min(kept, front.size());
    std::copy_n(front.data(), fromFront, out);
    std::copy_n(a.data(), kept - fromFront, out + fromFront);
}

Str ReportAmountLine(const Str& amount, std::int32_t messageNumber) {
    Str result;
    ReportAmountLineInto(result, amount, messageNumber);
    return result;
}

Str HexToOctalText(const Str& text) {
    Str octal;
    std::int32_t bits = 0, count = 2;
    for (char c : text) {
        std::int32_t v = StrValInt(Str("&H0") + c);
        for (int i = 0; i < 4; ++i) {
            bits = bits * 2 + (v > 7 ? 1 : 0);
            ++count;
            v = (v % 8) * 2;
            if (count == 6) {
                octal += StrRight("00" + StrOct(bits), 2);
                bits = 0;
                count = 0;
            }
        }
    }
    return octal;
}

}  // namespace zov
