// Setup logs from outside through the removal's file, folder and path steps, every recorded
// folder inside a temporary root: nothing outside the recorded folders is touched, and the
// path loses the installation's entry once.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "install_pages.h"
#include "registry/registry.h"

namespace {

namespace fs = std::filesystem;

class NoScreen : public setup::SetupUi {
  public:
    bool MessageBox(const std::string&, const std::string&, setup::BoxKind,
                    setup::BoxIcon) override {
        return true;
    }
    void ShowPage(setup::CWizardPage&) override {}
    void HidePage(setup::CWizardPage&) override {}
    void PostStep() override {}
    bool InsertDiskette(setup::CInsertDisketteDialog&) override { return false; }
    bool ConfirmDiskSpace(const setup::CDiskSpaceDialog&) override { return false; }
    bool ErrorDialog(const setup::ErrorReport&) override { return false; }
    void EndWizard() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path root =
        fs::temp_directory_path() / ("fuzz_setup_removal_" + std::to_string(::getpid()));
    fs::remove_all(root);
    for (const char* d : {"windows", "system", "temp", "main/cgi-bin", "outside"})
        fs::create_directories(root / d);
    ::setenv("ZOV_WINDOWS_DIR", (root / "windows").c_str(), 1);
    ::setenv("ZOV_SYSTEM_DIR", (root / "system").c_str(), 1);
    ::setenv("ZOV_TEMP_DIR", (root / "temp").c_str(), 1);
    registry::set_root((root / "registry").string());
    const std::string log = (root / "windows/mtilsetup.log").string();
    {
        std::ofstream out(log, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    std::ofstream(root / "outside/keep") << "keep";
    std::ofstream(root / "main/cgi-bin/x") << "x";

    NoScreen screen;
    setup::CSetupApp app(screen, (root / "setup").string());
    app.m_bRemove = true;
    app.m_profilePath = log;
    try {
        app.m_profile.ReadDestinations(log);
        app.m_profile.ReadGroups(log);
    } catch (const setup::CInstallProfileException&) {
        return 0;
    }
    // The recorded folders, whatever the log says they are, lie inside the root here.
    const std::string main = (root / "main").string() + "/";
    for (const auto& [id, d] : std::map(app.m_profile.m_destinations.Entries()))
        if (id >= 0)
            app.m_profile.m_destinations.SetResolvedPath(
                id, id == 0 ? main : main + "d" + std::to_string(id) + "/");
    const std::string key = setup::kEnvironmentKey;
    const std::string path = "/bin;" + main + "cgi-bin;/usr/bin;" + main + "cgi-bin;";
    registry::write_string(registry::Hive::LocalMachine, key, "path", path);

    setup::CRemovalPage page(app);
    page.RemoveFiles();
    page.RemoveFolders();
    page.RemoveFromPath(main);
    if (!fs::exists(root / "outside/keep")) std::abort();
    if (registry::read_string(registry::Hive::LocalMachine, key, "path") !=
        "/bin;/usr/bin;" + main + "cgi-bin;")
        std::abort();
    registry::set_root("");
    fs::remove_all(root);
    return 0;
}
