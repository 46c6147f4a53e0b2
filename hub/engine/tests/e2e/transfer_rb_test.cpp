// The block file transfer against the system's YMODEM receiver: the engine's serial line on one
// pseudo-terminal, rb on another, the two far ends joined by a relay that runs inside the
// engine's waits (the manual clock's wait hook).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "serial/port_names.h"
#include "serial/pty_pair.h"
#include "serial_port.h"
#include "tests/base_fixture.h"

extern char** environ;

namespace orlen::testing {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RbTransfer : public EngineTest {
  protected:
    void TearDown() override {
        win32::clock::set_manual_wait_hook({});
        if (child > 0) {
            ::kill(child, SIGTERM);
            int status = 0;
            ::waitpid(child, &status, 0);
        }
        if (heldNear >= 0) ::close(heldNear);
        serial::clear_port_paths();
        EngineTest::TearDown();
    }

    // Starts the program in the directory with its standard input and output on the near end
    // of the program's pseudo-terminal.
    void Spawn(const std::vector<std::string>& args, const std::string& directory) {
        heldNear = ::open(programSide.device_path().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(heldNear, 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
        posix_spawn_file_actions_addopen(&actions, 0, programSide.device_path().c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, 0, 1);
        posix_spawn_file_actions_addopen(&actions, 2, (folder + "/lrzsz.log").c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int rc = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(rc, 0);
    }

    // Moves what either side wrote to the other; when both are quiet, gives the program a
    // moment to answer.
    void Relay() {
        bool moved = false;
        for (int round = 0; round < 2; ++round) {
            const std::string fromProgram = programSide.read_available();
            if (!fromProgram.empty()) {
                engineSide.write(fromProgram);
                moved = true;
            }
            const std::string fromEngine = engineSide.read_available();
            if (!fromEngine.empty()) {
                programSide.write(fromEngine);
                moved = true;
            }
        }
        if (moved) return;
        const std::string late = programSide.read_exact(1, 10);
        if (!late.empty()) engineSide.write(late);
    }

    int ProgramExit() {
        int status = -1;
        if (child > 0) {
            ::waitpid(child, &status, 0);
            child = -1;
        }
        return status;
    }

    serial::PtyPair engineSide, programSide;
    pid_t child = -1;
    int heldNear = -1;
};

TEST_F(RbTransfer, RbWritesTheFileTheHeaderNames) {
    std::string content(300, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + 1);
    const std::string receiveDir = folder + "/rcv";
    std::filesystem::create_directories(receiveDir);
    Spawn({"/usr/bin/rb", "--ymodem"}, receiveDir);

    ASSERT_TRUE(serial::set_port_path(1, engineSide.device_path()));
    win32::clock::set_manual_wait_hook([this] { Relay(); });
    E().engineMode = 1;
    CSerialPort line;
    SerialConfig config;
    config.baudIndex = 5;
    config.dataBits = 0x0C00;
    config.parity = 0;
    line.SetConfig(config);
    ASSERT_TRUE(line.Open());
    const Byte empty[1] = {0};
    ShowProgressWindow(nullptr, empty, 1);
    line.SetSendLength(300);
    const std::string header = std::string("REPORT.DAT") + '\0' + "300";
    ASSERT_TRUE(line.BeginTransfer(reinterpret_cast<const Byte*>(header.data()),
                                   std::int32_t(header.size())));
    ASSERT_TRUE(line.TransferData(reinterpret_cast<const Byte*>(content.data()), 300));
    ASSERT_TRUE(line.TransferData(nullptr, 0));
    line.Close();

    const int status = ProgramExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(folder + "/lrzsz.log");
    // One file under the header's name (this rb keeps its capitals), with the data alone: the
    // header's length cuts the padding off.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(receiveDir))
        names.push_back(e.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0] == "REPORT.DAT" || names[0] == "report.dat") << names[0];
    const std::string received = ReadFile(receiveDir + "/" + names[0]);
    EXPECT_TRUE(received == content) << received.size();
}

}  // namespace
}  // namespace orlen::testing
