#pragma once
// Settings of every program of the line: values under a root key and a base path, each operation
// naming a sub key below the base (an empty one is the base itself) and a value. Reads never fail
// loudly: a missing text reads empty, a missing number -1, a missing flag 0.
#include <cstdint>
#include <string>
#include <string_view>

#include "registry/registry.h"

namespace fwd {

// Buffer sizes for string values and sub key names: the server, teller and database utility
// read up to 1000 bytes, the client library and the smaller tools up to 100.
inline constexpr std::uint32_t kServerValueSize = 1000;
inline constexpr std::uint32_t kLibraryValueSize = 100;

// A plain value object; not shared between threads (reads return a text the object holds).
class CRegistryAccess {
  public:
    explicit CRegistryAccess(std::uint32_t max_value_size = kServerValueSize)
        : max_value_size_(max_value_size) {}

    void SetRootKey(registry::Hive root) { root_ = root; }
    // Base paths end with "\": the sub key is appended with no separator.
    void SetBaseKey(std::string_view path) { base_ = path; }

    // The value's bytes up to its first NUL; empty when missing or longer than the value size.
    // The text stays valid until the next string read or enumeration on this object.
    const std::string& GetString(std::string_view sub_key, std::string_view name);
    // At most 4 bytes of any type, as a number; -1 when missing or longer.
    std::int32_t GetDWord(std::string_view sub_key, std::string_view name);
    // 1 only for exactly "TRUE".
    int GetBool(std::string_view sub_key, std::string_view name);
    const std::string& GetScrambledString(std::string_view sub_key, std::string_view name);

    // Each creates the key (with its class: "REG_SZ", "REG_DWORD" or "REG_BINARY") on demand and
    // returns 1, or 0 when the key could not be created or the value not written.
    int SetString(std::string_view sub_key, std::string_view name, std::string_view text);
    int SetDWord(std::string_view sub_key, std::string_view name, std::int32_t value);
    int SetBool(std::string_view sub_key, std::string_view name, int flag);
    // The text and its NUL, scrambled, as binary data of text length plus 1 bytes.
    int SetScrambledString(std::string_view sub_key, std::string_view name, std::string_view text);

    int DeleteKey(std::string_view sub_key);
    // 0 when the key or the value is missing.
    int DeleteValue(std::string_view sub_key, std::string_view name);
    std::uint32_t GetSubKeyCount(std::string_view sub_key);
    // Empty past the last sub key, or for a name longer than the value size.
    const std::string& EnumSubKey(std::string_view sub_key, std::uint32_t index);
    int KeyExists(std::string_view sub_key);
    // New keys take the security of the hive they are in, which is all this layer has: 1.
    int UseDefaultKeySecurity() { return 1; }

  private:
    std::string Path(std::string_view sub_key) const;
    int CreateKey(const std::string& path, std::string_view key_class);

    registry::Hive root_ = registry::Hive::LocalMachine;
    std::string base_;
    std::string result_;
    std::uint32_t max_value_size_;
};

}  // namespace fwd
