#include "recent_files.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>

#include "setup_strings.h"

namespace zqsetup {
namespace {

constexpr const char* kSection = "Recent File List";

std::string Entry(int i) { return "File" + std::to_string(i + 1); }

std::string BaseName(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::vector<std::string> RecentFiles::List() const {
    std::vector<std::string> list;
    for (int i = 0; i < kRecentFiles; ++i) {
        std::string p = profile_.get_string(kSection, Entry(i));
        if (!p.empty()) list.push_back(std::move(p));
    }
    return list;
}

void RecentFiles::Store(const std::vector<std::string>& list) {
    for (int i = 0; i < kRecentFiles; ++i)
        profile_.write_string(
            kSection, Entry(i),
            i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)] : std::string());
}

void RecentFiles::Add(const std::string& path) {
    if (::strcasecmp(BaseName(path).c_str(), (SetupString(61443) + ".SET").c_str()) == 0) return;
    std::vector<std::string> list = List();
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
    list.insert(list.begin(), path);
    if (list.size() > kRecentFiles) list.resize(kRecentFiles);
    Store(list);
}

void RecentFiles::Remove(const std::string& path) {
    std::vector<std::string> list = List();
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
    Store(list);
}

bool RecentFiles::Check(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return true;
    Remove(path);
    return false;
}

}  // namespace zqsetup
