#pragma once
// A server run by systemd: its unit file and its reports to the manager through NOTIFY_SOCKET.
#include <string>
#include <string_view>

namespace service {

// Where the unit goes and whom the service runs as: ZOV_SYSTEMD_UNIT_DIR (default
// /etc/systemd/system) and ZOV_SERVICE_USER (default root, the system's own account).
struct UnitSettings {
    std::string folder;
    std::string user;
};
UnitSettings unit_settings();

// The unit's file name for a service name: lower case, blanks as "-", ".service" added.
std::string unit_file_name(std::string_view service_name);
// A unit of type notify that starts the program with no arguments, restarted on failure.
// extra_lines (each ending in a line feed) are added to its [Service] section.
std::string unit_text(std::string_view description, std::string_view program,
                      std::string_view user, std::string_view extra_lines = {});
// Writes the unit (0644, replacing one there); false with errno set.
bool install_unit(const UnitSettings& settings, std::string_view service_name,
                  std::string_view description, std::string_view program,
                  std::string_view extra_lines = {});
bool remove_unit(const UnitSettings& settings, std::string_view service_name);

// True when systemd started this process (it sets INVOCATION_ID).
bool under_systemd();
// Sends the state lines to NOTIFY_SOCKET ("@" names an abstract socket); false when there is no
// socket or the send failed.
bool notify(std::string_view state);

}  // namespace service
