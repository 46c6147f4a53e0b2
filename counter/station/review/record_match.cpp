#include "review/record_match.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "common/card_swipe.h"
#include "common/screen_templates.h"
#include "shared/scramble.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"

namespace station {
namespace {

constexpr int kLookUpAnswer = 255;

std::string_view Field(const std::vector<std::string_view>& fields, int n) {
    return n >= 0 && static_cast<std::size_t>(n) < fields.size() ? fields[n] : std::string_view();
}
std::string TrimmedView(std::string_view v) {
    const auto first = v.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(v.substr(first, v.find_last_not_of(" \t") - first + 1));
}

}  // namespace

std::string RecordField(const std::vector<std::string>& fields, int n) {
    return n >= 0 && static_cast<std::size_t>(n) < fields.size() ? fields[n] : std::string();
}

std::string RecordField(const std::vector<std::string_view>& fields, int n) {
    return std::string(Field(fields, n));
}

bool ContainsText(const std::string& text, const std::string& part) {
    return !part.empty() && text.find(part) != std::string::npos;
}

std::string UnscrambleStoredField(const std::string& value, int fieldIndex, long keyNumber) {
    if (value.size() < 2 || value.compare(0, 2, "eE") != 0) return value;
    const std::int32_t key = static_cast<std::int32_t>(keyNumber + fieldIndex);
    std::string plain;
    zov::StrUnscrambleHex(plain, key, value.substr(2));
    return plain;
}

std::string LowerText(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

static const std::string* ColumnKeys(const CPageSet& set, const std::string& fieldCode) {
    const auto label = set.m_mapLabelByFieldCode.find(fieldCode);
    if (label == set.m_mapLabelByFieldCode.end()) return nullptr;
    const auto keys = set.m_mapColumnsByLabel.find(label->second);
    return keys == set.m_mapColumnsByLabel.end() ? nullptr : &keys->second;
}

bool HasColumns(const CPageSet& set, const std::string& fieldCode) {
    return ColumnKeys(set, fieldCode) != nullptr;
}

int FieldIndexIn(const CPageSet& set, const std::string& fieldCode, const std::string& code) {
    const std::string* keys = ColumnKeys(set, fieldCode);
    if (!keys) return -1;
    const std::string key = "_" + code + fieldCode;
    const auto at = keys->find(key);
    if (at == std::string::npos || at + key.size() + 2 > keys->size()) return -1;
    return std::atoi(keys->substr(at + key.size(), 2).c_str());
}

bool PrefixMatches(const std::string& value, const std::string& criterion, bool ignoreCase) {
    const std::string v = ignoreCase ? LowerText(value) : value;
    const std::string c = ignoreCase ? LowerText(criterion) : criterion;
    const auto star = c.find('*');
    if (star == std::string::npos) return v == c;
    return v.size() >= star && v.compare(0, star, c, 0, star) == 0;
}

std::string SwipeName(const std::string& swipe) {
    const std::string t = Trimmed(swipe);
    if (t.empty() || t[0] == ';') return {};
    CCardTrackData card;
    card.m_strTrack1 = "%" + t.substr(0, t.find(';'));
    card.ParseTracks();
    return Trimmed(card.GetName());
}

bool IsHiddenColumnCode(const std::string& fieldCode) {
    return LowerText(fieldCode) == "apv" || fieldCode == "REF" || fieldCode.rfind("RF", 0) == 0;
}

std::string MaskLastFour(const std::string& account) {
    if (account.size() < 4) return account;
    return account.substr(0, account.size() - 4) + "XXXX";
}

bool LookUpStoredTransaction(const std::string& account, const std::string& key,
                             std::string& answer) {
    CZOVgui32App* app = TheApp();
    if (!app) return false;
    EngineRequest r(RequestText({"UI", "23", account, key}), kLookUpAnswer, nullptr);
    if (app->SendEngineRequest(r.block(), false) != 0) return false;
    answer = Trimmed(r.Answer());
    return true;
}

void ResetFieldCodes(const CPageSet& set, MatchCriteria& codes, std::string& clerkLabel,
                     std::string& commentLabel) {
    constexpr unsigned kClerkLabel = 11564, kCommentLabel = 11565, kCommentLabelO = 11583,
                       kAmountLabel = 11575;
    const MatchCriteria defaults;
    codes.clerkCode = defaults.clerkCode, codes.commentCode = defaults.commentCode;
    codes.accountCode = defaults.accountCode, codes.expiryCode = defaults.expiryCode;
    codes.amountCode = defaults.amountCode, codes.nameCode = defaults.nameCode;
    clerkLabel = S(kClerkLabel), commentLabel = S(kCommentLabel);
    const CTransactionDef* editing = nullptr;
    for (const auto& t : set.m_arrTransactions)
        if (!t->m_bDisplay && (t->m_strCode == "CE" || t->m_strCode == "BE")) editing = t.get();
    auto contains = [](const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    };
    if (editing) {
        auto takes = [&](const CFieldDef* f) {
            if (!f) return false;
            const auto it = set.m_mapColumnsByLabel.find(f->m_strLabel);
            return it != set.m_mapColumnsByLabel.end() && contains(it->second, f->m_strCode);
        };
        auto nth = [&](std::size_t n) -> const CFieldDef* {
            std::size_t seen = 0;
            for (const auto& f : editing->m_arrFields)
                if (f && seen++ == n) return f.get();
            return nullptr;
        };
        if (!contains(editing->m_strLayoutKey, codes.clerkCode) && takes(nth(0)))
            codes.clerkCode = nth(0)->m_strCode, clerkLabel = nth(0)->m_strLabel;
        if (!contains(editing->m_strLayoutKey, codes.commentCode) && takes(nth(1))) {
            const CFieldDef* f = nth(1);
            if (f->m_strCode == "CMk" || f->m_strCode == "CMN") {
                codes.commentCode = "003", codes.nameCode = f->m_strCode;
            } else {
                codes.commentCode = f->m_strCode, commentLabel = f->m_strLabel;
                if (codes.commentCode == "CMO") commentLabel = S(kCommentLabelO);
            }
        }
        const auto amount = set.m_mapColumnsByLabel.find(S(kAmountLabel));
        if (!contains(editing->m_strLayoutKey, codes.amountCode) &&
            amount != set.m_mapColumnsByLabel.end() && contains(amount->second, "AMt"))
            codes.amountCode = "AMt";
    }
    clerkLabel += " :", commentLabel += " :";
}

bool MatchRecordFields(const CPageSet& set, const MatchCriteria& c, const std::string& code,
                       const std::vector<std::string_view>& fields, long keyNumber,
                       std::string& account) {
    auto value = [&](int n) {
        if (n < 0 || n == 99) return std::string();
        return UnscrambleStoredField(TrimmedView(Field(fields, n + 1)), n, keyNumber);
    };
    const MatchCriteria::CodePlan* plan = nullptr;
    for (const auto& p : c.plans)
        if (p.code == code) plan = &p;
    if (!plan) {
        auto at = [&](const std::string& fieldCode) {
            return HasColumns(set, fieldCode) ? FieldIndexIn(set, fieldCode, code) : -2;
        };
        c.plans.push_back({code, at(c.accountCode), at(c.expiryCode), at(c.clerkCode),
                           at(c.commentCode), at(c.amountCode), at(c.nameCode)});
        plan = &c.plans.back();
    }
    const int accountIndex = plan->account;
    if (accountIndex < 0) return false;
    account = value(accountIndex);
    if (account.size() < 6) return false;
    if (!c.account.empty() && !PrefixMatches(account, c.account, false)) return false;
    switch (account[0]) {
        case '4':
            if (!c.card4) return false;
            break;
        case '5':
            if (!c.card5) return false;
            break;
        case '6':
            if (!c.card6) return false;
            break;
        case '3':
            if (!c.card37 && !c.card38) return false;
            if (account[1] == '7' && !c.card37) return false;
            if (account[1] == '8' && !c.card38) return false;
            break;
        default:
            if (!c.cardOther) return false;
    }
    const bool nameBySwipe = !c.name.empty() && c.nameCode == "005";
    if (!c.expiry.empty() || nameBySwipe) {
        const std::string expiry = value(plan->expiry);
        if (expiry.empty()) return false;
        if (!c.expiry.empty()) {
            if (c.expiry.size() < 4) return false;
            const std::string yymm = c.expiry.substr(c.expiry.size() - 2) + c.expiry.substr(0, 2);
            if (expiry.compare(0, 4, yymm) != 0) return false;
        }
        if (nameBySwipe) {
            const std::string holder = expiry.size() > 4 ? SwipeName(expiry.substr(4)) : "";
            if (holder.empty() || !PrefixMatches(holder, c.name, true)) return false;
        }
    }
    // A criterion on a field the transaction type does not have lets it through.
    auto optional = [&](const std::string& criterion, int n, bool cutTilde, bool ignoreCase) {
        if (criterion.empty()) return true;
        if (n == -2) return false;
        if (n < 0) return true;
        std::string v = value(n);
        if (cutTilde) v = v.substr(0, v.find('~'));
        return !v.empty() && PrefixMatches(v, criterion, ignoreCase);
    };
    if (!optional(c.clerk, plan->clerk, true, true)) return false;
    if (c.commentCode != "003" && !optional(c.comment, plan->comment, false, true)) return false;
    if (!optional(c.amount, plan->amount, false, false)) return false;
    if (c.nameCode != "005" && !optional(c.name, plan->name, false, true)) return false;
    return true;
}

}  // namespace station
