// Any texts as the reply fields the payment object parses (date, time, expiration, amounts): a
// value comes out or none, and what comes out is in range and formats back consistently.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "reply_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    // Six texts cut at NUL bytes, one per field.
    std::string_view texts[6];
    std::string_view rest = all;
    for (auto& t : texts) {
        const std::size_t at = rest.find('\0');
        t = rest.substr(0, at);
        rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
    }
    if (const auto date = yvr::ParseDate(texts[0])) {
        const auto text = yvr::FormatDate(*date);
        if (!text || text->size() != 6 || yvr::ParseDate(*text)->days != date->days) std::abort();
    }
    if (const auto time = yvr::ParseTime(texts[1])) {
        const auto text = yvr::FormatTime(*time);
        if (!text || text->size() != 6 || time->days < 0 || time->days >= 1) std::abort();
    }
    const auto [month, year] = yvr::ParseExpiration(texts[2]);
    if (year <= -100 || year >= 100) std::abort();
    (void)month;
    for (int i = 3; i < 6; ++i)
        if (const auto amount = yvr::ParseCents(texts[i]))
            if (amount->value % 100 != 0 || yvr::Cents(*amount) != std::to_string(amount->value / 100))
                std::abort();
    return 0;
}
