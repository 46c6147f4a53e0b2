#pragma once
// The wizard run without a toolkit: a scripted screen, a services stand-in and a temporary root
// for every folder and the registry.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>

#include "auth/groups.h"
#include "pages.h"
#include "path.h"
#include "registry/registry.h"
#include "sample_package.h"
#include "service/service_manager.h"
#include "setup_app.h"
#include "win32/clock.h"

namespace setup {
namespace testing_support {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The screen, scripted: message boxes answer from a queue (Yes when it is empty) and are kept.
class ScriptUi : public SetupUi {
  public:
    bool MessageBox(const std::string& text, const std::string&, BoxKind, BoxIcon) override {
        messages.push_back(text);
        return Answer();
    }
    void ShowPage(CWizardPage&) override {}
    void HidePage(CWizardPage&) override {}
    void PostStep() override { pending = true; }
    bool InsertDiskette(CInsertDisketteDialog& dialog) override {
        diskettes.push_back(dialog.Prompt());
        return false;
    }
    bool ConfirmDiskSpace(const CDiskSpaceDialog& dialog) override {
        space_asked.push_back(dialog.m_required);
        return Answer();
    }
    bool ErrorDialog(const ErrorReport& report) override {
        errors.push_back(report);
        return Answer();
    }
    void EndWizard() override { ended = true; }

    bool Answer() {
        if (answers.empty()) return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }

    std::deque<bool> answers;
    std::vector<std::string> messages, diskettes;
    std::vector<std::uint64_t> space_asked;
    std::vector<ErrorReport> errors;
    bool pending = false, ended = false;
};

// Services kept in a map: a stop passes through two stop-pending answers; every call recorded.
class FakeServices : public service::ServiceManager {
  public:
    bool Available() override { return available; }
    bool Exists(const std::string& name) override { return states.count(name) != 0; }
    bool Stop(const std::string& name) override {
        calls.push_back("stop " + name);
        stopped.push_back(name);
        if (!Exists(name)) return false;
        states[name] = service::ServiceState::Stopped;
        pending = 2;
        return true;
    }
    service::ServiceState Query(const std::string& name) override {
        if (pending > 0) {
            --pending;
            return service::ServiceState::StopPending;
        }
        const auto found = states.find(name);
        return found == states.end() ? service::ServiceState::Unknown : found->second;
    }
    bool Start(const std::string& name) override {
        calls.push_back("start " + name);
        if (!Exists(name) || refuse == "start") return false;
        states[name] = service::ServiceState::Running;
        return true;
    }
    bool Create(const service::ServiceConfig& config) override {
        calls.push_back("create " + config.name + " " + config.program);
        if (refuse == "create") return false;
        states[config.name] = service::ServiceState::Stopped;
        return true;
    }
    bool Delete(const std::string& name) override {
        calls.push_back("delete " + name);
        return states.erase(name) != 0;
    }
    std::map<std::string, service::ServiceState> states;
    std::vector<std::string> calls, stopped;
    std::string refuse;
    bool available = true;
    int pending = 0;
};

class TightSpace : public DiskSpace {
  public:
    std::uint64_t FreeBytes(const std::string&) const override { return 100; }
    std::uint32_t ClusterSize(const std::string&) const override { return 4096; }
};

class WizardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("setup_wizard_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        for (const char* d : {"windows", "system", "programs", "locks", "main"})
            fs::create_directories(root_ / d);
        ::setenv("ZOV_WINDOWS_DIR", (root_ / "windows").c_str(), 1);
        ::setenv("ZOV_SYSTEM_DIR", (root_ / "system").c_str(), 1);
        ::setenv("ZOV_PROGRAMS_DIR", (root_ / "programs").c_str(), 1);
        ::setenv("ZOV_SYSTEMD_UNIT_DIR", (root_ / "locks").c_str(), 1);
        const std::string opener = (root_ / "open.sh").string();
        std::ofstream(opener) << "#!/bin/sh\necho \"$@\" >> " << (root_ / "opened").string()
                              << "\n";
        fs::permissions(opener, fs::perms::owner_all);
        ::setenv("ZOV_SHELL_OPEN", opener.c_str(), 1);
        registry::set_root((root_ / "registry").string());
        auth::SetProcessAdministratorCheck([] { return true; });
        ASSERT_TRUE(setup_archive::WriteSamplePackage((root_ / "pkg").string()));
        win32::clock::use_manual({2026, 12, 30, 8, 0, 0, 3});
        win32::clock::set_manual_wait_hook({});
        service::SetServiceManager(&services_);
        // The package's component server, where the package names it.
        fs::create_directories(root_ / "main/cgi-bin");
        fs::create_symlink(std::string(SETUP_PEER_DIR) + "/libpscomgood.so",
                           root_ / "main/cgi-bin/libpscomgood.so");
        const std::string secret = (root_ / "secret").string();
        std::ofstream(secret) << "abc123\n";
        ::setenv("ZOV_SETUP_ENCRYPTION_FILE", secret.c_str(), 1);
        ::setenv("ZOV_SETUP_PEER_LOG", (root_ / "peers.log").c_str(), 1);
    }
    void TearDown() override {
        service::SetServiceManager(nullptr);
        ::unsetenv("ZOV_SETUP_ENCRYPTION_FILE");
        ::unsetenv("ZOV_SETUP_PEER_LOG");
        ::unsetenv("ZOV_SYSTEMD_UNIT_DIR");
        SetDiskSpace(nullptr);
        auth::SetProcessAdministratorCheck({});
        registry::set_root("");
        win32::clock::use_real();
        fs::remove_all(root_);
    }

    std::unique_ptr<CSetupApp> App() {
        return std::make_unique<CSetupApp>(ui_, (root_ / "bin/setup").string(),
                                           (root_ / "locks").string());
    }
    std::string Package() const { return (root_ / "pkg/disk01").string(); }
    // Runs the steps as the toolkit would, until the wizard waits for the user or ends.
    void Pump(CSetupApp& app) {
        while (ui_.pending && !app.Ended()) {
            ui_.pending = false;
            app.RunPendingStep();
        }
    }
    // An unattended run into root/main: the location page's text is set when it comes.
    std::unique_ptr<CSetupApp> RunTo(std::vector<std::string> options, bool batch = true) {
        auto app = App();
        options.push_back("-D:" + Package());
        if (batch) options.push_back("-B");
        registry::write_string(registry::Hive::LocalMachine, kProductKey, "MainDir",
                               (root_ / "main/").string());
        EXPECT_TRUE(app->InitInstance(options));
        Pump(*app);
        return app;
    }
    fs::path Main() const { return root_ / "main"; }

    fs::path root_;
    ScriptUi ui_;
    FakeServices services_;
};

}  // namespace testing_support
}  // namespace setup
