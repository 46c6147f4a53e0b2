#include "web/extension_host.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "curl.h"
#include "webhost_child.h"

namespace {

using webtest::Curl;

class ExtensionHost : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error, description;
        ASSERT_TRUE(web::MountExtension(host_, "/ext", ZOV_TEST_EXTENSION, &error, &description))
            << error;
        EXPECT_EQ(description, "Test Extension");
        ASSERT_TRUE(host_.Start());
        base_ = "http://127.0.0.1:" + std::to_string(host_.port()) + "/ext";
    }
    web::CgiHost host_;
    std::string base_;
};

TEST_F(ExtensionHost, HandsTheExtensionTheRequestAndSendsItsAnswer) {
    // Past the read-ahead, so that the rest of the body comes through ReadClient.
    const auto file =
        std::filesystem::temp_directory_path() / ("exthost-" + std::to_string(getpid()));
    const std::string posted(web::kExtensionReadAhead + 5000, 'p');
    std::ofstream(file, std::ios::binary) << posted;
    const std::string r = Curl("-H 'Content-Type: application/set-payment' --data-binary @" +
                               file.string() + " '" + base_ + "/more?x=1'");
    std::filesystem::remove(file);
    EXPECT_EQ(r.rfind("HTTP/1.1 201 ", 0), 0u) << r.substr(0, 200);
    for (const std::string& line :
         {std::string("X-Type: application/set-payment\r\n"), std::string("X-Path: /more\r\n"),
          "X-Ahead: " + std::to_string(web::kExtensionReadAhead) + "\r\n",
          "Content-Length: " + std::to_string(posted.size() + 2) + "\r\n"})
        EXPECT_NE(r.find(line), std::string::npos) << line;
    EXPECT_EQ(r.find("Content-Length: 1\r\n"), std::string::npos);
    EXPECT_EQ(r.substr(r.find("\r\n\r\n") + 4), "[" + posted + "]");
}

TEST_F(ExtensionHost, AnUnansweredOrUnreadableAnswerIs500WithNoBody) {
    for (const char* query : {"silent", "badheader"}) {
        SCOPED_TRACE(query);
        const std::string r = Curl("'" + base_ + "?" + query + "'");
        EXPECT_EQ(r.rfind("HTTP/1.1 500 ", 0), 0u) << r;
        EXPECT_EQ(r.substr(r.find("\r\n\r\n") + 4), "");
    }
    const std::string r = Curl("'" + base_ + "?write'");
    EXPECT_EQ(r.rfind("HTTP/1.1 200 ", 0), 0u) << r;
    EXPECT_EQ(r.substr(r.find("\r\n\r\n") + 4), "write");
}

TEST(MountExtension, RefusesALibraryThatIsNoExtension) {
    web::CgiHost host;
    std::string error;
    EXPECT_FALSE(web::MountExtension(host, "/x", "/nonexistent/libnothing.so", &error));
    EXPECT_FALSE(error.empty());
    // A library without the entries.
    EXPECT_FALSE(web::MountExtension(host, "/x", "libm.so.6", &error));
    EXPECT_NE(error.find("not a web extension"), std::string::npos) << error;
}

}  // namespace

