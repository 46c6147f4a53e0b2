#include "serial/port_names.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace serial {
namespace {

std::mutex g_mutex;
std::map<int, std::string> g_paths;

}  // namespace

bool set_port_path(int n, std::string path) {
    if (n < 1 || n > kMaxPortNumber) return false;
    std::lock_guard lock(g_mutex);
    if (path.empty()) {
        g_paths.erase(n);
    } else {
        g_paths[n] = std::move(path);
    }
    return true;
}

void clear_port_paths() {
    std::lock_guard lock(g_mutex);
    g_paths.clear();
}

int port_number(std::string_view name) {
    if (name.size() < 4 || name.size() > 10) return 0;
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (upper(name[0]) != 'C' || upper(name[1]) != 'O' || upper(name[2]) != 'M') return 0;
    int n = 0;
    for (char c : name.substr(3)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
        if (n > kMaxPortNumber) return 0;
    }
    return n;
}

std::string device_path(std::string_view name) {
    const int n = port_number(name);
    if (n == 0) return {};
    {
        std::lock_guard lock(g_mutex);
        if (auto it = g_paths.find(n); it != g_paths.end()) return it->second;
    }
    const std::string variable = "ZOV_SERIAL_COM" + std::to_string(n);
    if (const char* value = std::getenv(variable.c_str()); value && *value) return value;
    return "/dev/ttyS" + std::to_string(n - 1);
}

}  // namespace serial
