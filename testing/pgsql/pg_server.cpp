#include "pgsql/pg_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace pgsql {
namespace {

// How long pg_ctl waits for the server to come up or go down: a machine loaded by other builds
// takes far longer than an idle one, and the wait ends as soon as the server is ready.
constexpr const char* kStartSeconds = "600";

int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Runs the argument vector; its exit status and what it wrote, both streams together.
int RunProgram(const std::vector<std::string>& args, std::string& output) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::vector<std::string> AsPostgres(std::vector<std::string> args) {
    args.insert(args.begin(), {"runuser", "-u", "postgres", "--"});
    return args;
}

}  // namespace

PgServer::~PgServer() {
    Stop();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

bool PgServer::Start(const std::string& user, const std::string& password,
                     const std::string& data_source) {
    const passwd* postgres = ::getpwnam("postgres");
    if (!postgres) {
        error_ = "no postgres user: install the postgresql package";
        return false;
    }
    char pattern[] = "/tmp/zov-pgsql-XXXXXX";
    if (!::mkdtemp(pattern)) {
        error_ = "no temporary folder";
        return false;
    }
    folder_ = pattern;
    // The server's files belong to postgres; the data source files stay the test's.
    const std::string data = folder_ + "/data", pwfile = folder_ + "/pw";
    ::chmod(folder_.c_str(), 0711);
    ::mkdir(data.c_str(), 0700);
    {
        std::ofstream(pwfile) << password << "\n";
    }
    if (::chown(data.c_str(), postgres->pw_uid, postgres->pw_gid) != 0 ||
        ::chown(pwfile.c_str(), postgres->pw_uid, postgres->pw_gid) != 0 ||
        ::chmod(pwfile.c_str(), 0600) != 0) {
        error_ = "cannot hand the folder to postgres";
        return false;
    }
    const std::string bin = kBinDir;
    std::string output;
    // The folder names the major version; the binaries in it must be of that version.
    if (RunProgram({bin + "/initdb", "--version"}, output) != 0 ||
        output.find("(PostgreSQL) 15.") == std::string::npos) {
        error_ = "initdb of PostgreSQL 15 not found in " + bin + ": " + output;
        return false;
    }
    output.clear();
    if (RunProgram(AsPostgres({bin + "/initdb", "-D", data, "-U", user, "--pwfile=" + pwfile,
                               "-A", "scram-sha-256", "--locale=C", "-E", "UTF8", "--no-sync"}),
                   output) != 0) {
        error_ = "initdb: " + output;
        return false;
    }
    std::filesystem::remove(pwfile);
    // The port is free when looked up, but another program may take it before the server binds
    // it: then another one.
    for (int tries = 0;; ++tries) {
        port_ = FreeLoopbackPort();
        if (RunServer()) break;
        if (tries == 4 || error_.find("Address already in use") == std::string::npos) return false;
    }
    {
        std::ofstream inst(folder_ + "/odbcinst.ini", std::ios::trunc);
        inst << "[PostgreSQL ANSI]\nDescription=PostgreSQL ODBC driver (ANSI)\n"
                "Driver=psqlodbca.so\nThreading=0\nDontDLClose=1\n";
        std::ofstream ini(folder_ + "/odbc.ini", std::ios::trunc);
        ini << DataSource(data_source);
        if (!inst || !ini) {
            error_ = "cannot write the data source";
            return false;
        }
    }
    ::setenv("ODBCSYSINI", folder_.c_str(), 1);
    ::setenv("ODBCINI", (folder_ + "/odbc.ini").c_str(), 1);
    return true;
}

std::string PgServer::DataSource(const std::string& name) const {
    return "[" + name + "]\nDriver=PostgreSQL ANSI\nServername=127.0.0.1\nPort=" +
           std::to_string(port_) + "\nDatabase=postgres\nSSLmode=disable\n";
}

bool PgServer::RunServer() {
    const std::string data = folder_ + "/data";
    std::string output;
    // Only the loopback address; the socket folder is the data folder, never the system's.
    const std::string options = "-p " + std::to_string(port_) + " -k " + data +
                                " -c listen_addresses=127.0.0.1 -c fsync=off";
    if (RunProgram(AsPostgres({std::string(kBinDir) + "/pg_ctl", "-D", data, "-l", data + "/log",
                               "-w", "-t", kStartSeconds, "-o", options, "start"}),
                   output) != 0) {
        std::ifstream log(data + "/log");
        std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        error_ = "pg_ctl: " + output + text;
        return false;
    }
    running_ = true;
    return true;
}

bool PgServer::Restart() {
    if (running_) return true;
    if (folder_.empty()) {
        error_ = "never started";
        return false;
    }
    return RunServer();
}

void PgServer::Stop() {
    if (!running_) return;
    std::string output;
    RunProgram(AsPostgres({std::string(kBinDir) + "/pg_ctl", "-D", folder_ + "/data", "-m", "fast",
                           "-w", "-t", kStartSeconds, "stop"}),
               output);
    running_ = false;
}

}  // namespace pgsql
