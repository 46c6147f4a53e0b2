#pragma once
// An admin listener on a free loopback port running real sessions against a temporary registry
// with the demonstration configuration, a server that records what it was told, and a client.
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "admin/admin_listener.h"
#include "admin/admin_session.h"
#include "auth/logon.h"
#include "registry/registry.h"

namespace admin_test {

inline std::string Hex(const fwd::Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (auto b : bytes) {
        if (!out.empty()) out += ' ';
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

inline fwd::Bytes FromHex(const std::string& hex) {
    fwd::Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

struct RecordingServer : fwd::AdminServer {
    std::vector<std::string> calls;
    std::int32_t state = 5;
    std::int32_t GetReportedState() override { return state; }
    std::int32_t GetStartupMode() override { return 1; }
    std::int32_t GetStartupPaymentPipe() override { return 1; }
    void AcceptTransactions() override { calls.push_back("accept"); }
    void RefuseTransactions() override { calls.push_back("refuse"); }
    void SettleAll() override { calls.push_back("settle all"); }
    void SettleLostBatches() override { calls.push_back("settle lost"); }
    void RestartServer() override { calls.push_back("restart"); }
    bool ListDataSources(std::string& text) override {
        text = "TessaroDB;";
        return true;
    }
};

struct Client {
    fwd::CStreamSocket socket;
    explicit Client(int port) { connected = socket.Connect("127.0.0.1", port) >= 0; }
    ~Client() { socket.Close(); }
    // The reply's body in hex; "closed" when none came.
    std::string Exchange(const fwd::Bytes& body) {
        if (socket.SendFrame(body) != 0) return "closed";
        const auto reply = socket.ReceiveFrame();
        return reply ? Hex(*reply) : "closed";
    }
    std::string Exchange(const std::string& hex) { return Exchange(FromHex(hex)); }
    std::string Hello(const char* user = "admin", const char* password = "pw") {
        return Exchange(fwd::BuildAdminHello(0, 0, user, password));
    }
    bool connected = false;
};

struct AdminFixture {
    std::filesystem::path dir;
    auth::FixedAuthenticator users;
    RecordingServer server;
    fwd::CSessionTable table;
    std::unique_ptr<fwd::CServerConfiguration> config;
    fwd::CAdminListener listener;
    int port = -1;

    AdminFixture() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tessaro-admin-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir = pattern;
        registry::set_root((dir / "hives").string());
        auth::SetAuthenticator(&users);
        users.AddUser("admin", "pw", {"administrators"});
        users.AddUser("clerk", "pw", {"Tills"});
        users.AddUser("keeper", "pw", {"Keepers"});
        config = std::make_unique<fwd::CServerConfiguration>();
        config->EnsureDefaults();
        listener.StartOnPort(
            [this](fwd::CStreamSocket& connection) {
                fwd::CAdminSession session(server, table);
                return session.Run(&connection);
            },
            0);
        port = listener.WaitListening();
    }
    ~AdminFixture() {
        listener.StopListener();
        listener.Wait();
        auth::SetAuthenticator(nullptr);
        registry::set_root({});
        std::filesystem::remove_all(dir);
    }
};

}  // namespace admin_test
