#include "service_manager.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "service/systemd.h"

namespace service {

namespace {

ServiceManager* g_manager = nullptr;

// systemctl's exit status for the arguments; -1 when it could not run.
int Systemctl(const std::vector<std::string>& arguments) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        std::vector<char*> argv;
        static char name[] = "systemctl";
        argv.push_back(name);
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execvp("systemctl", argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

bool IsRenameHeader(const std::string& line) {
    const std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return false;
    std::string name = t.substr(1, t.size() - 2);
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    return name == "rename";
}

}  // namespace

bool ServiceManager::Available() { return Systemctl({"--version"}) == 0; }

bool ServiceManager::Exists(const std::string& name) {
    if (::access((unit_settings().folder + "/" + unit_file_name(name)).c_str(), F_OK) == 0)
        return true;
    // systemd knows units of other folders too (a packaged web server's, say).
    return Systemctl({"cat", unit_file_name(name)}) == 0;
}

bool ServiceManager::Start(const std::string& name) {
    return Systemctl({"start", "--no-block", unit_file_name(name)}) == 0;
}

std::string service_unit_text(const ServiceConfig& config, const std::string& user) {
    std::ostringstream text;
    text << "[Unit]\nDescription=" << config.display_name << "\n\n[Service]\nType=simple\nExecStart="
         << config.program << "\nUser=" << user << "\nKillSignal=SIGTERM\n";
    return text.str();
}

bool ServiceManager::Create(const ServiceConfig& config) {
    const UnitSettings settings = unit_settings();
    const std::string path = settings.folder + "/" + unit_file_name(config.name);
    const std::string work = path + ".new";
    {
        std::ofstream out(work, std::ios::trunc);
        out << service_unit_text(config, settings.user);
        if (!out) return false;
    }
    if (std::rename(work.c_str(), path.c_str()) != 0) return false;
    Systemctl({"daemon-reload"});
    return true;
}

bool ServiceManager::Delete(const std::string& name) {
    if (!remove_unit(unit_settings(), name)) return false;
    Systemctl({"daemon-reload"});
    return true;
}

bool ServiceManager::Stop(const std::string& name) {
    return Systemctl({"stop", "--no-block", unit_file_name(name)}) == 0;
}

ServiceState ServiceManager::Query(const std::string& name) {
    const int active = Systemctl({"is-active", "--quiet", unit_file_name(name)});
    if (active == 0) return ServiceState::Running;
    return active < 0 ? ServiceState::Unknown : ServiceState::Stopped;
}

static ServiceManager* LoadController() {
    const char* library = std::getenv("ZOV_SERVICE_CONTROLLER");
    if (!library || !*library) return nullptr;
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "service controller %s: %s\n", library, ::dlerror());
        return nullptr;
    }
    using Entry = ServiceManager* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, "zov_service_controller"));
    return entry ? entry() : nullptr;
}

ServiceManager& CurrentServiceManager() {
    static ServiceManager system;
    static ServiceManager* const controller = LoadController();
    if (g_manager) return *g_manager;
    return controller ? *controller : system;
}

void SetServiceManager(ServiceManager* manager) { g_manager = manager; }

RenameResult ApplyPendingRenames(const std::string& windows_folder) {
    RenameResult result;
    const std::string path = windows_folder + "/wininit.ini";
    std::ifstream in(path);
    if (!in) return result;
    std::string kept, line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!Trim(line).empty() && Trim(line).front() == '[') inside = IsRenameHeader(line);
        if (!inside) {
            kept += line + "\n";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string target = Trim(line.substr(0, equals));
        const std::string source = Trim(line.substr(equals + 1));
        const bool ok = target == "NUL" ? ::unlink(source.c_str()) == 0
                                        : ::rename(source.c_str(), target.c_str()) == 0;
        ++(ok ? result.done : result.failed);
    }
    in.close();
    const std::string work = path + ".new";
    {
        std::ofstream out(work, std::ios::trunc);
        out << kept;
        if (!out) return result;
    }
    std::rename(work.c_str(), path.c_str());
    return result;
}

std::string pending_rename_unit_text(const std::string& program,
                                     const std::string& windows_folder) {
    std::ostringstream text;
    text << "[Unit]\nDescription=Files replaced at start-up\nDefaultDependencies=no\n"
         << "After=local-fs.target\nBefore=multi-user.target\n\n"
         << "[Service]\nType=oneshot\nExecStart=" << program << " " << windows_folder << "\n\n"
         << "[Install]\nWantedBy=multi-user.target\n";
    return text.str();
}

bool install_pending_rename_unit(const std::string& program, const std::string& windows_folder) {
    const std::string path = unit_settings().folder + "/zov-pending-renames.service";
    const std::string work = path + ".new";
    {
        std::ofstream out(work, std::ios::trunc);
        out << pending_rename_unit_text(program, windows_folder);
        if (!out) return false;
    }
    return std::rename(work.c_str(), path.c_str()) == 0;
}

}  // namespace service
