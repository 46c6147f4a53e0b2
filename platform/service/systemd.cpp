#include "service/systemd.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace service {

namespace {

std::string Setting(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

std::string UnitPath(const UnitSettings& settings, std::string_view service_name) {
    std::string path = settings.folder;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + unit_file_name(service_name);
}

}  // namespace

UnitSettings unit_settings() {
    return {Setting("ZOV_SYSTEMD_UNIT_DIR", "/etc/systemd/system"),
            Setting("ZOV_SERVICE_USER", "root")};
}

std::string unit_file_name(std::string_view service_name) {
    std::string name;
    for (char c : service_name)
        name += c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name + ".service";
}

std::string unit_text(std::string_view description, std::string_view program,
                      std::string_view user, std::string_view extra_lines) {
    std::string text = "[Unit]\nDescription=";
    text += description;
    text += "\nAfter=network.target\n\n[Service]\nType=notify\nNotifyAccess=main\nExecStart=";
    // A path with blanks is quoted, as the unit syntax wants it.
    if (program.find(' ') != std::string_view::npos)
        text += "\"" + std::string(program) + "\"";
    else
        text += program;
    text += "\nUser=";
    text += user;
    text += "\nKillMode=mixed\nRestart=on-failure\n";
    text += extra_lines;
    text += "\n[Install]\nWantedBy=multi-user.target\n";
    return text;
}

bool install_unit(const UnitSettings& settings, std::string_view service_name,
                  std::string_view description, std::string_view program,
                  std::string_view extra_lines) {
    const std::string path = UnitPath(settings, service_name);
    const std::string text = unit_text(description, program, settings.user, extra_lines);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0;
}

bool remove_unit(const UnitSettings& settings, std::string_view service_name) {
    return ::unlink(UnitPath(settings, service_name).c_str()) == 0;
}

bool under_systemd() {
    const char* id = std::getenv("INVOCATION_ID");
    return id && *id;
}

bool notify(std::string_view state) {
    const char* socket_path = std::getenv("NOTIFY_SOCKET");
    if (!socket_path || !*socket_path) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t length = std::strlen(socket_path);
    if (length >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, socket_path, length);
    if (address.sun_path[0] == '@') address.sun_path[0] = '\0';
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
    const bool sent = ::sendto(fd, state.data(), state.size(), MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&address), size) ==
                      static_cast<ssize_t>(state.size());
    ::close(fd);
    return sent;
}

}  // namespace service
