#include "web_common.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "com/registration.h"
#include "jw_log.h"
#include "win32/resource_module.h"

namespace jltweb {

std::optional<std::string> DecodeBase64(std::string_view text) {
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    std::size_t padding = 0;
    for (char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z')
            value = c - 'A';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            value = c - '0' + 52;
        else if (c == '+')
            value = 62;
        else if (c == '/')
            value = 63;
        else if (c == '=' && ++padding <= 2)
            continue;
        else
            return std::nullopt;
        if (padding) return std::nullopt;  // data after the padding
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            out.push_back(static_cast<char>(bits >> 16));
            out.push_back(static_cast<char>(bits >> 8));
            out.push_back(static_cast<char>(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count == 1) return std::nullopt;
    if (count == 2) out.push_back(static_cast<char>(bits >> 4));
    if (count == 3) {
        out.push_back(static_cast<char>(bits >> 10));
        out.push_back(static_cast<char>(bits >> 2));
    }
    return out;
}

std::string EncodeBase64(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = bytes.size() - i;
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]))
                              << 16;
        if (n > 1)
            group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        if (n > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[group & 63] : '=';
    }
    return out;
}

bool SafeFileName(std::string_view name) {
    // A NUL would end the path early, naming another file than "<id>.txt".
    return !name.empty() &&
           name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

void LoadMessagesBeside(const char* module, const void* address) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (win32::find_module(module)) return;
    const std::string self = com::ModulePathOf(address);
    const std::string folder = self.substr(0, self.find_last_of('/') + 1);
    win32::load_module(module, folder + module);
}

int ExtensionVersion(WebExtensionVersion* version, const char* description) {
    if (!version) return 0;
    version->version = 1;
    std::snprintf(version->description, sizeof version->description, "%s", description);
    return 1;
}

std::unique_ptr<JwLog> MakeLog(const char* name, const char* groupKey, const void* address) {
    LoadMessagesBeside((std::string(name) + ".dll").c_str(), address);
    auto log = std::make_unique<JwLog>(name, 0, nullptr, 0, 0, JwLog::kEventLog);
    if (!log->bSetRegLogGroup(groupKey)) log->eSetLogGroup(JwLog::kGroupDebug);
    return log;
}

}  // namespace jltweb
