#include "installments/installment_file.h"

#include <algorithm>

#include "common/records.h"
#include "dialogs/merchants.h"

namespace station {
namespace {

constexpr std::string_view kSeparator = "\",\"";

// Column k of a row holds field FieldOfColumn(k).
int FieldOfColumn(int k) { return k == 5 ? 6 : k == 6 ? 5 : k; }

// Days from 1970-01-01 of a civil date (any month and day, carried over).
long long DaysFromCivil(long long y, long long m, long long d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::string_view Left(std::string_view text, std::size_t n) { return text.substr(0, n); }
std::string_view Right(std::string_view text, std::size_t n) {
    return text.size() <= n ? text : text.substr(text.size() - n);
}
std::string_view Mid(std::string_view text, std::size_t at, std::size_t n) {
    return at >= text.size() ? std::string_view() : text.substr(at, n);
}

// The "Q" and "H" rule: months per period 3 or 6.
bool DueByMonths(long months, long yt, long y0, long mt, long m0, long dt, long d0, long p) {
    if (yt < y0 || (yt == y0 && mt - m0 < months)) return false;
    const long a = 12 * (yt - y0) + mt - m0;
    if (a < months) return false;
    const long g = a / months - p;
    if (g >= 2) return true;
    if (g == 1) return a % months != 0 || dt >= d0;
    return false;
}

}  // namespace

long LeadingNumber(std::string_view text) {
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        if (value < 100000000L) value = value * 10 + (c - '0');
    }
    return value;
}

std::string GetInstallmentField(std::string_view record, int n) {
    if (n < 0) return {};
    std::size_t at = 0;
    if (n == 0) {
        if (record.empty() || record[0] != '"') return {};
        const std::size_t end = record.find('"', 1);
        return std::string(record.substr(1, end == std::string_view::npos ? end : end - 1));
    }
    for (int i = 0; i < n; ++i) {
        const std::size_t sep = record.find(kSeparator, at);
        if (sep == std::string_view::npos) return {};
        at = sep + kSeparator.size();
    }
    if (at >= record.size()) return {};
    std::size_t end = record.find(kSeparator, at);
    if (end == std::string_view::npos) {
        end = record.find('"', at);
        if (end == std::string_view::npos) end = record.size();
    }
    return std::string(record.substr(at, end - at));
}

std::string InstallmentRecord(const std::vector<std::string>& fields) {
    std::string line = "\"";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += kSeparator;
        for (char c : fields[i]) line += (c == '"' || c == '\r' || c == '\n') ? '~' : c;
    }
    return line + "\"";
}

std::string ReplaceInstallmentField(std::string_view record, int n, const std::string& value,
                                    int last) {
    std::vector<std::string> fields;
    for (int i = 0; i <= last; ++i) {
        if (i == n) {
            fields.push_back(value);
            continue;
        }
        std::string old = GetQuotedField(record, i);
        if (!old.empty() && old.front() == '"') old.erase(0, 1);
        fields.push_back(std::move(old));
    }
    return InstallmentRecord(fields);
}

void CInstallmentList::InsertRecord(int index, std::string_view record) {
    Row row;
    for (int k = 0; k < kInstallmentFields; ++k)
        row[static_cast<std::size_t>(k)] = GetInstallmentField(record, FieldOfColumn(k));
    if (index < 0 || index > Count()) index = Count();
    rows.insert(rows.begin() + index, std::move(row));
}

void CInstallmentList::DeleteRow(int index) {
    if (index < 0 || index >= Count()) return;
    rows.erase(rows.begin() + index);
    if (focused >= Count()) focused = Count() - 1;
}

std::string CInstallmentList::RecordOf(int index) const {
    if (index < 0 || index >= Count()) return {};
    const Row& row = rows[static_cast<std::size_t>(index)];
    std::vector<std::string> fields(kInstallmentFields);
    for (int k = 0; k < kInstallmentFields; ++k)
        fields[static_cast<std::size_t>(FieldOfColumn(k))] = row[static_cast<std::size_t>(k)];
    return InstallmentRecord(fields);
}

std::string CInstallmentList::RecordInColumnOrder(int index) const {
    if (index < 0 || index >= Count()) return {};
    const Row& row = rows[static_cast<std::size_t>(index)];
    return InstallmentRecord(std::vector<std::string>(row.begin(), row.end()));
}

bool CInstallmentList::MoveFocus(int delta) {
    if (focused < 0 || focused + delta < 0 || focused + delta >= Count()) return false;
    focused += delta;
    return true;
}

