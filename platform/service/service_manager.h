#pragma once
// The services of this machine as an installer sees them: looked up, created (a systemd unit
// that is not enabled, so it runs only when started), started, stopped and deleted. Tests replace
// the manager; a setting can name another controller for a whole program.
#include <string>

namespace service {

enum class ServiceState { Unknown, Stopped, StopPending, Running };

// What a created service runs: its program (a path) with no arguments, as root.
struct ServiceConfig {
    std::string name, display_name, program;
};

class ServiceManager {
  public:
    virtual ~ServiceManager() = default;
    // False when the manager itself cannot be reached.
    virtual bool Available();
    // True when the service is known (its unit exists, or systemd has it).
    virtual bool Exists(const std::string& name);
    // Sends the stop control; false when the service is unknown or refused it.
    virtual bool Stop(const std::string& name);
    virtual ServiceState Query(const std::string& name);
    virtual bool Start(const std::string& name);
    // Writes the unit (not enabled) and has systemd read it; false when it cannot be written.
    virtual bool Create(const ServiceConfig& config);
    virtual bool Delete(const std::string& name);
};

// The unit of a created service.
std::string service_unit_text(const ServiceConfig& config, const std::string& user);

// The manager in use: one a test set, else the controller library named by
// $ZOV_SERVICE_CONTROLLER (a shared library exporting
// `extern "C" service::ServiceManager* zov_service_controller()`), else systemd's. Null goes
// back.
ServiceManager& CurrentServiceManager();
void SetServiceManager(ServiceManager* manager);

// Files replaced at the next start: the lines target=source of the section [rename] of
// "wininit.ini" in the folder are carried out in order (target "NUL" deletes the source) and the
// section is emptied. The boot unit below runs it once at every start.
struct RenameResult {
    int done = 0;
    int failed = 0;
};
RenameResult ApplyPendingRenames(const std::string& windows_folder);

// The one-shot unit that applies the renames at start-up: it runs the program with the folder.
std::string pending_rename_unit_text(const std::string& program, const std::string& windows_folder);
// Writes that unit ("zov-pending-renames.service", 0644) into the units' folder of
// unit_settings(); false when it cannot be written.
bool install_pending_rename_unit(const std::string& program, const std::string& windows_folder);

}  // namespace service
