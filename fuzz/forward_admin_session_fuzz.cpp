// An administrator's connection as the admin port takes it: the input is frames, each a length
// byte and that many body bytes, the first the hello. They reach a session on one end of a
// socket pair, against a fresh registry with the demonstration configuration and an account
// "a" with password "b" in the administrators' group; the session ends at the input's end.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "admin/admin_session.h"
#include "auth/logon.h"
#include "registry/registry.h"

namespace {

struct Server : fwd::AdminServer {
    std::int32_t GetReportedState() override { return 5; }
    std::int32_t GetStartupMode() override { return 1; }
    std::int32_t GetStartupPaymentPipe() override { return 1; }
    void AcceptTransactions() override {}
    void RefuseTransactions() override {}
    void SettleAll() override {}
    void SettleLostBatches() override {}
    void RestartServer() override {}
    bool ListDataSources(std::string& text) override {
        text = "TessaroDB;";
        return true;
    }
};

constexpr int kMostFrames = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string root = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fuzz-admin-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    static auth::FixedAuthenticator users = [] {
        auth::FixedAuthenticator fixed;
        fixed.AddUser("a", "b", {"Administrators"});
        return fixed;
    }();
    auth::SetAuthenticator(&users);
    std::filesystem::remove_all(root + "/hives");
    registry::set_root(root + "/hives");
    fwd::CServerConfiguration().EnsureDefaults();

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) std::abort();
    int frames = 0;
    for (std::size_t at = 0; at < size && frames < kMostFrames; ++frames) {
        const std::size_t announced = data[at++];
        const std::size_t n = std::min(announced, size - at);
        const fwd::Bytes frame = fwd::BuildFrame(std::span(data + at, n));
        if (::send(pair[1], frame.data(), frame.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(frame.size()))
            std::abort();
        at += n;
    }
    ::shutdown(pair[1], SHUT_WR);

    Server server;
    fwd::CSessionTable table;
    fwd::CStreamSocket connection;
    connection.Attach(pair[0]);
    {
        fwd::CAdminSession session(server, table);
        session.Run(&connection);
    }
    connection.Close();
    ::close(pair[1]);
    return 0;
}