bool InstallmentFileName(const std::string& programDir, bool trainingMode, bool multiMerchant,
                         const std::string& merchantId, std::string& path) {
    std::string dir = programDir;
    while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    if (multiMerchant) {
        // The refused name is still told in the message that nothing was read or written.
        path = dir + (trainingMode ? "/ZQTR" : "/VAND") + merchantId + ".INS";
        return IsMerchantCode(merchantId);
    }
    path = dir + (trainingMode ? "/ZQTRAING.INS" : "/VANDRELL.INS");
    return true;
}

void ReadInstallmentRows(std::string_view bytes, CInstallmentList& list) {
    if (bytes.size() < kShortestInstallmentLine) return;
    for (std::size_t offset = 0; offset < bytes.size();) {
        const std::string_view window = bytes.substr(offset, kInstallmentReadWindow);
        if (window.size() < kShortestInstallmentLine) return;
        const std::size_t end = window.find_first_of("\r\n");
        const std::string_view line = window.substr(0, end);
        // The line's own end, CR LF or LF, as files from other machines have either; a line
        // longer than the window is read cut and skipped whole.
        std::size_t next = end != std::string_view::npos
                               ? offset + end
                               : std::min(bytes.find_first_of("\r\n", offset), bytes.size());
        if (next < bytes.size() && bytes[next] == '\r') ++next;
        if (next < bytes.size() && bytes[next] == '\n') ++next;
        if (line.size() < kShortestInstallmentLine) return;
        list.AppendRecord(line);
        if (next == offset) return;
        offset = next;
    }
}

std::string InstallmentFileBytes(const CInstallmentList& list) {
    std::string bytes;
    for (int i = 0; i < list.Count(); ++i) bytes += list.RecordOf(i) + "\r\n";
    return bytes;
}

int PaymentsBehind(std::string_view record, long periods) {
    const long made = LeadingNumber(GetInstallmentField(record, plan::kPaymentsMade));
    return made < periods ? static_cast<int>(periods - made) : 0;
}

bool IsInstallmentDue(std::string_view record, const win32::clock::LocalDateTime& now) {
    const std::string start = GetInstallmentField(record, plan::kStartDate);
    const std::string code = GetInstallmentField(record, plan::kFrequency);
    const long yt = now.year, mt = now.month, dt = now.day;
    const long m0 = LeadingNumber(Left(start, 2)), d0 = LeadingNumber(Mid(start, 3, 2)),
               y0 = LeadingNumber(Right(start, 4));
    const long p = LeadingNumber(GetInstallmentField(record, plan::kPaymentsMade));
    const long l = LeadingNumber(Left(GetInstallmentField(record, plan::kLastPayment), 2));
    const long n = LeadingNumber(code);
    // Whole days from the start date's midnight to now, truncated toward zero; counted on the
    // calendar so that a change to or from summer time moves no day.
    const long long seconds = (DaysFromCivil(yt, mt, dt) - DaysFromCivil(y0, m0, d0)) * 86400LL +
                              now.hour * 3600LL + now.minute * 60LL + now.second;
    const long e = static_cast<long>(seconds / 86400);
    if (code == "W") {
        if (yt < y0) return false;
        const long k = e / 7;
        return k != 0 && p < k;
    }
    if (code == "B") {
        if (yt < y0) return false;
        const long k = e / 14;
        if (k == 0) return false;
        const int g = PaymentsBehind(record, k);
        if (g == 0) return false;
        if (g >= 2) return true;
        const long mn = mt == 12 ? 1 : mt + 1;
        if (d0 >= 1 && d0 <= 14) return l + 1 <= mn || dt >= 15;
        if (d0 >= 15 && d0 <= 30) return l + 1 <= mn;
        return false;
    }
    if (code == "M") {
        if (yt < y0 || (yt == y0 && mt - m0 < 1)) return false;
        const long a = 12 * (yt - y0) + mt - m0;
        if (a == 0) return false;
        const long g = a - p;
        if (g >= 2) return true;
        return g == 1 && dt >= d0;
    }
    if (code == "Q") return DueByMonths(3, yt, y0, mt, m0, dt, d0, p);
    if (code == "H") return DueByMonths(6, yt, y0, mt, m0, dt, d0, p);
    if (code == "Y") {
        if (yt < y0) return false;
        const long g = (yt - y0) - p;
        if (g <= 0) return false;
        if (g >= 2) return true;
        if (mt != m0) return mt > m0;
        return dt >= d0;
    }
    if (yt < y0 || n == 0) return false;
    return p < e / n;
}

}  // namespace station
