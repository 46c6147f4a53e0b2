#include "common/records.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdint>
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

// Purchase-card BIN ranges: the first six digits, bounds included (all digits, so their text
// order is their number order).
struct BinRange {
    int low;
    int high;
};
constexpr BinRange kPurchaseBins4[] = {
    {405501, 405554}, {415928, 415928}, {424604, 424605}, {427533, 427533},
    {428800, 428899}, {443085, 443085}, {448400, 448699}, {471500, 471699},
};
constexpr BinRange kPurchaseBins5[] = {{540500, 540999}, {555000, 556999}};

template <std::size_t N>
bool InRanges(int bin, const BinRange (&ranges)[N]) {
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
    m_arrCells.clear();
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
    return std::string(StripQuotesView(text, trim));
}

std::string_view StripQuotesView(std::string_view text, bool trim) {
    if (!text.empty() && text.front() == '"') text.remove_prefix(1);
    if (!text.empty() && text.back() == '"') text.remove_suffix(1);
    if (trim) {
        auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        while (!text.empty() && blank(text.front())) text.remove_prefix(1);
        while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    }
    return text;
}

std::string GetQuotedField(std::string_view line, int n) {
    std::size_t begin, end;
    if (!FieldBounds(line, n, begin, end)) return {};
    return std::string(line.substr(begin, end - begin));
}

void SplitQuotedFields(std::string_view line, std::vector<std::string_view>& fields,
                       std::size_t maxFields) {
    fields.clear();
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const char* field = !line.empty() && line[0] == '"' ? begin + 1 : begin;
    if (maxFields <= 1) {
        const std::size_t sep = line.find(kFieldSeparator, static_cast<std::size_t>(field - begin));
        if (sep != std::string_view::npos) {
            fields.emplace_back(field, static_cast<std::size_t>(begin + sep - field));
            return;
        }
    }
    // Eight bytes at a time up to the next '"'; a separator is '"' followed by ',' and '"'.
    static_assert(std::endian::native == std::endian::little);
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL,
                            kQuotes = 0x2222222222222222ULL;
    for (const char* p = field; maxFields > 1;) {
        bool found = false;
        for (std::uint64_t w; end - p >= 8; p += 8) {
            std::memcpy(&w, p, 8);
            const std::uint64_t x = w ^ kQuotes;
            // The lowest marked byte is the first '"' (bytes load little-endian).
            if (const std::uint64_t marks = (x - kOnes) & ~x & kHighs) {
                p += __builtin_ctzll(marks) / 8;
                found = true;
                break;
            }
        }
        if (!found)
            while (p < end && *p != '"') ++p;
        if (end - p < 3) break;
        if (p[1] == ',' && p[2] == '"') {
            fields.emplace_back(field, static_cast<std::size_t>(p - field));
            field = p += 3;
            if (fields.size() + 1 >= maxFields) {
                // The last wanted field ends at the next separator.
                const std::size_t next =
                    std::string_view(p, static_cast<std::size_t>(end - p)).find(kFieldSeparator);
                if (next != std::string_view::npos) {
                    fields.emplace_back(field, next);
                    return;
                }
                break;
            }
        } else {
            ++p;
        }
    }
    const char* last = end;
    if (last > field && last[-1] == '"') --last;
    fields.emplace_back(field, static_cast<std::size_t>(last > field ? last - field : 0));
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

std::string_view CardTypeCode(std::string_view account, unsigned& nameId) {
    nameId = 0;
    if (account.size() <= 5 || !CheckLuhn(account)) return {};
    int bin = 0;  // the Luhn check let only digits through
    for (char c : account.substr(0, 6)) bin = bin * 10 + (c - '0');
    switch (account[0]) {
        case '3':
            if (account[1] == '7') return nameId = kNameAmex, "Aa";
            if (account[1] == '8') nameId = kNameDiners;
            return {};
        case '4':
            if (InRanges(bin, kPurchaseBins4)) return nameId = kNameVisaPurchase, "v";
            return nameId = kNameVisa, "V";
        case '5':
            if (InRanges(bin, kPurchaseBins5)) return nameId = kNameMasterPurchase, "m";
            return nameId = kNameMaster, "M";
        case '6':
            return nameId = kNameDiscover, "Dd";
        default:
            return {};
    }
}

std::string GetCardType(const std::string& account, std::string& name) {
    unsigned nameId = 0;
    const std::string code(CardTypeCode(account, nameId));
    name = nameId ? S(nameId) : std::string();
    return code;
}

bool ReadRecordLine(std::istream& in, std::string& line, std::size_t* consumed) {
    if (!std::getline(in, line)) return false;
    if (consumed) *consumed = line.size() + (in.eof() ? 0 : 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool RecordFile::Open(const std::string& path) {
    Close();
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        return false;
    }
    constexpr std::size_t kBufferBytes = 64 * 1024;
    buffer_.resize(kBufferBytes);
    begin_ = end_ = 0;
    eof_ = false;
    return true;
}

void RecordFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool RecordFile::Fill() {
    if (eof_ || fd_ < 0) return false;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    ssize_t n;
    do {
        n = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        eof_ = true;
        return false;
    }
    end_ += static_cast<std::size_t>(n);
    return true;
}

bool RecordFile::ReadLine(std::string& line, std::size_t* consumed) {
    std::size_t scanned = 0;
    for (;;) {
        const char* from = buffer_.data() + begin_ + scanned;
        const void* nl = std::memchr(from, '\n', end_ - begin_ - scanned);
        if (nl) {
            const std::size_t length =
                static_cast<std::size_t>(static_cast<const char*>(nl) - (buffer_.data() + begin_));
            line.assign(buffer_.data() + begin_, length);
            begin_ += length + 1;
            if (consumed) *consumed = length + 1;
            break;
        }
        scanned = end_ - begin_;
        if (!Fill()) {
            if (begin_ == end_) return false;
            // The last line has no line end.
            line.assign(buffer_.data() + begin_, end_ - begin_);
            if (consumed) *consumed = end_ - begin_;
            begin_ = end_;
            break;
        }
    }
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
