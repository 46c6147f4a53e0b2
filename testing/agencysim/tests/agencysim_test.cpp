#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "agency_script.h"
#include "tcp_host.h"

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

TEST(AgencyScript, TheSettlementDialogueAcceptsOnlyABalancedBatch) {
    struct Case {
        const char* packet;
        long count, cents;
        const char* answer;
    } cases[] = {
        {"SETTLE\x1c"
         "2\x1c"
         "173D",
         2, 1734, "ACCEPTED"},
        {"SETTLE\x1c"
         "2\x1c"
         "173D",
         2, 1735, "OUT OF BALANCE"},
        {"SETTLE\x1c"
         "3\x1c"
         "173D",
         2, 1734, "OUT OF BALANCE"},
        {"SETTLE\x1c"
         "1\x1c"
         "5}",
         1, -50, "ACCEPTED"},  // a batch of one return
        {"SETTLE\x1c"
         "1\x1c"
         "5{",
         1, -50, "OUT OF BALANCE"},
        {"SETTLE\x1c"
         "0\x1c"
         "{",
         0, 0, "ACCEPTED"},
        {"SETTLE\x1c"
         "2\x1c"
         "1734",
         2, 1734, "OUT OF BALANCE"},  // not zoned
        {"SETTLE\x1c"
         "2",
         2, 1734, "OUT OF BALANCE"},
        {"4111\x1c"
         "2\x1c"
         "173D",
         2, 1734, "OUT OF BALANCE"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettleAnswer(c.packet, c.count, c.cents), c.answer) << Unescape(c.packet);
    Calls calls;
    std::string error;
    for (const char* bad : {"settle=2", "settle=2,x", "settle=,5", "receive=X",
                            "receive=nak=", "receive=C,cancel=1z"})
        EXPECT_FALSE(AddStep(bad, {}, calls, error)) << bad;
    for (const char* good : {"settle=2,1734", "receive", "receive=NAK,nak=0,nak=2,cancel=3"})
        EXPECT_TRUE(AddStep(good, {}, calls, error)) << good << ": " << error;
    EXPECT_EQ(calls.steps, 4);  // settle reads the packet and answers it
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
    EXPECT_EQ(Read("/record"), "411111******1111{FS}1227{FS}1234\n") << "no card number in full";
    struct stat st {};
    ASSERT_EQ(::stat((dir_ + "/record").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AgencySim, AnswersGoBackInAnyOrderEachNamingItsRequest) {
    const HostRun run =
        RunHost({"--record", dir_ + "/record", "expect", "expect", "answer=APPROVED{FS}{#2.2}",
                 "answer=DECLINED{FS}{#1.2}{#3.1}", "--", "PROBE", "4111{FS}1234", "4222{FS}500"});
    EXPECT_EQ(run.status, 0) << run.out;
    // A packet or field that never came stands for nothing.
    EXPECT_EQ(run.out, "answer APPROVED{FS}500\nanswer DECLINED{FS}1234\n");
    EXPECT_EQ(Read("/record"), "4111{FS}1234\n4222{FS}500\n");
}

TEST_F(AgencySim, TheSettlementDialogueChecksTheTotals) {
    for (const auto& [steps, answer] : {std::pair{"settle=2,1734", "answer ACCEPTED\n"},
                                        std::pair{"settle=2,1000", "answer OUT OF BALANCE\n"}}) {
        const HostRun run = RunHost({steps, "--", "PROBE", "SETTLE{FS}2{FS}173D"});
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(run.out, answer);
    }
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

// A client of the TCP host: sends the bytes, then reads until `want` bytes came or the host
// closed; what came.
std::string Exchange(std::uint16_t port, const std::string& bytes, std::size_t want) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Only a host that is wrong keeps the client waiting this long.
    const timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string got;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size())) {
        char buffer[256];
        ssize_t n;
        while (got.size() < want && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            got.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return got;
}

TEST(TcpHost, AnswersEachRequestInItsFramingOrMakesTheTroubleAsked) {
    const std::string ff = "\xFF\xFF";
    struct Case {
        bool terminated;
        TcpTrouble trouble;
        std::string sent;
        std::string answer;  // empty: the host closed
    } cases[] = {
        {false, TcpTrouble::kNone, std::string("011\xFF\x00", 5) + "  42\x1C" "4111",
         std::string("021\xFF\x00", 5) + "42\x1C" "APPROVED\x1C" "654321\x1C"},
        {true, TcpTrouble::kNone, "short" + ff + "   7\x1C" "4111" + ff,
         "7\x1C" "APPROVED\x1C" "654321\x1C" + ff},
        {false, TcpTrouble::kBadLength, std::string("004\xFF\x00", 5) + "AB",
         std::string("012A\x00", 5) + "0123456789"},
        {false, TcpTrouble::kClose, std::string("004\xFF\x00", 5) + "AB", ""},
        {false, TcpTrouble::kNone, std::string("004A\x00", 5) + "AB", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        TcpHost host({.ports = {0, 0}, .terminated = c.terminated, .trouble = c.trouble});
        std::string error;
        ASSERT_TRUE(host.Start(error)) << error;
        // Either port answers.
        EXPECT_EQ(Exchange(host.Port(1), c.sent, std::max<std::size_t>(c.answer.size(), 1)),
                  c.answer);
    }
    std::vector<std::uint16_t> ports;
    EXPECT_TRUE(ParsePorts("9100,9101", ports));
    EXPECT_EQ(ports, (std::vector<std::uint16_t>{9100, 9101}));
    for (const char* bad : {"", "0", "65536", "1,2,3", "12a", "9100,"})
        EXPECT_FALSE(ParsePorts(bad, ports)) << bad;
}

}  // namespace
}  // namespace orlen::agencysim
