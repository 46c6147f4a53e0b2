#include "string_table.h"

#include <mutex>

namespace win32 {
namespace {
std::mutex g_mutex;
std::map<std::string, std::map<unsigned, std::string>, std::less<>>& tables() {
    static std::map<std::string, std::map<unsigned, std::string>, std::less<>> t;
    return t;
}
}  // namespace

void register_string_table(std::string_view module, std::map<unsigned, std::string> table) {
    std::lock_guard lock(g_mutex);
    tables()[std::string(module)] = std::move(table);
}

std::optional<std::string> load_string(std::string_view module, unsigned id) {
    std::lock_guard lock(g_mutex);
    auto m = tables().find(module);
    if (m == tables().end()) return std::nullopt;
    auto s = m->second.find(id);
    if (s == m->second.end()) return std::nullopt;
    return s->second;
}

}  // namespace win32
