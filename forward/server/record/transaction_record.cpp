#include "record/transaction_record.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "win32/clock.h"

namespace fwd {

namespace {

constexpr TextFieldInfo kFields[] = {
#define TESSARO_INFO(name, max, tag, wire, column) {#name, max, tag, wire, column},
    TESSARO_RECORD_TEXT_FIELDS(TESSARO_INFO)
#undef TESSARO_INFO
};
static_assert(std::size(kFields) == kTextFieldCount);

bool AllDigits(std::string_view text) {
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

int TwoDigits(std::string_view text, std::size_t at) {
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

bool ValidDate(std::string_view text) {
    if (text.size() != 6 || !AllDigits(text)) return false;
    const int year = TwoDigits(text, 0), month = TwoDigits(text, 2), day = TwoDigits(text, 4);
    if (month < 1 || month > 12 || day < 1) return false;
    int last = 31;
    if (month == 2)
        last = year % 4 == 0 ? 29 : 28;
    else if (month == 4 || month == 6 || month == 9 || month == 11)
        last = 30;
    return day <= last;
}

bool ValidTime(std::string_view text) {
    if (text.size() != 6 || !AllDigits(text)) return false;
    return TwoDigits(text, 0) <= 23 && TwoDigits(text, 2) <= 59 && TwoDigits(text, 4) <= 59;
}

std::string Padded(std::string_view value, std::size_t width) {
    std::string padded(value);
    if (padded.size() < width) padded.append(width - padded.size(), ' ');
    return padded;
}

}  // namespace

const TextFieldInfo& FieldInfo(TextField field) { return kFields[static_cast<std::size_t>(field)]; }

bool FieldByWireId(int wire_id, TextField& field) {
    if (wire_id < 0) return false;
    for (std::size_t i = 0; i < kTextFieldCount; ++i) {
        if (kFields[i].wire_id == wire_id) {
            field = static_cast<TextField>(i);
            return true;
        }
    }
    return false;
}

CTransactionRecord::CTransactionRecord(RecordContext& context) : context_(context) {
    if (context_.sequence) Put(TextField::SequenceNumber, context_.sequence->Next());
}

void CTransactionRecord::Set(TextField field, std::string_view value) {
    const TextFieldInfo& info = FieldInfo(field);
    if (info.max != 0 && !FitsWidth(value, info.max)) return;
    switch (field) {
        case TextField::TransactionDate:
            if (!ValidDate(value)) return;
            break;
        case TextField::TransactionTime:
            if (!ValidTime(value)) return;
            break;
        case TextField::TransactionID:
        case TextField::ValidationCode:
            Put(field, Padded(value, info.max));
            return;
        case TextField::ItemSelector:
            if (value.empty() || std::string_view("CFLNP").find(value[0]) == std::string_view::npos)
                return;
            break;
        default:
            break;
    }
    Put(field, value);
}

void CTransactionRecord::StampSendTime() { send_ms_ = win32::clock::elapsed_ms(); }
void CTransactionRecord::StampCompletionTime() { completion_ms_ = win32::clock::elapsed_ms(); }

double CTransactionRecord::SecondsSinceSend() const {
    if (send_ms_ < 0) return -1.0;
    return static_cast<double>(win32::clock::elapsed_ms() - send_ms_) / 1000.0;
}

double CTransactionRecord::ExchangeSeconds() const {
    if (send_ms_ < 0 || completion_ms_ < 0) return -1.0;
    return static_cast<double>(completion_ms_ - send_ms_) / 1000.0;
}

void CTransactionRecord::StampNow() {
    const win32::clock::LocalDateTime now = win32::clock::local_now();
    char date[16], time[16];
    std::snprintf(date, sizeof date, "%02d%02d%02d", now.year % 100, now.month, now.day);
    std::snprintf(time, sizeof time, "%02d%02d%02d", now.hour, now.minute, now.second);
    Put(TextField::TransactionDate, date);
    Put(TextField::TransactionTime, time);
}

bool CTransactionRecord::IsAmexAccount() const {
    const std::string& account = GetAccountNumber();
    return account.size() == 15 && (account.starts_with("34") || account.starts_with("37"));
}

void CTransactionRecord::AppendField(int tag, std::string_view value) {
    body_.push_back(static_cast<char>(tag));
    body_.push_back(static_cast<char>(value.size()));
    body_.append(value);
}

int CTransactionRecord::Append(TextField field) {
    const std::string& value = Get(field);
    const int tag = FieldInfo(field).tag;
    if (value.empty() || tag < 0) return 0;
    AppendField(tag, value);
    return 1;
}

int CTransactionRecord::AppendNumber(int tag, std::int32_t value) {
    if (value == 0) return 0;
    AppendField(tag, std::to_string(value));
    return 1;
}

int PresentationCodeStatus(std::string_view code) {
    if (code.size() != 2) return 200;
    const char a = code[0], b = code[1];
    const bool digit = b >= '0' && b <= '9', letter = b >= 'A' && b <= 'Z';
    auto in = [](std::string_view set, char c) { return set.find(c) != std::string_view::npos; };
    auto at = [](std::string_view set, char c) { return static_cast<int>(set.find(c)); };
    if (code == "00") return 0;
    switch (a) {
        case 'A':
            if (b >= '0' && b <= '2') return 30 + (b - '0');
            if (b >= '4' && b <= '9') return 33 + (b - '4');
            if (b >= 'A' && b <= 'C') return 39 + (b - 'A');
            if (b == 'D' || b == 'E') return 42;
            if (b >= 'F' && b <= 'Z') return 43 + (b - 'F');
            return 200;
        case 'B':
            if (digit) return 64 + (b - '0');
            if (letter) return 74 + (b - 'A');
            return 200;
        case 'C':
            return b >= '0' && b <= '3' ? 100 + (b - '0') : 200;
        case 'F':
            if (b >= 'A' && b <= 'E') return 104 + (b - 'A');
            if (b >= 'G' && b <= 'K') return 109 + (b - 'G');
            if (b >= 'M' && b <= 'T') return 114 + (b - 'M');
            if (b == 'U' || b == 'V') return 123 + (b - 'U');
            return b == 'Z' ? 125 : 200;
        case 'H':
            return in("DKMT", b) ? 126 + at("DKMT", b) : 200;
        case 'P':
            return in("DRSTV", b) ? 130 + at("DRSTV", b) : 200;
        case 'T':
            return in("FO", b) ? 135 + at("FO", b) : 200;
        case 'X':
            return in("AB", b) ? 230 + at("AB", b) : 200;
        default:
            return 200;
    }
}

int CTransactionRecord::GetReturnStatus() const {
    if (state_ != kStateCompleted) return state_;
    return PresentationCodeStatus(GetPresentationResponseCode());
}

int CTransactionRecord::ResponseCodeStatus() const {
    const std::string& code = GetPresentationResponseCode();
    static constexpr std::pair<std::string_view, int> kShort[] = {
        {"00", 0}, {"FD", 107}, {"FE", 108}, {"FH", 110}, {"FN", 115}, {"FS", 120}, {"FZ", 125}};
    for (const auto& [text, status] : kShort)
        if (code == text) return status;
    return 200;
}

std::string FindTaggedField(int tag, std::span<const std::uint8_t> frame, std::size_t capacity) {
    // The fields end before the ETX; a value running past them is not there.
    const std::size_t end = frame.empty() ? 0 : frame.size() - 1;
    std::size_t pos = 0;
    while (pos < end && frame[pos] != 0x1C) ++pos;
    if (pos >= end) return {};
    ++pos;
    while (pos + 2 <= end) {
        const std::size_t size = frame[pos + 1];
        const std::size_t start = pos + 2;
        if (start + size > end) return {};
        if (frame[pos] == tag) {
            const std::size_t take = std::min(size, capacity ? capacity - 1 : 0);
            return std::string(frame.begin() + static_cast<std::ptrdiff_t>(start),
                               frame.begin() + static_cast<std::ptrdiff_t>(start + take));
        }
        pos = start + size;
    }
    return {};
}

int ResponseTransactionCode(std::span<const std::uint8_t> frame) {
    if (frame.size() < 16) return -1;
    return (frame[14] - '0') * 10 + (frame[15] - '0');
}

}  // namespace fwd
