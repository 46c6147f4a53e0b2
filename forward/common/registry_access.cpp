#include "common/registry_access.h"

#include <algorithm>

#include "common/frame.h"

namespace fwd {
namespace {

// The bytes up to the first NUL, never beyond the bytes read.
std::string TextOf(const std::vector<std::uint8_t>& bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return std::string(bytes.begin(), end);
}

}  // namespace

std::string CRegistryAccess::Path(std::string_view sub_key) const {
    return base_ + std::string(sub_key);
}

int CRegistryAccess::CreateKey(const std::string& path, std::string_view key_class) {
    return registry::create_key(root_, path, key_class) ? 1 : 0;
}

const std::string& CRegistryAccess::GetString(std::string_view sub_key, std::string_view name) {
    result_.clear();
    if (auto v = registry::read_value(root_, Path(sub_key), name, max_value_size_))
        result_ = TextOf(v->bytes);
    return result_;
}

std::int32_t CRegistryAccess::GetDWord(std::string_view sub_key, std::string_view name) {
    auto v = registry::read_value(root_, Path(sub_key), name, 4);
    if (!v) return -1;
    std::uint32_t n = 0;
    for (std::size_t i = 0; i < v->bytes.size(); ++i) n |= std::uint32_t{v->bytes[i]} << (8 * i);
    return static_cast<std::int32_t>(n);
}

int CRegistryAccess::GetBool(std::string_view sub_key, std::string_view name) {
    return GetString(sub_key, name) == "TRUE" ? 1 : 0;
}

const std::string& CRegistryAccess::GetScrambledString(std::string_view sub_key,
                                                       std::string_view name) {
    result_.clear();
    if (auto v = registry::read_value(root_, Path(sub_key), name, max_value_size_))
        result_ = TextOf(UnscrambleBuffer(v->bytes));
    return result_;
}

int CRegistryAccess::SetString(std::string_view sub_key, std::string_view name,
                               std::string_view text) {
    const std::string path = Path(sub_key);
    if (!CreateKey(path, "REG_SZ")) return 0;
    return registry::write_string(root_, path, name, text) ? 1 : 0;
}

int CRegistryAccess::SetDWord(std::string_view sub_key, std::string_view name, std::int32_t value) {
    const std::string path = Path(sub_key);
    if (!CreateKey(path, "REG_DWORD")) return 0;
    return registry::write_integer(root_, path, name, value) ? 1 : 0;
}

int CRegistryAccess::SetBool(std::string_view sub_key, std::string_view name, int flag) {
    return SetString(sub_key, name, flag ? "TRUE" : "FALSE");
}

int CRegistryAccess::SetScrambledString(std::string_view sub_key, std::string_view name,
                                        std::string_view text) {
    const std::string path = Path(sub_key);
    if (!CreateKey(path, "REG_BINARY")) return 0;
    Bytes plain(text.begin(), text.end());
    plain.push_back(0);
    return registry::write_binary(root_, path, name, ScrambleBuffer(plain)) ? 1 : 0;
}

int CRegistryAccess::DeleteKey(std::string_view sub_key) {
    return registry::delete_key(root_, Path(sub_key)) ? 1 : 0;
}

int CRegistryAccess::DeleteValue(std::string_view sub_key, std::string_view name) {
    const std::string path = Path(sub_key);
    if (!registry::read_value(root_, path, name)) return 0;
    return registry::delete_value(root_, path, name) ? 1 : 0;
}

std::uint32_t CRegistryAccess::GetSubKeyCount(std::string_view sub_key) {
    return static_cast<std::uint32_t>(registry::subkeys(root_, Path(sub_key)).size());
}

const std::string& CRegistryAccess::EnumSubKey(std::string_view sub_key, std::uint32_t index) {
    result_.clear();
    auto name = registry::subkey_at(root_, Path(sub_key), index);
    // The buffer holds the name and its NUL.
    if (name && name->size() < max_value_size_) result_ = std::move(*name);
    return result_;
}

int CRegistryAccess::KeyExists(std::string_view sub_key) {
    return registry::key_exists(root_, Path(sub_key)) ? 1 : 0;
}

}  // namespace fwd
