#include "web/cgi_host.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>

#include "curl.h"
#include "webhost_child.h"

namespace {

using webtest::Curl;

TEST(CgiOutput, Parsing) {
    struct Case {
        std::string output;
        bool ok;
        int status;
        std::string body;
    } cases[] = {
        {"Status: 401 Unauthorized\r\nX-A: 1\r\n\r\nbody", true, 401, "body"},
        {"Content-type:text/html\n\nhi\r\n", true, 200, "hi\r\n"},
        {"Location: /x\r\n\r\n", true, 302, ""},
        {"Status: 200 OK\r\nContent-Length: 99\r\n\r\nab", true, 200, "ab"},
        {"Status: 200 OK\r\n", false, 0, ""},
        {"no header line\r\n\r\n", false, 0, ""},
        {"Status: 9000 x\r\n\r\n", false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        web::CgiResponse r;
        ASSERT_EQ(web::ParseCgiOutput(c.output, r), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.body, c.body);
        EXPECT_TRUE(std::none_of(r.headers.begin(), r.headers.end(), [](const auto& h) {
            return h.first == "Status" || h.first == "Content-Length";
        }));
    }
}

TEST(CgiHost, RunsProgramsWithTheCgiEnvironment) {
    const auto dir = std::filesystem::temp_directory_path() / ("cgihost-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto script = dir / "env.sh";
    std::ofstream(script) << "#!/bin/sh\n"
                             "printf 'Status: 201 Made\\r\\nX-Seen: yes\\r\\n\\r\\n'\n"
                             "env | grep -E '^(REQUEST_METHOD|QUERY_STRING|PATH_INFO|SCRIPT_NAME|"
                             "CONTENT_LENGTH|CONTENT_TYPE|HTTP_COOKIE|GATEWAY_INTERFACE|"
                             "HTTP_SET_PDU_TYPE|HTTP_X_OTHER)=' | sort\n"
                             "printf 'body='; cat\n";
    ::chmod(script.c_str(), 0700);
    web::CgiHost host;
    host.AddProgram("/cgi-bin/env", script.string());
    ASSERT_TRUE(host.Start());
    const std::string base = "http://127.0.0.1:" + std::to_string(host.port());

    const std::string r = Curl("-H 'Cookie: a=1' -H 'SET-PDU-Type: X' -H 'X-Other: 2' "
                               "--data-binary 'p=1&q=%41' '" + base +
                               "/cgi-bin/env/more/?x=%41+b'");
    EXPECT_EQ(r.rfind("HTTP/1.1 201 ", 0), 0u) << r;
    EXPECT_NE(r.find("X-Seen: yes\r\n"), std::string::npos);
    for (const char* line :
         {"REQUEST_METHOD=POST\n", "QUERY_STRING=x=%41+b\n", "PATH_INFO=/more/\n",
          "SCRIPT_NAME=/cgi-bin/env\n", "CONTENT_LENGTH=9\n",
          "CONTENT_TYPE=application/x-www-form-urlencoded\n", "HTTP_COOKIE=a=1\n",
          "GATEWAY_INTERFACE=CGI/1.1\n", "HTTP_SET_PDU_TYPE=X\n", "body=p=1&q=%41"})
        EXPECT_NE(r.find(line), std::string::npos) << line;
    EXPECT_EQ(r.find("HTTP_X_OTHER"), std::string::npos);

    EXPECT_EQ(Curl("'" + base + "/elsewhere'").rfind("HTTP/1.1 404", 0), 0u);
    host.Stop();
    std::filesystem::remove_all(dir);
}

// A request that is still being answered is not idle: it outlasts the idle time-out that cuts off
// a connection opened after it, and gets its answer.
TEST(CgiHost, ARequestBeingAnsweredOutlastsTheIdleTimeOut) {
    web::CgiHost::Options options;
    options.maxConnections = 4;
    options.headerTimeout = 60;
    options.idleTimeout = 1;
    std::promise<void> release, called;
    std::shared_future<void> released = release.get_future().share();
    web::CgiHost host(options);
    host.AddHandler("/slow", [&](const web::CgiRequest&) {
        called.set_value();
        released.wait();
        web::CgiResponse response;
        response.body = "late";
        return response;
    });
    ASSERT_TRUE(host.Start());
    EXPECT_EQ(host.options().maxConnections, 4u);
    EXPECT_EQ(host.options().idleTimeout, 1u);
    const int slow = webtest::Connect(host.port(),
                                      "GET /slow HTTP/1.1\r\nHost: h\r\n"
                                      "Connection: close\r\n\r\n");
    ASSERT_GE(slow, 0);
    called.get_future().wait();
    const int idle = webtest::Connect(host.port(),
                                      "POST /slow HTTP/1.1\r\nHost: h\r\n"
                                      "Content-Length: 10\r\n\r\nab");
    EXPECT_GE(idle, 0);
    bool closed = false;
    EXPECT_EQ(webtest::ReadToClose(idle, std::chrono::seconds(60), &closed), "");
    EXPECT_TRUE(closed);
    release.set_value();
    const std::string r = webtest::ReadToClose(slow, std::chrono::seconds(60));
    EXPECT_EQ(r.rfind("HTTP/1.1 200 ", 0), 0u) << r;
    EXPECT_EQ(r.substr(r.find("\r\n\r\n") + 4), "late");
    ::close(idle);
    ::close(slow);
    host.Stop();
}

}  // namespace
