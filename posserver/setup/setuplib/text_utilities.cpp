#include "text_utilities.h"

#include <cstdlib>

namespace setup {

bool GetField(std::string_view text, int index, char separator, std::string& out) {
    if (index < 0) return false;
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) return false;
        start = at + 1;
    }
    const std::size_t end = text.find(separator, start);
    out = std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
    return true;
}

bool GetField(std::string_view text, int index, char separator, std::int32_t& out) {
    std::string field;
    if (!GetField(text, index, separator, field)) return false;
    out = std::int32_t(std::strtol(field.c_str(), nullptr, 10));
    return true;
}

bool GetField(std::string_view text, int index, char separator, std::int16_t& out) {
    std::int32_t value = 0;
    if (!GetField(text, index, separator, value)) return false;
    out = std::int16_t(value);
    return true;
}

bool GetFlag(std::string_view text, int index, char separator, bool& out) {
    std::int32_t value = 0;
    if (!GetField(text, index, separator, value)) return false;
    out = value != 0;
    return true;
}

std::string FormatGrouped(std::int64_t number, bool grouped) {
    const bool negative = number < 0;
    std::string digits = std::to_string(number);
    if (negative) digits.erase(0, 1);
    if (grouped)
        for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return negative ? "-" + digits : digits;
}

void CXKeyValueList::Load(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        const std::size_t equals = line.find('=');
        m_keys.push_back(equals == std::string::npos ? std::string() : line.substr(0, equals));
        m_values.push_back(equals == std::string::npos ? line : line.substr(equals + 1));
    }
}

std::string CXKeyValueList::Lookup(std::string_view key) const {
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i] == key) return m_values[i];
    return {};
}

void CXKeyValueList::GetKeys(std::vector<std::string>& out) const {
    out.insert(out.end(), m_keys.begin(), m_keys.end());
}

}  // namespace setup
