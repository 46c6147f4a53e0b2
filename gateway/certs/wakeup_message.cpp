#include "certs/wakeup_message.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace certs {
namespace {

constexpr std::size_t kTextSize = 511;

bool Space(std::uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

long Decimal(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && Space(static_cast<std::uint8_t>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value > 100000000L) break;  // far beyond any message; the body takes what is there
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

}  // namespace

int WakeupMessage::Parse(std::span<const std::uint8_t> bytes) {
    brands.clear();
    const std::size_t n = bytes.size();
    const auto at = [&](std::size_t i, const char* text) {
        const std::size_t len = std::strlen(text);
        return i + len <= n && std::memcmp(bytes.data() + i, text, len) == 0;
    };
    std::string* const texts[] = {nullptr,    &purch_amt,   &lid_m,       &lid_c,
                                  &lid_ca,    &wakeup_type, &content_type, &set_url,
                                  &query_url, &success_url, &failure_url, &cancel_url,
                                  &recurring, &xid,         &pay_sys_id,  nullptr,
                                  &recurring_total_trans};
    static constexpr std::string_view kNames[] = {
        "Content-Length",    "X-SET-PurchAmt",   "X-SET-LID-M",       "X-SET-LID-C",
        "X-SET-LID-CA",      "X-SET-WakeUp-Type", "Content-Type",     "X-SET-SET-URL",
        "X-SET-Query-URL",   "X-SET-Success-URL", "X-SET-Failure-URL", "X-SET-Cancel-URL",
        "X-SET-Recurring",   "X-SET-XID",         "X-SET-PaySysID",   "X-SET-Brand",
        "X-SET-RecurringTotalTrans"};

    std::size_t pos = 0;
    while (pos < n) {
        if (at(pos, "\r\n\r\n") || at(pos, "\r\r")) {
            const std::size_t start = std::min(n, pos + 4);
            const std::size_t want = content_length > 0 ? static_cast<std::size_t>(content_length) : 0;
            const std::size_t take = std::min(want, n - start);
            body.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                        bytes.begin() + static_cast<std::ptrdiff_t>(start + take));
            break;
        }
        while (pos < n && Space(bytes[pos])) ++pos;
        const std::uint8_t* colon =
            static_cast<const std::uint8_t*>(std::memchr(bytes.data() + pos, ':', n - pos));
        if (pos >= n || !colon) break;
        const std::size_t name_end = static_cast<std::size_t>(colon - bytes.data());
        const std::string name(reinterpret_cast<const char*>(bytes.data()) + pos,
                               std::min(name_end - pos, kTextSize));
        // Blanks only: an empty value must not take the next line for its own.
        std::size_t value_start = name_end + 1;
        while (value_start < n && (bytes[value_start] == ' ' || bytes[value_start] == '\t'))
            ++value_start;
        std::size_t line_end = value_start;
        while (line_end < n && bytes[line_end] != '\n') ++line_end;
        std::size_t value_end = line_end;
        if (line_end < n && value_end > value_start && bytes[value_end - 1] == '\r') --value_end;
        const std::string value(reinterpret_cast<const char*>(bytes.data()) + value_start,
                                std::min(value_end - value_start, kTextSize));
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            if (name != kNames[i]) continue;
            if (i == 0) {
                if (!value.empty()) content_length = Decimal(value);
            } else if (i == 15) {
                if (!value.empty()) brands.push_back(value);
            } else {
                *texts[i] = value;
            }
            break;
        }
        // On at the line's end, so that an empty line after it ends the headers.
        pos = line_end < n && line_end > value_start && bytes[line_end - 1] == '\r' ? line_end - 1
                                                                                      : line_end;
        if (pos <= name_end) pos = name_end + 1;
    }
    return !brands.empty() && !set_url.empty() ? 1 : 0;
}

}  // namespace certs
