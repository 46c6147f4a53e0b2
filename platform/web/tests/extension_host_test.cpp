#include "web/extension_host.h"

#include <gtest/gtest.h>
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
    const auto file = std::filesystem::temp_directory_path() / ("exthost-" + std::to_string(getpid()));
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
