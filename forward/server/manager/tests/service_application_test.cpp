#include "manager/service_application.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

#include <filesystem>

#include "registry/registry.h"
#include "manager/process_manager.h"
#include "win32/message_box.h"

namespace {

namespace fs = std::filesystem;

int RunMain(fwd::ServiceApplication& app, std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return app.Main(static_cast<int>(args.size()), argv.data());
}

TEST(ServiceApplication, AnUnknownSwitchShowsTheUsageAndStartsNothing) {
    std::vector<win32::MessageBoxRequest> boxes;
    auto previous = win32::set_message_box_handler([&](const win32::MessageBoxRequest& box) {
        boxes.push_back(box);
        return win32::kIdOk;
    });
    fwd::ServiceApplication app;
    EXPECT_EQ(fwd::kUsageExitCode, RunMain(app, {"Tessaro", "-foo"}));
    EXPECT_EQ(fwd::kUsageExitCode, RunMain(app, {"Tessaro", "/install-not"}));
    win32::set_message_box_handler(previous);
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ("Tessaro Server - Usage:\n\tTessaro Server [-install | -remove | -debug ]\n",
              boxes[0].text);
    EXPECT_EQ(nullptr, app.GetLoop());
}

struct Ready : fwd::ServerParts {
    int fd;
    explicit Ready(int fd) : fd(fd) {}
    void Create(fwd::PROCESS_MANAGER&) override {}
    int DatabaseLogin() override { return 0; }
    int InitializeSource() override {
        const char ready = 'r';
        return ::write(fd, &ready, 1) == 1 ? 2 : 0;
    }
    void CompleteTransaction(std::unique_ptr<fwd::CTransactionRecord>) override {}
    void Destroy() override {}
};

// No link, and the start's and the stop's steps short: the child runs on the real clock.
void ConfigureQuickServer() {
    fwd::CServerConfiguration config;
    config.SetMode(0);
    for (const char* name : {"SettleInquiry", "SettlementStep", "ReleaseSettled",
                             "ControllerFirstStep", "ControllerStep", "PipeCheckStep", "StartStep",
                             "Step", "StartDevicesPause"})
        config.SetInterval(name, 100);
}

TEST(ServiceApplication, UnderDebugAStopSignalEndsTheServerWithZero) {
    std::string pattern = (fs::temp_directory_path() / "tessaro-debug-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const fs::path dir = pattern;
    int ready[2];
    ASSERT_EQ(0, ::pipe(ready));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        registry::set_root((dir / "hives").string());
        ConfigureQuickServer();
        Ready parts(ready[1]);
        fwd::PROCESS_MANAGER server(parts);
        std::vector<std::string> args = {"Tessaro", "-DEBUG"};
        ::_exit(RunMain(server, args));
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(1, ::read(ready[0], &byte, 1));
    ::close(ready[0]);
    ASSERT_EQ(0, ::kill(child, SIGTERM));
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    fs::remove_all(dir);
}

TEST(ServiceApplication, InstallWritesTheUnitAndTheEventSourceAndRemoveDeletesThem) {
    std::string pattern = (fs::temp_directory_path() / "tessaro-install-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const fs::path dir = pattern;
    registry::set_root((dir / "hives").string());
    ::setenv("ZOV_SYSTEMD_UNIT_DIR", dir.c_str(), 1);
    std::vector<std::string> texts;
    auto previous = win32::set_message_box_handler([&](const win32::MessageBoxRequest& box) {
        texts.push_back(box.text);
        return win32::kIdOk;
    });
    fwd::ServiceApplication app;
    EXPECT_EQ(0, RunMain(app, {"Tessaro", "/INSTALL"}));
    EXPECT_TRUE(fs::exists(dir / "tessaro-server.service"));
    using registry::Hive;
    EXPECT_EQ(7, registry::read_integer(Hive::LocalMachine, fwd::kEventSourceKey, "TypesSupported"));
    EXPECT_EQ(0, RunMain(app, {"Tessaro", "-remove"}));
    EXPECT_FALSE(fs::exists(dir / "tessaro-server.service"));
    EXPECT_FALSE(registry::key_exists(Hive::LocalMachine, fwd::kEventSourceKey));
    EXPECT_EQ(1, RunMain(app, {"Tessaro", "-remove"}));
    win32::set_message_box_handler(previous);
    ASSERT_LE(3u, texts.size());
    EXPECT_EQ("Tessaro Server installed.", texts[0]);
    EXPECT_EQ("Tessaro Server removed.", texts[1]);
    EXPECT_EQ(0u, texts[2].find("DeleteService failed - ")) << texts[2];
    // Without arguments and outside systemd nothing starts.
    ::unsetenv("INVOCATION_ID");
    EXPECT_EQ(1, RunMain(app, {"Tessaro"}));
    ::unsetenv("ZOV_SYSTEMD_UNIT_DIR");
    registry::set_root({});
    fs::remove_all(dir);
}

TEST(ServiceApplication, UnderSystemdTheServiceSaysWhenItIsReadyAndWhenItStops) {
    std::string pattern = (fs::temp_directory_path() / "tessaro-systemd-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const fs::path dir = pattern;
    const std::string name = "@tessaro-notify-" + std::to_string(::getpid());
    const int manager = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.data(), name.size());
    address.sun_path[0] = '\0';
    ASSERT_EQ(0, ::bind(manager, reinterpret_cast<sockaddr*>(&address),
                        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size())));
    int ready[2];
    ASSERT_EQ(0, ::pipe(ready));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        registry::set_root((dir / "hives").string());
        ConfigureQuickServer();
        ::setenv("INVOCATION_ID", "0123456789abcdef", 1);
        ::setenv("NOTIFY_SOCKET", name.c_str(), 1);
        Ready parts(ready[1]);
        fwd::PROCESS_MANAGER server(parts);
        ::_exit(RunMain(server, {"Tessaro"}));
    }
    ::close(ready[1]);
    const auto next = [manager] {
        char buffer[256];
        const ssize_t n = ::recv(manager, buffer, sizeof buffer, 0);
        return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    };
    std::vector<std::string> reports;
    while (reports.empty() || reports.back() != "READY=1") reports.push_back(next());
    ASSERT_EQ(0, ::kill(child, SIGTERM));
    reports.push_back(next());
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(0u, reports[0].find("EXTEND_TIMEOUT_USEC=")) << reports[0];
    EXPECT_EQ(0u, reports.back().find("STOPPING=1\nEXTEND_TIMEOUT_USEC=3000000")) << reports.back();
    ::close(manager);
    ::close(ready[0]);
    fs::remove_all(dir);
}

}  // namespace
