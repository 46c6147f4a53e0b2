#include "common/file_helpers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>

namespace fwd {

std::string GetProgramDirectory() {
    char path[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string text(path, static_cast<std::size_t>(n));
    const std::size_t slash = text.rfind('/');
    return slash == std::string::npos ? std::string(".") : text.substr(0, slash);
}

int DirectoryExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
                   ::access(path.c_str(), X_OK) == 0
               ? 1
               : 0;
}

int CreateDirectoryPath(const std::string& path) {
    std::string so_far = path.starts_with('/') ? "/" : "";
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(at, end - at);
        at = end + 1;
        if (part.empty()) continue;
        if (!so_far.empty() && !so_far.ends_with('/')) so_far += '/';
        so_far += part;
        if (DirectoryExists(so_far)) continue;
        if (::mkdir(so_far.c_str(), 0755) != 0 && errno != EEXIST) return -1;
        if (!DirectoryExists(so_far)) return -1;
    }
    return 0;
}

std::string DoubleCharacter(std::string_view text, char character) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        out += c;
        if (c == character) out += c;
    }
    return out;
}

namespace {

void CopyInto(std::span<char> buffer, std::string_view text) {
    if (buffer.empty()) return;
    const std::size_t n = std::min(text.size(), buffer.size() - 1);
    std::memcpy(buffer.data(), text.data(), n);
    buffer[n] = '\0';
}

std::string_view LineBody(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

}  // namespace

int ReadProfileTextFromBytes(std::string_view section, const char* key,
                             std::string_view default_text, std::span<char> buffer,
                             std::string_view bytes) {
    std::fill(buffer.begin(), buffer.end(), '\0');
    bool in_section = false, found = false;
    std::size_t used = 0, names = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // One read: up to 99 bytes, through the line feed.
        std::size_t end = bytes.find('\n', at);
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        end = std::min(end, at + 99);
        const std::string_view line = bytes.substr(at, end - at);
        at = end;
        if (line.starts_with('[')) {
            if (!key && names > 0) break;
            std::string_view name = LineBody(line.substr(1));
            name = name.substr(0, name.find(']'));
            in_section = name == section;
            continue;
        }
        if (!in_section) continue;
        if (key) {
            const std::size_t equals = line.find('=');
            if (equals == std::string_view::npos || line.substr(0, equals) != key) continue;
            CopyInto(buffer, LineBody(line.substr(equals + 1)));
            found = true;
            break;
        }
        std::string_view name = line.substr(0, line.find_first_of("=\n"));
        if (name.ends_with('\r')) name.remove_suffix(1);
        if (name.empty()) continue;
        // The name, its NUL and the list's closing NUL must fit.
        if (used + name.size() + 2 > buffer.size()) continue;
        std::memcpy(buffer.data() + used, name.data(), name.size());
        used += name.size() + 1;
        ++names;
    }
    if (found || names > 0) return 0;
    CopyInto(buffer, default_text);
    return -1;
}

int ReadProfileText(std::string_view section, const char* key, std::string_view default_text,
                    std::span<char> buffer, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fill(buffer.begin(), buffer.end(), '\0');
        CopyInto(buffer, default_text);
        return -10;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadProfileTextFromBytes(section, key, default_text, buffer, bytes);
}

}  // namespace fwd
