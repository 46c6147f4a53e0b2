// setkit_install CONNECT-STRING [--pin-file FILE] [--schema FILE] [--iterations N]
//
// Makes the SET kit's tables in the service database and seals its key material under the
// merchant's PIN; with --schema it first runs the service tables' script. The PIN comes from an
// owner-only file, or else from the first line of standard input; it is never an argument and
// never printed. Exit 0 done, 1 refused or failed, 2 usage.
#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "odbc/database.h"
#include "setkit/pin_input.h"
#include "setkit/setkit.h"

namespace {

using Pin = setkit::PinText;

void CutLineEnd(std::string& text) {
    const std::size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) {
        OPENSSL_cleanse(text.data() + end, text.size() - end);
        text.resize(end);
    }
}

// The file must be a regular file of this user that nobody else may read or write.
bool ReadPinFile(const char* path, Pin& pin) {
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "setkit_install: %s cannot be opened: %s\n", path,
                     std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        std::fprintf(stderr, "setkit_install: %s must be a file of its owner only (mode 0600)\n",
                     path);
        ::close(fd);
        return false;
    }
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        pin.text.append(buffer, static_cast<std::size_t>(n));
        if (pin.text.size() > 4096) break;
    }
    OPENSSL_cleanse(buffer, sizeof buffer);
    ::close(fd);
    CutLineEnd(pin.text);
    return true;
}

int Usage() {
    std::fprintf(stderr,
                 "Usage: setkit_install CONNECT-STRING [--pin-file FILE] [--schema FILE] "
                 "[--iterations N]\n"
                 "The PIN is read from FILE (mode 0600) or from the first line of standard "
                 "input.\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // A file the driver makes for a missing database holds the kit's sealed keys: owner-only.
    ::umask(077);
    if (argc < 2 || argv[1][0] == '-') return Usage();
    const char* connect = argv[1];
    const char* pin_file = nullptr;
    const char* schema = nullptr;
    setkit::InstallOptions options;
    for (int i = 2; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) return Usage();
        if (flag == "--pin-file") {
            pin_file = argv[++i];
        } else if (flag == "--schema") {
            schema = argv[++i];
        } else if (flag == "--iterations") {
            char* end = nullptr;
            const unsigned long n = std::strtoul(argv[++i], &end, 10);
            if (!end || *end || n == 0 || n > 0x7FFFFFFFul) return Usage();
            options.iterations = static_cast<unsigned>(n);
        } else {
            return Usage();
        }
    }

    Pin pin;
    if (pin_file) {
        if (!ReadPinFile(pin_file, pin)) return 1;
    } else {
        setkit::ReadPinLine(pin, ::isatty(STDIN_FILENO) ? "PIN: " : nullptr);
        CutLineEnd(pin.text);
    }
    if (pin.text.empty()) {
        std::fprintf(stderr, "setkit_install: no PIN given\n");
        return 1;
    }

    gwodbc::CDatabase database;
    try {
        database.OpenEx(connect, gwodbc::CDatabase::useCursorLib | gwodbc::CDatabase::noOdbcDialog);
        if (schema) {
            std::ifstream file(schema, std::ios::binary);
            if (!file) {
                std::fprintf(stderr, "setkit_install: %s cannot be read\n", schema);
                return 1;
            }
            std::stringstream text;
            text << file.rdbuf();
            database.ExecuteScript(text.str());
        }
    } catch (const gwodbc::CDBException& e) {
        std::fprintf(stderr, "setkit_install: %s", e.m_strError.c_str());
        return 1;
    }
    setkit::ToolkitAppContext context;
    context.hdbc = database.m_hdbc;
    std::string error;
    const int r = setkit::Install(
        context, {reinterpret_cast<const std::uint8_t*>(pin.text.data()), pin.text.size()}, options,
        &error);
    if (r != setkit::kOk) {
        std::fprintf(stderr, "setkit_install: the kit's tables were not made (%d) %s\n", r,
                     error.c_str());
        return 1;
    }
    std::printf("setkit_install: the kit's 14 tables and its Config row are made\n");
    return 0;
}
