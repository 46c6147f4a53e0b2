// A service controller for runs without systemd: services are files in $ZOV_SERVICE_STATE (a
// folder; a file per service holding its state and program), every call is recorded, and
// $ZOV_SERVICE_REFUSE names one call ("create", "start", ...) that fails.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "peer_log.h"
#include "service/service_manager.h"

namespace {

namespace fs = std::filesystem;

class Recorder final : public service::ServiceManager {
  public:
    bool Available() override { return Allowed("open"); }
    bool Exists(const std::string& name) override { return fs::exists(File(name)); }
    bool Stop(const std::string& name) override {
        setup_peers::Record("service stop " + name);
        return Exists(name) && Allowed("stop") && Set(name, "stopped");
    }
    service::ServiceState Query(const std::string& name) override {
        std::ifstream in(File(name));
        std::string state;
        if (!std::getline(in, state)) return service::ServiceState::Unknown;
        return state == "running" ? service::ServiceState::Running : service::ServiceState::Stopped;
    }
    bool Start(const std::string& name) override {
        setup_peers::Record("service start " + name);
        return Exists(name) && Allowed("start") && Set(name, "running");
    }
    bool Create(const service::ServiceConfig& config) override {
        setup_peers::Record("service create " + config.name + " " + config.program);
        if (!Allowed("create")) return false;
        std::ofstream(File(config.name)) << "stopped\n" << config.program << "\n";
        return Exists(config.name);
    }
    bool Delete(const std::string& name) override {
        setup_peers::Record("service delete " + name);
        return Allowed("delete") && fs::remove(File(name));
    }

  private:
    static fs::path File(const std::string& name) {
        const char* folder = std::getenv("ZOV_SERVICE_STATE");
        return fs::path(folder ? folder : ".") / name;
    }
    static bool Allowed(const char* call) {
        const char* refuse = std::getenv("ZOV_SERVICE_REFUSE");
        return !refuse || std::string(refuse) != call;
    }
    bool Set(const std::string& name, const char* state) {
        std::string program;
        {
            std::ifstream in(File(name));
            std::getline(in, program);
            std::getline(in, program);
        }
        std::ofstream(File(name)) << state << "\n" << program << "\n";
        return true;
    }
};

}  // namespace

extern "C" service::ServiceManager* zov_service_controller() {
    static Recorder recorder;
    return &recorder;
}
