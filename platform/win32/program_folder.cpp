#include "win32/program_folder.h"

#include <unistd.h>

#include <climits>
#include <mutex>
#include <set>

namespace win32 {

namespace {

std::mutex g_mutex;
std::set<int> g_keys;
std::vector<unsigned> g_beeps;
std::vector<Tone> g_tones;

}  // namespace

std::string program_folder() {
    char path[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string p(path, n > 0 ? static_cast<std::size_t>(n) : 0);
    return p.substr(0, p.rfind('/') + 1);
}

bool is_key_down(int virtual_key) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_keys.count(virtual_key) != 0;
}

void set_key_down(int virtual_key, bool down) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (down)
        g_keys.insert(virtual_key);
    else
        g_keys.erase(virtual_key);
}

void release_all_keys() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_keys.clear();
}

void message_beep(unsigned kind) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_beeps.push_back(kind);
}

std::vector<unsigned> take_beeps() {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<unsigned> beeps;
    beeps.swap(g_beeps);
    return beeps;
}

void tone_beep(unsigned hertz, unsigned milliseconds) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_tones.push_back({hertz, milliseconds});
}

std::vector<Tone> take_tones() {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<Tone> tones;
    tones.swap(g_tones);
    return tones;
}

}  // namespace win32
