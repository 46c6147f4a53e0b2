// The host file transfer step against the system's own YMODEM programs: the engine on one
// pseudo-terminal, rb or sb on another, the two far ends joined by a relay that runs inside the
// engine's waits (the manual clock's wait hook). The plain YMODEM subset is used: no control
// records (named-file upload, download with settlement processor "D").
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../host_test_support.h"
#include "host/file_transfer.h"
#include "runtime/str_runtime.h"

extern char** environ;

namespace zov::testing {
namespace {

std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

struct LrzszTransfer : HostTest {
    serial::PtyPair engineSide, programSide;
    pid_t child = -1;
    bool hungUp = false;
    int heldNear = -1;  // keeps the program's terminal up after it ends, so no output is lost
    int idleAfterExit = 0;
    std::string relayLog;  // byte counts moved each way, shown when a check fails

    void TearDown() override {
        if (child > 0) {
            ::kill(child, SIGTERM);
            int status = 0;
            ::waitpid(child, &status, 0);
        }
        if (heldNear >= 0) ::close(heldNear);
        HostTest::TearDown();
    }

    // Starts the program in directory with its standard input and output on the near end of the
    // program's pseudo-terminal.
    void Spawn(const std::vector<std::string>& args, const std::string& directory) {
        heldNear = ::open(programSide.device_path().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(heldNear, 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
        posix_spawn_file_actions_addopen(&actions, 0, programSide.device_path().c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, 0, 1);
        posix_spawn_file_actions_addopen(&actions, 2, (root + "lrzsz.log").c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int rc = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(rc, 0);
    }

    // Moves what either side wrote to the other; when both are quiet, gives the program a
    // moment to answer. A while after the program has ended, the engine's line is hung up.
    void Relay() {
        if (hungUp) return;
        bool moved = false;
        for (int round = 0; round < 2; ++round) {
            const std::string fromProgram = programSide.read_available();
            if (!fromProgram.empty()) {
                engineSide.write(fromProgram);
                relayLog += "<" + std::to_string(fromProgram.size());
                moved = true;
            }
            const std::string fromEngine = engineSide.read_available();
            if (!fromEngine.empty()) {
                programSide.write(fromEngine);
                relayLog += ">" + std::to_string(fromEngine.size());
                moved = true;
            }
        }
        if (moved) return;
        const std::string late = programSide.read_exact(1, 10);
        if (!late.empty()) {
            engineSide.write(late);
            relayLog += "<" + std::to_string(late.size());
            return;
        }
        int status = 0;
        if (child > 0 && ::waitpid(child, &status, WNOHANG) == child) {
            exitStatus = status;
            child = -1;
            relayLog += " end";
            return;
        }
        // The engine gets a good while to take the program's last words before the hang-up.
        if (child < 0 && ++idleAfterExit > 20) {
            engineSide.close_far();
            hungUp = true;
        }
    }
    int exitStatus = -1;

    // Plays the host-exchange step: every "C X1" the transfer step chains is one host session
    // of the kind and text the step prepared.
    void RunTransfer(char parameter) {
        auto& g = G();
        auto& b = g.HostSessionBlock;
        b.PortNumber = 1;
        b.HostCode = "Z";
        b.ParityText = "N";
        b.LineBaudRates = {9600, 9600};
        // Generous: 10 seconds of the manual clock, which the relay moves on at about the real
        // pace while the line is quiet. A receiver's "C" that the program missed is sent again
        // after it.
        b.AnswerWait = 182;
        g.LineConnectTexts[0] = "";
        g.LineNumberTexts[0] = "";
        serial::set_port_path(1, engineSide.device_path());
        win32::clock::set_manual_wait_hook([this] { Relay(); });

        g.ChainSubCode = static_cast<unsigned char>(parameter);
        g.ProgramChain.clear();
        SpecialFileTransfer();
        for (int exchanges = 0; StrLeft(g.ProgramChain, 4) == "C X1"; ++exchanges) {
            ASSERT_LT(exchanges, 1000);
            b.Kind = g.MessageKind;
            b.RequestText = StrLeft(g.SendText, g.OutgoingLength);
            b.RequestLength = g.OutgoingLength;
            std::int32_t pause = 0, resume = 0;
            HostSessionRun(pause, resume);
            g.ExtensionValue3 = StrLeft(b.RequestText, b.RequestLength);
            g.ExtensionValue3Length = b.RequestLength;
            g.ProgramChain.erase(0, 4);
            g.ChainSubCode = '1';
            SpecialFileTransfer();
        }
        EXPECT_EQ(StrLeft(g.ProgramChain, 2), "CE");
    }

    // Waits for the program to end (it has its own time-outs) and gives its exit status.
    int ProgramExit() {
        if (child > 0) {
            int status = 0;
            ::waitpid(child, &status, 0);
            exitStatus = status;
            child = -1;
        }
        return exitStatus;
    }

    std::string ReadFile(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(LrzszTransfer, UploadIsReceivedByRb) {
    // 1024 + 128 bytes: whole blocks, so that the receiver keeps no padding (the header block
    // carries the name alone).
    const std::string content = Pattern(1152);
    Write("out/upload.dat", content);
    const std::string receiveDir = root + "rcv";
    std::filesystem::create_directories(receiveDir);
    Spawn({"/usr/bin/rb", "--ymodem", "-b"}, receiveDir);

    G().FieldValueArray[0] = root + "out/upload.dat";
    RunTransfer('Y');
    EXPECT_EQ(G().AnswerText, "OK") << relayLog << "\n" << TraceText();
    const int status = ProgramExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(root + "lrzsz.log");
    EXPECT_TRUE(ReadFile(receiveDir + "/upload.dat") == content);
}

TEST_F(LrzszTransfer, FileSentBySbIsDownloaded) {
    // Whole 1024-byte blocks (sb with 1K blocks): the engine keeps every byte of a block.
    const std::string content = Pattern(3072);
    const std::string sendDir = root + "snd";
    std::filesystem::create_directories(sendDir);
    { std::ofstream(sendDir + "/remote.dat", std::ios::binary) << content; }
    Spawn({"/usr/bin/sb", "--ymodem", "-k", "remote.dat"}, sendDir);

    G().BatchProcessorCode = 'D';
    RunTransfer('R');
    EXPECT_EQ(G().AnswerText, "OK") << relayLog << "\n" << TraceText();
    const int status = ProgramExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(root + "lrzsz.log");
    EXPECT_TRUE(Read("VANDRELL.RCV") == content) << Read("VANDRELL.RCV").size();
}

TEST_F(LrzszTransfer, FileSentBySbIn128ByteBlocksIsDownloaded) {
    // Short blocks carry control bytes that the session must hand over unchanged.
    const std::string content = Pattern(1280);
    const std::string sendDir = root + "snd";
    std::filesystem::create_directories(sendDir);
    { std::ofstream(sendDir + "/remote.dat", std::ios::binary) << content; }
    Spawn({"/usr/bin/sb", "--ymodem", "remote.dat"}, sendDir);

    G().BatchProcessorCode = 'D';
    RunTransfer('R');
    EXPECT_EQ(G().AnswerText, "OK") << relayLog << "\n" << TraceText();
    const int status = ProgramExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(root + "lrzsz.log");
    EXPECT_TRUE(Read("VANDRELL.RCV") == content) << Read("VANDRELL.RCV").size();
}

}  // namespace
}  // namespace zov::testing
