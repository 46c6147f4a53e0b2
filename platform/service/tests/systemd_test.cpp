#include "service/systemd.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

TEST(Systemd, AUnitIsWrittenAndRemovedInTheSettingsFolder) {
    std::string pattern = (fs::temp_directory_path() / "zov-unit-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const service::UnitSettings settings{pattern, "root"};
    EXPECT_EQ("tessaro-server.service", service::unit_file_name("Tessaro Server"));
    ASSERT_TRUE(service::install_unit(settings, "Tessaro Server", "Tessaro Server",
                                      "/opt/tessaro/bin/Tessaro"));
    const fs::path unit = fs::path(pattern) / "tessaro-server.service";
    std::ifstream in(unit);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("Type=notify\n"));
    EXPECT_NE(std::string::npos, text.str().find("ExecStart=/opt/tessaro/bin/Tessaro\n"));
    EXPECT_NE(std::string::npos, text.str().find("User=root\n"));
    EXPECT_TRUE(service::remove_unit(settings, "Tessaro Server"));
    EXPECT_FALSE(fs::exists(unit));
    EXPECT_FALSE(service::remove_unit(settings, "Tessaro Server"));
    fs::remove_all(pattern);
}

TEST(Systemd, NotificationsReachTheSocketNamed) {
    const std::string name = "@zov-notify-" + std::to_string(::getpid());
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.data(), name.size());
    address.sun_path[0] = '\0';
    ASSERT_EQ(0, ::bind(fd, reinterpret_cast<sockaddr*>(&address),
                        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size())));
    ::unsetenv("NOTIFY_SOCKET");
    EXPECT_FALSE(service::notify("READY=1"));
    ::setenv("NOTIFY_SOCKET", name.c_str(), 1);
    EXPECT_TRUE(service::notify("READY=1"));
    char buffer[64] = {};
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    EXPECT_EQ("READY=1", std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0));
    ::unsetenv("NOTIFY_SOCKET");
    ::close(fd);
}

}  // namespace
