#include "shell/service_application.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "registry/registry.h"
#include "shell/process_manager.h"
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
        fwd::CServerConfiguration().SetMode(0);  // no link, no pause at start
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

}  // namespace
