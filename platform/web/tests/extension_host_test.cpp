#include "web/extension_host.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "curl.h"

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

// The host program as a child: it says where it listens, serves the extension, and ends with
// status 0 on SIGTERM.
TEST(WebHostProgram, ServesItsMountsUntilTerminated) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        const std::string mount = std::string("/ext=") + ZOV_TEST_EXTENSION;
        ::execl(ZOV_WEBHOST, ZOV_WEBHOST, mount.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string said;
    char c;
    while (said.find("listening on 127.0.0.1:") == std::string::npos || said.back() != '\n') {
        if (::read(out[0], &c, 1) != 1) break;
        said += c;
    }
    ::close(out[0]);
    EXPECT_NE(said.find("zov-webhost: /ext: Test Extension\n"), std::string::npos) << said;
    const std::size_t at = said.find("127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << said;
    const std::string port = said.substr(at + 10, said.find('\n', at) - at - 10);
    const std::string r = Curl("'http://127.0.0.1:" + port + "/ext?write'");
    EXPECT_EQ(r.substr(r.find("\r\n\r\n") + 4), "write") << r;
    ::kill(child, SIGTERM);
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
