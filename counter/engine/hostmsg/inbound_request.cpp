#include "hostmsg/inbound_request.h"

#include <array>

#include "config/account_check.h"
#include "hostmsg/prompts_options.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

// Takes the text before the next separator off work; false when no separator is left (work
// becomes empty and item takes what was left).
bool NextItem(Str& work, const Str& separator, Str& item) {
    const std::int32_t at = StrFind(work, separator);
    if (at == 0) {
        item = work;
        work.clear();
        return false;
    }
    item = StrLeft(work, at - 1);
    work = StrMidFrom(work, at + StrLen(separator));
    return true;
}

Str* Field(std::int32_t index) {
    if (index < 0 || index >= 27) return nullptr;
    return &G().FieldValueArray[static_cast<std::size_t>(index)];
}

}  // namespace

InboundParse ParseInboundRequest(const Str& answerLinesDefault) {
    auto& g = G();
    InboundParse r;
    const Str fs = g.FieldSeparatorText;
    const Str text = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    r.statusPair = g.ExtensionValue3Length > 4 ? StrMid(text, g.ExtensionValue3Length - 4, 2) : Str();
    const std::int32_t p = StrFind(text, "@");
    if (p < 29) {
        r.error = 3;
        return r;
    }
    r.entryType = StrMid(text, p + 1, 1);
    g.ExtensionValue3 = StrMidFrom(text, p + 2);

    // Items absent from a short text are empty.
    std::array<Str, 14> items;
    Str work = g.ExtensionValue3 + fs;
    const std::int32_t first = (r.entryType == "T" || r.entryType == "C") ? 1 : 0;
    for (std::int32_t k = first; k <= 13; ++k) {
        if (work.empty()) break;
        NextItem(work, fs, items[static_cast<std::size_t>(k)]);
    }

    Str field0 = items[5];
    if (StrRight(field0, 1) == "~") {
        const std::int32_t tilde = StrFind(field0, "~");
        field0 = StrLeft(field0, tilde - 1);
    }
    for (auto& f : g.FieldValueArray) f.clear();
    g.WorkString = items[4];
    g.FieldValueArray[0] = field0;
    g.FieldValueArray[1] = items[6];
    SelectRequestType(0);
    r.answerLinesName = answerLinesDefault;

    const Str code = g.WorkString;
    if (!code.empty() && StrFind("RC", code) > 0) {
        const std::int32_t n = StrLen(field0);
        if (n >= 5 && n <= 7)
            r.answerLinesName = field0;
        else
            g.FieldValueArray[0].clear();
        const std::size_t from[] = {7, 8, 9, 10, 11, 12, 2, 3};
        for (std::size_t i = 0; i < 8; ++i) g.FieldValueArray[2 + i] = items[from[i]];
        SelectRequestType(0);
        return r;
    }

    Str rest = g.ExtensionValue3;
    const std::int32_t a = StrFind(rest, fs);
    Str* account = Field(g.AccountFieldIndex);
    Str* expiry = Field(g.ExpiryFieldIndex);
    if (account && a < 13) {
        r.error = 4;
        return r;
    }
    Str accountText;
    NextItem(rest, fs, accountText);
    r.accountText = accountText;
    Str expiryText;
    if (account && expiry) {
        Str type = r.entryType;
        if (StrFind(accountText, "?") > 0) type = "H";
        if (type == "L") {
            Str track2;
            if (!NextItem(rest, fs, track2)) {
                r.error = 1;
                return r;
            }
            accountText = accountText + "?;" + track2;
            type = "H";
        }
        if (StrFind("TDAC", type) > 0 && !type.empty()) {
            const std::int32_t e = StrFind(accountText, "=");
            if (e == 0) {
                r.error = 2;
                return r;
            }
            expiryText = StrMid(accountText, e + 1, 4) + accountText + "?";
            accountText = StrLeft(accountText, e - 1);
        } else if (type == "H") {
            const std::int32_t f = StrFind(accountText, "^");
            if (f == 0) {
                r.error = 5;
                return r;
            }
            const std::int32_t second = StrFind(StrMidFrom(accountText, f + 1), "^");
            if (second == 0) {
                r.error = 6;
                return r;
            }
            expiryText = StrMid(accountText, f + second + 1, 4) + accountText + "?";
            accountText = StrMid(accountText, 2, f - 2);
        } else {
            expiryText = StrLeft(rest, 4);
            rest = StrMidFrom(rest, 6);
        }
        *account = accountText;
        *expiry = expiryText;
    }

    Str amount = items[3];
    if (g.InboundResponseMode == 0) {
        Str skipped;
        if (!NextItem(rest, fs, skipped)) {
            r.error = 7;
            return r;
        }
        NextItem(rest, fs, amount);
        if (Field(g.AmountFieldIndex)) {
            const std::int32_t n = StrLen(amount);
            if (n < 3) {
                r.error = 8;
                return r;
            }
            amount = StrLeft(amount, n - 2) + g.ExtensionSep + StrRight(amount, 2);
        }
    }
    if (Str* approval = Field(g.ResponseFieldIndex)) *approval = items[8];

    if (code == "C5") {
        const Str& more = items[13];
        if (StrLen(more) <= 30) {
            g.ExtensionValue3.clear();
            g.ExtensionValue3Length = 0;
            g.ExtensionValue1.clear();
            g.HostApproved = 0;
        } else if (const std::int32_t t = StrFind(more, "~"); t > 0) {
            g.ExtensionValue1 = StrMid(more, 1, 10);
            g.ExtensionValue2 = StrMid(more, 11, 8);
            g.ExtensionValue6 = StrMid(more, 19, 6);
            g.ExtensionValue4 = t > 25 ? StrMid(more, 25, t - 25) : Str();
            Str kept = StrMidFrom(more, t);
            for (auto& c : kept)
                if (c == '~' && !fs.empty()) c = fs[0];
            g.HostApproved = -1;
            g.ExtensionValue3 = kept;
            g.ExtensionValue3Length = StrLen(kept);
        } else {
            g.ExtensionValue3 = more;
            g.ExtensionValue3Length = StrLen(more);
        }
    }

    if (Str* amountField = Field(g.AmountFieldIndex)) *amountField = amount;
    if (account) {
        Str checked = *account;
        AccountNumberCheck(checked);
        g.CardHasHost = g.CardTypeName.empty() ? 0 : -1;
    }
    const Str& avs = items[2];
    if (Str* first = Field(g.RoleFieldIndexB); first && !avs.empty()) {
        std::int32_t s = StrFind(avs, " ");
        if (s == 0) s = StrLen(avs) + 1;
        if (s > 10) s = 10;
        *first = StrLeft(avs, s - 1);
        if (Str* second = Field(g.RoleFieldIndexA); second && StrLen(avs) > s)
            *second = StrMidFrom(avs, s + 1);
    }
    SelectRequestType(0);
    return r;
}

}  // namespace zov
