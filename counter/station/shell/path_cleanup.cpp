#include "shell/path_cleanup.h"

namespace station {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

void NormalizeDirectoryPath(std::string& path) {
    path = Trimmed(path);
    if (path.empty()) return;
    std::string prefix;
    std::size_t at = 0;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        prefix = path.substr(0, 2);
        at = 2;
    } else if (IsSeparator(path[0])) {
        prefix = path.substr(0, 1);
        at = 1;
    }
    while (at < path.size() && IsSeparator(path[at])) ++at;
    std::string rest;
    for (; at < path.size(); ++at) {
        if (IsSeparator(path[at]) && !rest.empty() && IsSeparator(rest.back())) continue;
        rest += path[at];
    }
    if (!rest.empty() && IsSeparator(rest.back())) rest.pop_back();
    path = prefix.size() == 2 && rest.empty() ? std::string() : prefix + rest;
}

std::string WithTrailingSeparator(const std::string& path) {
    if (path.empty() || IsSeparator(path.back())) return path;
    const bool windows =
        path.find('\\') != std::string::npos && path.find('/') == std::string::npos;
    return path + (windows ? '\\' : '/');
}

}  // namespace station
