#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "agency_script.h"

extern char** environ;

namespace orlen::agencysim {
namespace {

TEST(AgencyScript, TextsSpellControlBytesAsTheLogDoes) {
    EXPECT_EQ(Unescape("APPROVED{FS}123456"),
              "APPROVED\x1C"
              "123456");
    EXPECT_EQ(Unescape("{STX}{1c}{FE}{FF}"), std::string("\x02\x1C\xFE\x0C"));
    EXPECT_EQ(Unescape("{NOPE}{1"), "{NOPE}{1");  // names win over hexadecimal: {FF} is 0x0C
    Calls calls;
    std::string error;
    for (const char* step : {"expect", "answer=A", "next", "spoil=B", "silence"})
        ASSERT_TRUE(AddStep(step, {}, calls, error)) << step;
    EXPECT_EQ(calls.hosts.size(), 2u);
    EXPECT_EQ(calls.steps, 4);
    EXPECT_FALSE(AddStep("answer", {}, calls, error));
    EXPECT_FALSE(AddStep("expect=x", {}, calls, error));
    EXPECT_EQ(error, "unknown step \"expect=x\"");
}

struct HostRun {
    int status = -1;
    std::string out;
};

// Runs orlen-agencysim with the steps and the probe (with its arguments) as its program.
HostRun RunHost(std::vector<std::string> args) {
    const std::string probe = ORLEN_AGENCYSIM_PROBE;
    std::vector<std::string> argv = {ORLEN_AGENCYSIM};
    argv.insert(argv.end(), args.begin(), args.end());
    for (auto& a : argv)
        if (a == "PROBE") a = probe;
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    HostRun run;
    const int spawned = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned == 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(out[0], buffer, sizeof buffer)) > 0) run.out.append(buffer, n);
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(out[0]);
    return run;
}

class AgencySim : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/orlen-agencysim-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        for (const char* name : {"/record", "/log"}) unlink((dir_ + name).c_str());
        rmdir(dir_.c_str());
    }
    std::string Read(const char* name) {
        std::ifstream in(dir_ + name);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::string dir_;
};

TEST_F(AgencySim, CheckedPacketGetsAGoodAnswer) {
    const HostRun run =
        RunHost({"--record", dir_ + "/record", "expect", "answer=APPROVED{FS}123456", "--", "PROBE",
                 "4111111111111111{FS}1227{FS}1234"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "answer APPROVED{FS}123456\n");
    EXPECT_EQ(Read("/record"), "4111111111111111{FS}1227{FS}1234\n");
}

TEST_F(AgencySim, SpoiledAnswerReachesTheProgram) {
    const HostRun run = RunHost({"expect", "spoil=APPROVED{FS}123456", "--", "PROBE", "X"});
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(run.out, "bad check APPROVED{FS}123456\n");
}

TEST_F(AgencySim, ABadCheckFromTheProgramFailsTheHost) {
    const HostRun run = RunHost({"--log", dir_ + "/log", "expect", "answer=A", "--", "PROBE",
                                 "--spoil", "--wait", "1", "X"});
    // The host stopped at the packet; the program waited in vain.
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.out.find("no answer\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("orlen-agencysim: host 0 step 0 expect_frame"), std::string::npos)
        << run.out;
    EXPECT_NE(Read("/log").find("<< {STX}X{ETX}"), std::string::npos) << Read("/log");
}

TEST_F(AgencySim, SilenceAnswersNothingAndTakesWhatComes) {
    const HostRun run =
        RunHost({"--log", dir_ + "/log", "expect", "silence", "--", "PROBE", "--wait", "1", "X"});
    // Every step ran: the program's own status is the result.
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_EQ(run.out, "no answer\n");
    EXPECT_NE(Read("/log").find("expect_hang_up: ok"), std::string::npos) << Read("/log");
}

TEST_F(AgencySim, StepsLeftOverFailASuccessfulProgram) {
    const HostRun run = RunHost({"expect", "answer=A", "expect", "--", "PROBE", "X"});
    EXPECT_EQ(run.status, 3) << run.out;
    EXPECT_NE(run.out.find("host 0 step 2 expect_frame: line closed"), std::string::npos)
        << run.out;
}

TEST_F(AgencySim, AProgramThatNeverOpensTheLineFailsTheHost) {
    const HostRun run = RunHost({"expect", "--", "true"});
    EXPECT_EQ(run.status, 3) << run.out;
    EXPECT_NE(run.out.find("the program ended after 0 of 1 steps"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace orlen::agencysim
