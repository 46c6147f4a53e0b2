#pragma once
// The setup records' fields as the pages read and write them: little-endian words, doubles and
// length-prefixed texts at byte offsets.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace orlen::pages {

using Byte = std::uint8_t;

inline int RecordWord(const Byte* record, std::size_t offset) {
    std::int16_t v = 0;
    std::memcpy(&v, record + offset, 2);
    return v;
}
inline void SetRecordWord(Byte* record, std::size_t offset, int value) {
    const auto v = static_cast<std::int16_t>(value);
    std::memcpy(record + offset, &v, 2);
}
inline double RecordDouble(const Byte* record, std::size_t offset) {
    double v = 0;
    std::memcpy(&v, record + offset, 8);
    return v;
}
inline void SetRecordDouble(Byte* record, std::size_t offset, double value) {
    std::memcpy(record + offset, &value, 8);
}
// A length-prefixed text; at most `most` characters are read.
inline std::string RecordText(const Byte* record, std::size_t offset, std::size_t most = 255) {
    const std::size_t n = record[offset] < most ? record[offset] : most;
    return std::string(reinterpret_cast<const char*>(record + offset + 1), n);
}
// Writes at most `most` characters with their length byte.
inline void SetRecordText(Byte* record, std::size_t offset, const std::string& text,
                          std::size_t most) {
    const std::size_t n = text.size() < most ? text.size() : most;
    record[offset] = static_cast<Byte>(n);
    std::memcpy(record + offset + 1, text.data(), n);
}

}  // namespace orlen::pages
