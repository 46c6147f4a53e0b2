#include "win32/profile_file.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "win32/durable_file.h"
#include "win32/file_names.h"

namespace win32 {

namespace {

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Calls `line` with each key line of the section (key, value) until it returns false; false when
// the file has no such section.
template <typename F>
bool ForEachKey(std::string_view text, std::string_view section, F&& line) {
    bool found = false, inside = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::string_view s = Trim(raw);
        if (s.empty() || s.front() == ';') continue;
        if (s.front() == '[') {
            const std::size_t close = s.find(']');
            const std::string_view name =
                Trim(s.substr(1, close == std::string_view::npos ? s.size() - 1 : close - 1));
            // A section named twice goes on where the first ended, as one section.
            inside = SameName(name, section);
            found = found || inside;
            continue;
        }
        if (!inside) continue;
        const std::size_t equals = s.find('=');
        if (equals == std::string_view::npos) continue;
        if (!line(Trim(s.substr(0, equals)), Trim(s.substr(equals + 1)))) return true;
    }
    return found;
}

std::string Cut(std::string_view text, std::size_t size) {
    if (size == 0) return {};
    return std::string(text.substr(0, size - 1));
}

std::string ReadFile(std::string_view file) {
    std::ifstream in(profile_file_path(file), std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::string windows_directory() {
    if (const char* dir = std::getenv("ZOV_WINDOWS_DIR"); dir && *dir) return dir;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/zov-windows";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.config/zov-windows";
}

std::string profile_file_path(std::string_view file) {
    if (file.find_first_of("/\\") == std::string_view::npos &&
        file.find(':') == std::string_view::npos)
        return map_file_name(windows_directory() + "/" + std::string(file));
    return map_file_name(file);
}

namespace profile_text {

std::string get_string(std::string_view text, std::string_view section, std::string_view key,
                       std::string_view default_value, std::size_t size) {
    std::optional<std::string_view> value;
    ForEachKey(text, section, [&](std::string_view k, std::string_view v) {
        if (!SameName(k, key)) return true;
        value = v;
        return false;
    });
    if (!value) return Cut(default_value, size);
    std::string_view v = *value;
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return Cut(v, size);
}

std::string get_keys(std::string_view text, std::string_view section,
                     std::string_view default_value, std::size_t size) {
    std::string list;
    if (!ForEachKey(text, section, [&](std::string_view k, std::string_view) {
            list.append(k);
            list.push_back('\0');
            return true;
        }))
        return Cut(default_value, size);
    // The buffer keeps its last byte for the list's final zero.
    if (size < 2) return {};
    if (list.size() + 1 <= size) return list;
    list.resize(size - 2);
    list.push_back('\0');
    return list;
}

int get_int(std::string_view text, std::string_view section, std::string_view key,
            int default_value) {
    static constexpr char kMissing[] = "\x01missing";
    const std::string value = get_string(text, section, key, kMissing, 256);
    if (value == kMissing) return default_value;
    std::size_t at = 0;
    bool negative = false;
    if (at < value.size() && (value[at] == '-' || value[at] == '+')) negative = value[at++] == '-';
    long long n = 0;
    for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
        n = n * 10 + (value[at] - '0');
        if (n > (1LL << 32)) break;
    }
    return static_cast<int>(static_cast<std::uint32_t>(negative ? -n : n));
}

std::string set_string(std::string_view text, std::string_view section, std::string_view key,
                       std::string_view value) {
    const std::string line = std::string(key) + "=" + std::string(value) + "\n";
    std::string out;
    bool inside = false, done = false;
    // Where the wanted section's last key line ended, so a new key joins its section.
    std::optional<std::size_t> section_end;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::string_view s = Trim(raw);
        if (!done && !s.empty() && s.front() == '[') {
            const std::size_t close = s.find(']');
            inside = SameName(
                Trim(s.substr(1, close == std::string_view::npos ? s.size() - 1 : close - 1)),
                section);
            out.append(raw).append("\n");
            if (inside) section_end = out.size();
            continue;
        }
        if (!done && inside && !s.empty() && s.front() != ';') {
            const std::size_t equals = s.find('=');
            if (equals != std::string_view::npos && SameName(Trim(s.substr(0, equals)), key)) {
                out += line;
                done = true;
                continue;
            }
        }
        out.append(raw).append("\n");
        if (inside && !s.empty()) section_end = out.size();
    }
    if (done) return out;
    if (section_end) return out.insert(*section_end, line);
    return out + "[" + std::string(section) + "]\n" + line;
}

std::string get_section_names(std::string_view text, std::size_t size) {
    std::string list;
    std::vector<std::string_view> seen;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view s = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (s.empty() || s.front() != '[') continue;
        const std::size_t close = s.find(']');
        const std::string_view name =
            Trim(s.substr(1, close == std::string_view::npos ? s.size() - 1 : close - 1));
        bool known = false;
        for (std::string_view other : seen) known = known || SameName(other, name);
        if (known) continue;
        seen.push_back(name);
        list.append(name);
        list.push_back('\0');
    }
    if (size < 2) return {};
    if (list.size() + 1 <= size) return list;
    list.resize(size - 2);
    return list;
}

}  // namespace profile_text

std::string get_private_profile_string(std::string_view section, std::string_view key,
                                       std::string_view default_value, std::size_t size,
                                       std::string_view file) {
    return profile_text::get_string(ReadFile(file), section, key, default_value, size);
}

std::string get_private_profile_keys(std::string_view section, std::string_view default_value,
                                     std::size_t size, std::string_view file) {
    return profile_text::get_keys(ReadFile(file), section, default_value, size);
}

std::string get_private_profile_section_names(std::size_t size, std::string_view file) {
    return profile_text::get_section_names(ReadFile(file), size);
}

int get_private_profile_int(std::string_view section, std::string_view key, int default_value,
                            std::string_view file) {
    return profile_text::get_int(ReadFile(file), section, key, default_value);
}

bool write_private_profile_string(std::string_view section, std::string_view key,
                                  std::string_view value, std::string_view file, unsigned mode) {
    return replace_file_durably(profile_file_path(file),
                                profile_text::set_string(ReadFile(file), section, key, value),
                                mode_t(mode));
}

std::vector<std::string> split_zero_separated(std::string_view list) {
    std::vector<std::string> names;
    while (!list.empty()) {
        const std::size_t end = list.find('\0');
        names.emplace_back(list.substr(0, end));
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return names;
}

}  // namespace win32