namespace {

using webtest::Clock;
using webtest::WebHostChild;
using namespace std::chrono_literals;

const std::string kMount = std::string("/ext=") + ZOV_TEST_EXTENSION;

// The host program as a child: it says where it listens, serves the extension, and ends with
// status 0 on SIGTERM.
TEST(WebHostProgram, ServesItsMountsUntilTerminated) {
    WebHostChild host;
    ASSERT_TRUE(host.Start({kMount}, {})) << host.said();
    EXPECT_NE(host.said().find("zov-webhost: /ext: Test Extension\n"), std::string::npos)
        << host.said();
    EXPECT_NE(host.said().find("header time-out 10 s, idle time-out 30 s\n"), std::string::npos)
        << host.said();
    const std::string r = Curl("'http://127.0.0.1:" + std::to_string(host.port()) + "/ext?write'");
    EXPECT_EQ(r.substr(r.find("\r\n\r\n") + 4), "write") << r;
    EXPECT_EQ(host.Stop(), 0);
}

const std::string kWrite = "GET /ext?write HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n";

// Idle connections hold a descriptor each and no thread: a client is answered beside them at
// once, without waiting for any of them to time out.
TEST(WebHostProgram, ServesBesideManyIdleConnectionsOnAFewThreads) {
    WebHostChild host;
    ASSERT_TRUE(host.Start({kMount}, {"ZOV_WEB_MAX_CONNECTIONS=300", "ZOV_WEB_HEADER_TIMEOUT=120",
                                      "ZOV_WEB_IDLE_TIMEOUT=120"}))
        << host.said();
    const std::size_t before = host.descriptors();
    std::vector<int> idle;
    for (int i = 0; i < 250; ++i) {
        idle.push_back(webtest::Connect(host.port(), "GET /ext?write HTTP/1.1\r\n"));
        ASSERT_GE(idle.back(), 0);
    }
    for (const auto until = Clock::now() + 60s;
         host.descriptors() < before + idle.size() && Clock::now() < until;)
        ::poll(nullptr, 0, 20);
    EXPECT_GE(host.descriptors(), before + idle.size());
    EXPECT_LE(host.threads(), 6u);

    const auto asked = Clock::now();
    const int client = webtest::Connect(host.port(), kWrite);
    ASSERT_GE(client, 0);
    const std::string r = webtest::ReadToClose(client, 60s);
    ::close(client);
    EXPECT_EQ(r.rfind("HTTP/1.1 200 ", 0), 0u) << r;
    EXPECT_EQ(r.substr(r.find("\r\n\r\n") + 4), "write");
    EXPECT_LT(Clock::now() - asked, 60s);
    EXPECT_LE(host.threads(), 8u);
    for (const int fd : idle) ::close(fd);
}

// With every connection taken, a client waits to be accepted until a slot frees. A silent
// client and one that trickles its header block are cut off at the header time-out, one that
// sends less of its body than it announced at the idle time-out.
TEST(WebHostProgram, CutsOffSlowClientsAtTheTimeOutsAndServesTheNextOne) {
    WebHostChild host;
    ASSERT_TRUE(host.Start({kMount}, {"ZOV_WEB_MAX_CONNECTIONS=3", "ZOV_WEB_HEADER_TIMEOUT=2",
                                      "ZOV_WEB_IDLE_TIMEOUT=2"}))
        << host.said();
    EXPECT_NE(host.said().find("3 connections at once, header time-out 2 s, idle time-out 2 s\n"),
              std::string::npos)
        << host.said();
    struct Client {
        Client(const char* n, std::string f, bool t) : name(n), first(std::move(f)), trickles(t) {}
        const char* name;
        std::string first;
        bool trickles;
        int fd = -1;
        Clock::time_point sent{}, closed{};
        int trickled = 0;
        std::string answer;
    } clients[] = {
        {"silent", "GET /ext?write HTTP/1.1\r\n", false},
        {"trickling", "GET /ext?write HTTP/1.1\r\nX", true},
        {"short body", "POST /ext HTTP/1.1\r\nHost: h\r\nContent-Length: 100000\r\n\r\nabc", false},
        {"next", kWrite, false},
    };
    for (Client& c : clients) {
        c.fd = webtest::Connect(host.port(), c.first);
        ASSERT_GE(c.fd, 0) << c.name;
        c.sent = Clock::now();
    }
    // One byte of a header line every half second from the trickling client, until every
    // connection has been closed by the host.
    auto nextByte = Clock::now() + 500ms;
    for (const auto until = Clock::now() + 60s; Clock::now() < until;) {
        std::vector<pollfd> open;
        for (const Client& c : clients)
            if (c.closed == Clock::time_point{}) open.push_back({c.fd, POLLIN, 0});
        if (open.empty()) break;
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(nextByte - Clock::now());
        ::poll(open.data(), open.size(), static_cast<int>(std::max<long>(wait.count(), 0)));
        for (Client& c : clients) {
            if (c.closed != Clock::time_point{}) continue;
            char buffer[4096];
            const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) c.answer.append(buffer, static_cast<std::size_t>(n));
            if (n == 0 || (n < 0 && errno != EAGAIN)) c.closed = Clock::now();
        }
        if (Clock::now() >= nextByte) {
            nextByte += 500ms;
            for (Client& c : clients)
                if (c.trickles && c.closed == Clock::time_point{} &&
                    ::send(c.fd, "x", 1, MSG_NOSIGNAL) == 1) {
                    ++c.trickled;
                    c.sent = Clock::now();
                }
        }
    }
    EXPECT_LE(host.threads(), 6u);
    for (Client& c : clients) {
        SCOPED_TRACE(c.name);
        ::close(c.fd);
        EXPECT_NE(c.closed, Clock::time_point{});
    }
    const Client &silent = clients[0], &trickling = clients[1], &shortBody = clients[2],
                 &next = clients[3];
    EXPECT_GE(silent.closed - silent.sent, 1900ms);
    EXPECT_EQ(silent.answer, "");
    // It was never idle for as long as the idle time-out, yet its header block was late.
    EXPECT_GE(trickling.trickled, 2);
    EXPECT_EQ(trickling.answer, "");
    EXPECT_GE(shortBody.closed - shortBody.sent, 1900ms);
    EXPECT_EQ(shortBody.answer, "");
    EXPECT_EQ(next.answer.rfind("HTTP/1.1 200 ", 0), 0u) << next.answer;
    EXPECT_EQ(next.answer.substr(next.answer.find("\r\n\r\n") + 4), "write");
    EXPECT_EQ(host.Stop(), 0);
}

}  // namespace
