#pragma once
// Text helpers of the installer's records ("|"-separated fields, key=value lists) and numbers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

// The index-th field (from 0) of the text split at the separator; false when there is none.
bool GetField(std::string_view text, int index, char separator, std::string& out);
bool GetField(std::string_view text, int index, char separator, std::int16_t& out);
bool GetField(std::string_view text, int index, char separator, std::int32_t& out);
bool GetFlag(std::string_view text, int index, char separator, bool& out);

// The number in decimal, with "," between groups of three digits when grouped.
std::string FormatGrouped(std::int64_t number, bool grouped = true);

class CXKeyValueList {
  public:
    // Lines of the form key=value; a line without "=" is an empty key with the whole line.
    void Load(const std::vector<std::string>& lines);
    // The first value of the key (case counts); "" when absent.
    std::string Lookup(std::string_view key) const;
    void GetKeys(std::vector<std::string>& out) const;

  private:
    std::vector<std::string> m_keys;
    std::vector<std::string> m_values;
};

}  // namespace setup
