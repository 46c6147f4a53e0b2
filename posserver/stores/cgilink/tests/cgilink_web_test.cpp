#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "web/cgi_host.h"

namespace {

std::string Curl(const std::string& arguments) {
    std::string out;
    if (FILE* p = ::popen(("curl -s -i " + arguments).c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

TEST(CgiLinkUnderWeb, FormPostAnsweredThroughTheLibrary) {
    web::CgiHost host;
    host.AddProgram("/cgi-bin/echo", ECHO_CGI);
    ASSERT_TRUE(host.Start());
    const std::string url = "'http://127.0.0.1:" + std::to_string(host.port()) + "/cgi-bin/echo'";

    const std::string r = Curl("-d 'a=1&b=x+y' " + url);
    EXPECT_EQ(r.rfind("HTTP/1.1 200 ", 0), 0u) << r;
    EXPECT_NE(r.find("\r\nPragma: No-Cache\r\n"), std::string::npos);
    EXPECT_EQ(r.substr(r.size() - 5), "\r\nx y");

    // One byte past the largest form body.
    const auto big = std::filesystem::temp_directory_path() / ("cgilink-big-" + std::to_string(getpid()));
    std::ofstream(big) << "b=" << std::string((1 << 20) - 1, 'z');
    const std::string tooBig = Curl("-H 'Expect:' -H 'Content-Type: application/x-www-form-urlencoded' "
                                    "--data-binary @" + big.string() + " " + url);
    EXPECT_EQ(tooBig.rfind("HTTP/1.1 500 ", 0), 0u) << tooBig.substr(0, 200);
    EXPECT_NE(tooBig.find("unreadable request"), std::string::npos);
    std::filesystem::remove(big);
}

}  // namespace
