#pragma once
// The administrator's own settings, per user: the recent servers of the connect dialog, the
// servers to connect at start-up, the server list's two timer values and the window's place.
// Every call reads or writes the registry at once.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/registry_access.h"

namespace fwd {

inline constexpr int kAdminDefaultPort = 28882;

struct AdminServerEntry {
    std::string name;
    std::int32_t port = kAdminDefaultPort;
    std::string user, password;
    bool present() const { return !name.empty(); }
};

struct WindowRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class CAdminSettings : public CRegistryAccess {
  public:
    CAdminSettings();

    void WriteMissingDefaults();

    std::int32_t GetRecentServerCount();
    void SetRecentServerCount(std::int32_t count);
    // The name and port of entry n (the user and password stay empty).
    AdminServerEntry GetRecentServer(std::int32_t n);
    void SetRecentServer(std::int32_t n, std::string_view name, std::int32_t port);
    // Moves the server to the front; its older entry, or the last one, falls out.
    void AddRecentServer(std::string_view name, std::int32_t port);

    std::int32_t GetStartupServerCount();
    void SetStartupServerCount(std::int32_t count);
    AdminServerEntry GetStartupServer(std::int32_t n);
    void SetStartupServer(std::int32_t n, const AdminServerEntry& entry);
    void DeleteStartupServer(std::int32_t n);

    // Missing values are written with their defaults as they are read; the setters keep
    // intervals too short to use at 30.
    std::int32_t GetRefreshInterval();
    void SetRefreshInterval(std::int32_t seconds);
    std::int32_t GetConnectionTimeout();
    void SetConnectionTimeout(std::int32_t seconds);

    // False for a place never saved or saved while the window was minimised (left negative).
    bool GetWindowPosition(WindowRect& rect);
    void SetWindowPosition(const WindowRect& rect);

  private:
    // The name and port of entry n under key; a missing port is the default one.
    AdminServerEntry ReadServerEntry(std::string_view key, std::int32_t n);
};

}  // namespace fwd
