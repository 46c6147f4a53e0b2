#pragma once
// The services of this machine as an installer sees them: asked for their state and stopped.
// Tests replace the manager.
#include <string>

namespace service {

enum class ServiceState { Unknown, Stopped, StopPending, Running };

class ServiceManager {
  public:
    virtual ~ServiceManager() = default;
    // Sends the stop control; false when the service is unknown or refused it.
    virtual bool Stop(const std::string& name);
    virtual ServiceState Query(const std::string& name);
};

// The manager in use: systemd's unless a test set another (null goes back).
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
