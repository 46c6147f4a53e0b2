#include "common/records.h"

#include <cctype>
#include <cstring>

#include "common/account_checks.h"
#include "shell/station_strings.h"
#include "win32/clock.h"

namespace station {
namespace {

std::function<void(int)>& Waiter() {
    static std::function<void(int)> waiter;
    return waiter;
}

// Purchase-card BIN ranges: the first six digits, compared as text, bounds included.
struct BinRange {
    const char* low;
    const char* high;
};
constexpr BinRange kPurchaseBins4[] = {
    {"405501", "405554"}, {"415928", "415928"}, {"424604", "424605"}, {"427533", "427533"},
    {"428800", "428899"}, {"443085", "443085"}, {"448400", "448699"}, {"471500", "471699"},
};
constexpr BinRange kPurchaseBins5[] = {{"540500", "540999"}, {"555000", "556999"}};

template <std::size_t N>
bool InRanges(const std::string& bin, const BinRange (&ranges)[N]) {
    for (const BinRange& r : ranges)
        if (bin >= r.low && bin <= r.high) return true;
    return false;
}

constexpr unsigned kNameVisaPurchase = 11942, kNameMasterPurchase = 11943, kNameMaster = 11950,
                   kNameVisa = 11951, kNameAmex = 11952, kNameDiners = 11953, kNameDiscover = 11954;

// Positions of field n's first character and of the character after it; false when the line
// has fewer fields.
bool FieldBounds(std::string_view line, int n, std::size_t& begin, std::size_t& end) {
    if (n < 0) return false;
    std::size_t pos = !line.empty() && line[0] == '"' ? 1 : 0;
    for (int i = 0; i < n; ++i) {
        const std::size_t sep = line.find(kFieldSeparator, pos);
        if (sep == std::string_view::npos) return false;
        pos = sep + kFieldSeparator.size();
    }
    std::size_t sep = line.find(kFieldSeparator, pos);
    if (sep == std::string_view::npos) {
        sep = line.size();
        if (sep > pos && line[sep - 1] == '"') --sep;
    }
    begin = pos, end = sep;
    return true;
}

}  // namespace

void CTransRecord::Clear() {
    m_nKind = -1;
    for (auto& f : m_strField) f.clear();
    m_nValue1 = m_nValue2 = 0;
}

void CListRowData::Clear() {
    for (auto& s : m_str) s.clear();
    m_mapCells.clear();
    m_strExtra.clear();
}

void CListTransaction::Clear() {
    m_strText.clear(), m_strColumn0.clear(), m_strColumn1.clear(), m_strColumn2.clear();
    m_strOther.clear();
    for (auto& s : m_strMore) s.clear();
    m_nValue = 0;
    m_pTransaction = nullptr;
    m_mapCells.clear();
    m_arrLines.clear();
}

std::string StripQuotes(std::string_view text, bool trim) {
    if (!text.empty() && text.front() == '"') text.remove_prefix(1);
    if (!text.empty() && text.back() == '"') text.remove_suffix(1);
    if (trim) {
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
            text.remove_prefix(1);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
            text.remove_suffix(1);
    }
    return std::string(text);
}

std::string GetQuotedField(std::string_view line, int n) {
    std::size_t begin, end;
    if (!FieldBounds(line, n, begin, end)) return {};
    return std::string(line.substr(begin, end - begin));
}

std::string ReplaceQuotedField(std::string_view line, int n, std::string_view value) {
    std::size_t begin, end;
    if (!FieldBounds(line, n, begin, end)) return {};
    std::string out(line.substr(0, begin));
    out += value;
    out += line.substr(end);
    return out;
}

void SplitApprovalText(std::string_view answer, std::string& approval, std::string& reference) {
    approval.clear();
    reference.clear();
    if (answer.size() > 1) approval = std::string(answer.substr(1, 6));
    if (answer.size() <= 7) return;
    const bool letter = std::isalpha(static_cast<unsigned char>(answer[7])) != 0;
    const bool avsResult = answer.substr(7).find_first_of("AENRUWXYZ") != std::string_view::npos;
    reference = std::string(answer.substr(letter && avsResult ? 8 : 7));
}

std::string GetCardType(const std::string& account, std::string& name) {
    name.clear();
    if (account.size() <= 5 || !CheckLuhn(account)) return {};
    const std::string bin = account.substr(0, 6);
    unsigned nameId = 0;
    std::string code;
    switch (account[0]) {
        case '3':
            if (account[1] == '7') nameId = kNameAmex, code = "Aa";
            if (account[1] == '8') nameId = kNameDiners;
            break;
        case '4':
            if (InRanges(bin, kPurchaseBins4))
                nameId = kNameVisaPurchase, code = "v";
            else
                nameId = kNameVisa, code = "V";
            break;
        case '5':
            if (InRanges(bin, kPurchaseBins5))
                nameId = kNameMasterPurchase, code = "m";
            else
                nameId = kNameMaster, code = "M";
            break;
        case '6': nameId = kNameDiscover, code = "Dd"; break;
        default: break;
    }
    if (nameId) name = S(nameId);
    return code;
}

bool ReadRecordLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

void SetMessageWaiter(std::function<void(int)> waiter) { Waiter() = std::move(waiter); }

void PumpMessagesFor(int milliseconds) {
    if (milliseconds <= 0) return;
    const std::int64_t deadline = win32::clock::elapsed_ms() + milliseconds;
    for (std::int64_t now = win32::clock::elapsed_ms(); now < deadline;
         now = win32::clock::elapsed_ms()) {
        const int left = static_cast<int>(deadline - now);
        if (Waiter())
            Waiter()(left);
        else
            win32::clock::sleep_ms(left);
    }
}

}  // namespace station
