#include "admin_settings.h"

namespace fwd {

namespace {

constexpr std::string_view kRecent = "Recent Server List\\";
constexpr std::string_view kStartup = "Connect On Startup";
constexpr std::string_view kTimers = "Timer Values";
constexpr std::string_view kPosition = "Position";

std::string EntryName(std::int32_t n) { return "Server#" + std::to_string(n); }

}  // namespace

CAdminSettings::CAdminSettings() {
    SetRootKey(registry::Hive::CurrentUser);
    SetBaseKey("SOFTWARE\\Tessaro\\Tessaro Administrator\\2.5\\");
}

void CAdminSettings::WriteMissingDefaults() {
    if (GetRecentServerCount() == -1) SetRecentServerCount(4);
    if (GetStartupServerCount() == -1) SetStartupServerCount(0);
}

std::int32_t CAdminSettings::GetRecentServerCount() { return GetDWord(kRecent, "ServerCount"); }

void CAdminSettings::SetRecentServerCount(std::int32_t count) {
    SetDWord(kRecent, "ServerCount", count);
}

AdminServerEntry CAdminSettings::ReadServerEntry(std::string_view key, std::int32_t n) {
    const std::string name = EntryName(n);
    AdminServerEntry entry;
    entry.name = GetString(key, name);
    const std::int32_t port = GetDWord(key, name + "Port");
    entry.port = port == -1 ? kAdminDefaultPort : port;
    return entry;
}

AdminServerEntry CAdminSettings::GetRecentServer(std::int32_t n) {
    return ReadServerEntry(kRecent, n);
}

void CAdminSettings::SetRecentServer(std::int32_t n, std::string_view name, std::int32_t port) {
    const std::string entry = EntryName(n);
    SetString(kRecent, entry, name);
    SetDWord(kRecent, entry + "Port", port);
}

void CAdminSettings::AddRecentServer(std::string_view name, std::int32_t port) {
    const std::int32_t count = GetRecentServerCount();
    std::string carry_name(name);
    std::int32_t carry_port = port;
    for (std::int32_t n = 0; n < count; ++n) {
        AdminServerEntry old = GetRecentServer(n);
        SetRecentServer(n, carry_name, carry_port);
        if (old.name.empty() || old.name == name) break;
        carry_name = std::move(old.name);
        carry_port = old.port;
    }
}

std::int32_t CAdminSettings::GetStartupServerCount() {
    return GetDWord(kStartup, "ConnectServerCount");
}

void CAdminSettings::SetStartupServerCount(std::int32_t count) {
    SetDWord(kStartup, "ConnectServerCount", count);
}

AdminServerEntry CAdminSettings::GetStartupServer(std::int32_t n) {
    const std::string name = EntryName(n);
    AdminServerEntry entry = ReadServerEntry(kStartup, n);
    entry.user = GetString(kStartup, name + "Username");
    entry.password = GetScrambledString(kStartup, name + "Password");
    return entry;
}

void CAdminSettings::SetStartupServer(std::int32_t n, const AdminServerEntry& entry) {
    const std::string name = EntryName(n);
    SetString(kStartup, name, entry.name);
    SetDWord(kStartup, name + "Port", entry.port);
    SetString(kStartup, name + "Username", entry.user);
    SetScrambledString(kStartup, name + "Password", entry.password);
}

void CAdminSettings::DeleteStartupServer(std::int32_t n) {
    const std::string name = EntryName(n);
    for (const char* suffix : {"", "Port", "Username", "Password"})
        DeleteValue(kStartup, name + suffix);
}

std::int32_t CAdminSettings::GetRefreshInterval() {
    const std::int32_t seconds = GetDWord(kTimers, "Refresh Settings");
    if (seconds != -1) return seconds;
    SetDWord(kTimers, "Refresh Settings", 15);
    return 15;
}

void CAdminSettings::SetRefreshInterval(std::int32_t seconds) {
    SetDWord(kTimers, "Refresh Settings", seconds <= 1 ? 30 : seconds);
}

std::int32_t CAdminSettings::GetConnectionTimeout() {
    const std::int32_t seconds = GetDWord(kTimers, "Connection Timeout");
    if (seconds != -1) return seconds;
    SetDWord(kTimers, "Connection Timeout", 30);
    return 30;
}

void CAdminSettings::SetConnectionTimeout(std::int32_t seconds) {
    SetDWord(kTimers, "Connection Timeout", seconds <= 4 ? 30 : seconds);
}

bool CAdminSettings::GetWindowPosition(WindowRect& rect) {
    rect.left = GetDWord(kPosition, "left");
    rect.right = GetDWord(kPosition, "right");
    rect.top = GetDWord(kPosition, "top");
    rect.bottom = GetDWord(kPosition, "bottom");
    return rect.left >= 0;
}

void CAdminSettings::SetWindowPosition(const WindowRect& rect) {
    SetDWord(kPosition, "left", rect.left);
    SetDWord(kPosition, "right", rect.right);
    SetDWord(kPosition, "top", rect.top);
    SetDWord(kPosition, "bottom", rect.bottom);
}

}  // namespace fwd
