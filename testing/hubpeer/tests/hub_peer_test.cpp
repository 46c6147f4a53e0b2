#include "hub_peer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "net/tcp_socket.h"
#include "net/ui_loop.h"

namespace orlen::hubpeer {
namespace {

const std::string E(1, '\x1e');

TEST(HubPeerRules, ParsesRulesPushesAndEscapes) {
    Rules rules;
    ASSERT_TRUE(ParseRules("# session\n"
                           "on KifaIA000000\\tLOGON\n"
                           "  send KifaRA000000\\tLOGON\\t\\x1e\\x1E\r\n"
                           "  pause 250\n"
                           "  close\n"
                           "  hold\n"
                           "push KifaIA000000\\tCLOSE\\x1e after KifaID002031\n",
                           rules));
    ASSERT_EQ(rules.rules.size(), 1u);
    EXPECT_EQ(rules.rules[0].prefix, "KifaIA000000\tLOGON");
    ASSERT_EQ(rules.rules[0].actions.size(), 4u);
    EXPECT_EQ(rules.rules[0].actions[0].bytes, "KifaRA000000\tLOGON\t" + E + E);
    EXPECT_EQ(rules.rules[0].actions[1].ms, 250);
    EXPECT_EQ(rules.rules[0].actions[2].kind, Action::kClose);
    EXPECT_EQ(rules.rules[0].actions[3].kind, Action::kHold);
    ASSERT_EQ(rules.pushes.size(), 1u);
    EXPECT_EQ(rules.pushes[0].bytes, "KifaIA000000\tCLOSE" + E);
    EXPECT_EQ(rules.pushes[0].after, "KifaID002031");

    const struct {
        const char* text;
        int line;
    } bad[] = {{"send x\n", 1}, {"on a\npause soon\n", 2}, {"on\n", 1}, {"push x\n", 1},
               {"on a\nshout\n", 2}};
    for (const auto& c : bad) {
        Rules r;
        int line = 0;
        EXPECT_FALSE(ParseRules(c.text, r, &line)) << c.text;
        EXPECT_EQ(line, c.line) << c.text;
    }
    EXPECT_EQ(Escape("a\tb" + E + "\\"), "a\\tb\\x1e\\\\");
    EXPECT_EQ(Unescape(Escape("x\t\x01\x1e\\y")), "x\t\x01\x1e\\y");
}

TEST(HubPeerRules, TheSampleReads) {
    std::ifstream in(HUBPEER_SAMPLE);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Rules rules;
    int line = 0;
    std::string error;
    EXPECT_TRUE(ParseRules(text, rules, &line, &error)) << line << ": " << error;
    EXPECT_FALSE(rules.rules.empty());
}

TEST(HubPeer, AnswersByRuleInTurnNumbersConnectionsAndPushesOnTheFirst) {
    Rules rules;
    ASSERT_TRUE(ParseRules("on A\nsend a1\\x1e\non A\nsend a2\\x1e\n"
                           "on D\nsend d\\x1e\nclose\n"
                           "push P\\x1e after D\n",
                           rules));
    net::UiLoop loop;
    HubPeer peer(loop, std::move(rules));
    ASSERT_EQ(peer.Listen(0), 0);

    std::string got1, got2;
    net::TcpSocket one(loop), two(loop);
    bool closed2 = false;
    one.onReceive = [&](int) {
        char b[256];
        const int n = one.Receive(b, sizeof b);
        if (n > 0) got1.append(b, n);
    };
    two.onReceive = [&](int) {
        char b[256];
        const int n = two.Receive(b, sizeof b);
        if (n > 0) got2.append(b, n);
    };
    two.onClose = [&](int) { closed2 = true; };
    ASSERT_EQ(one.Connect("127.0.0.1", peer.Port()), 0);
    // One record cut over two sends, then two in one.
    ASSERT_EQ(one.Send("A", 1), 1);
    ASSERT_TRUE(loop.RunUntil([&] { return peer.Connections() == 1; }, 5000));
    const std::string rest = E + "A" + E + "A" + E;
    ASSERT_EQ(one.Send(rest.data(), static_cast<int>(rest.size())), 5);
    ASSERT_TRUE(loop.RunUntil([&] { return got1.size() == 9; }, 5000));
    EXPECT_EQ(got1, "a1" + E + "a2" + E + "a2" + E);

    ASSERT_EQ(two.Connect("127.0.0.1", peer.Port()), 0);
    const std::string d = "D" + E;
    ASSERT_EQ(two.Send(d.data(), 2), 2);
    ASSERT_TRUE(loop.RunUntil([&] { return closed2 && got1.size() == 11; }, 5000));
    EXPECT_EQ(got2, "d" + E);
    EXPECT_EQ(got1.substr(9), "P" + E);
    EXPECT_EQ(peer.Received(2), std::vector<std::string>{"D" + E});
    EXPECT_EQ(peer.Log().front(), "1 < A\\x1e");
    EXPECT_EQ(peer.Log()[1], "1 > a1\\x1e");
    EXPECT_NE(std::find(peer.Log().begin(), peer.Log().end(), "1 > P\\x1e"), peer.Log().end());
}

TEST(HubPeer, HeldActionsGoOnOnlyWhenReleased) {
    Rules rules;
    ASSERT_TRUE(ParseRules("on H\nsend h1\\x1e\nhold\nsend h2\\x1e\n", rules));
    net::UiLoop loop;
    HubPeer peer(loop, std::move(rules));
    ASSERT_EQ(peer.Listen(0), 0);
    std::string got;
    net::TcpSocket one(loop);
    one.onReceive = [&](int) {
        char b[256];
        const int n = one.Receive(b, sizeof b);
        if (n > 0) got.append(b, n);
    };
    ASSERT_EQ(one.Connect("127.0.0.1", peer.Port()), 0);
    const std::string h = "H" + E;
    ASSERT_EQ(one.Send(h.data(), 2), 2);
    ASSERT_TRUE(loop.RunUntil([&] { return got.size() == 3; }, 5000));
    // Were it not held, h2 would come before the second record's h1.
    ASSERT_EQ(one.Send(h.data(), 2), 2);
    ASSERT_TRUE(loop.RunUntil([&] { return got.size() == 6; }, 5000));
    EXPECT_EQ(got, "h1" + E + "h1" + E);
    peer.Release();
    ASSERT_TRUE(loop.RunUntil([&] { return got.size() == 12; }, 5000));
    EXPECT_EQ(got.substr(6), "h2" + E + "h2" + E);
}

TEST(HubPeerProgram, PrintsItsPortLogsAndEndsOnSigterm) {
    const auto rulesPath =
        std::filesystem::temp_directory_path() / ("hubpeer-" + std::to_string(::getpid()));
    std::ofstream(rulesPath) << "on KifaIA000000\\tLOGON\nsend KifaRA000000\\tLOGON\\t\\x1e\n";
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::execl(HUBPEER_PROGRAM, HUBPEER_PROGRAM, rulesPath.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    FILE* lines = ::fdopen(out[0], "r");
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, lines), nullptr);
    unsigned port = 0;
    ASSERT_EQ(std::sscanf(line, "port %u", &port), 1) << line;

    net::UiLoop loop;
    net::TcpSocket client(loop);
    ASSERT_EQ(client.Connect("127.0.0.1", static_cast<std::uint16_t>(port)), 0);
    const std::string logon = "KifaIA000000\tLOGON\tFront" + E;
    ASSERT_EQ(client.Send(logon.data(), static_cast<int>(logon.size())), static_cast<int>(logon.size()));
    ASSERT_NE(std::fgets(line, sizeof line, lines), nullptr);
    EXPECT_STREQ(line, "1 < KifaIA000000\\tLOGON\\tFront\\x1e\n");
    ASSERT_NE(std::fgets(line, sizeof line, lines), nullptr);
    EXPECT_STREQ(line, "1 > KifaRA000000\\tLOGON\\t\\x1e\n");

    ::kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::fclose(lines);
    std::filesystem::remove(rulesPath);
}

}  // namespace
}  // namespace orlen::hubpeer
