#include "db/log_values.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "txdb/amounts.h"

namespace fwd {
namespace {

bool Digits(std::string_view text, std::size_t length) {
    return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c));
           });
}

}  // namespace

std::string MessageCode(std::uint32_t id, int type) {
    const char kind = type == 1 ? 'E' : type == 2 ? 'W' : type == 4 ? 'T' : 'A';
    char code[16];
    std::snprintf(code, sizeof code, "%c%03u", kind, static_cast<unsigned>(id & 0x0FFFFFFFu));
    return code;
}

SqlValue RecordTimestamp(std::string_view date, std::string_view time) {
    if (!Digits(date, 6) || !Digits(time, 6)) return SqlValue::Null();
    const std::string d(date), t(time);
    return SqlValue::Timestamp((d[0] == '9' ? "19" : "20") + d.substr(0, 2) + "-" + d.substr(2, 2) +
                               "-" + d.substr(4, 2) + " " + t.substr(0, 2) + ":" + t.substr(2, 2) +
                               ":" + t.substr(4, 2));
}

SqlValue CurrentTimestamp(const win32::clock::LocalDateTime& now) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    return SqlValue::Timestamp(text);
}

SqlValue AmountValue(std::string_view cents) {
    if (cents.empty()) return SqlValue::Number(CentsToDecimal("0"));
    if (!Digits(cents, cents.size())) return SqlValue::Null();
    return SqlValue::Number(CentsToDecimal(cents));
}

}  // namespace fwd
