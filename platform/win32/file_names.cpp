#include "file_names.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>

namespace win32 {
namespace {

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of dir whose name equals part without regard to case, or part itself.
std::string match_entry(const std::string& dir, const std::string& part) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return part;
    std::string found = part;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, part.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

}  // namespace

std::string plain_file_name(std::string_view name) {
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        path.erase(0, 2);
    return path;
}

namespace {

// The mapping; where found is given, whether the mapped name is there as stat(2) sees it.
std::string map_name(std::string_view name, bool* found) {
    std::string path = plain_file_name(name);
    if (found) *found = false;
    if (path.empty()) return path;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        // Only a link needs a second look: stat answers for what it points to.
        if (found) *found = !S_ISLNK(st.st_mode) || ::stat(path.c_str(), &st) == 0;
        return path;
    }

    std::string out;
    std::size_t pos = 0;
    if (path[0] == '/') {
        out = "/";
        pos = 1;
    }
    bool matching = true;
    while (pos <= path.size()) {
        std::size_t slash = path.find('/', pos);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(pos, slash - pos);
        if (!part.empty() && matching) {
            const std::string& dir = out;
            bool there = exists(dir + part);
            if (!there && part != "." && part != "..") {
                std::string entry = match_entry(dir, part);
                // The part as written was just looked for: only another name needs a look.
                if (entry != part) {
                    part = std::move(entry);
                    there = exists(dir + part);
                }
            }
            if (!there) matching = false;
        }
        out += part;
        if (slash < path.size()) out += '/';
        pos = slash + 1;
    }
    if (found) *found = matching && ::stat(out.c_str(), &st) == 0;
    return out;
}

}  // namespace

std::string map_file_name(std::string_view name) { return map_name(name, nullptr); }

std::string map_file_name(std::string_view name, bool& found) { return map_name(name, &found); }

}  // namespace win32
