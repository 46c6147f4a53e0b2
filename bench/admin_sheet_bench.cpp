// AdminDesk's property sheet opened with its Database, Stores and Security pages for 50 stores
// and 20 groups, one request per field, against a loopback peer answering from memory; beside a
// floor that sends the same request frames and reads the same replies over the same connection
// in a plain loop. The same opening against the server's own admin port (a child in test mode)
// is reported as measured.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/server_configuration.h"
#include "floor.h"
#include "forward_server/server_child.h"
#include "sheet/admin_sheet.h"
#include "table_peer.h"
#include "win32/message_box.h"

namespace {

constexpr int kStores = 50, kGroups = 20, kLocalGroups = 5;

struct Server {
    fwd::testing::TablePeer peer;
    fwd::CStreamSocket socket;
    std::unique_ptr<fwd::CAdminConnection> connection;
    fwd::StoreNames names;
    std::vector<fwd::Bytes> frames;

    Server() {
        win32::set_message_box_handler([](const win32::MessageBoxRequest&) { return 1; });
        peer.logging = false;
        peer.Server(12, std::string("sa"));
        peer.Server(13, std::string("pw"));
        peer.Server(11, std::string("TessaroDB"));
        peer.dataSources = "TessaroDB;Other;";
        peer.Server(46, std::int32_t{1});
        for (int s = 0; s < kStores; ++s) {
            names[s] = "Store " + std::to_string(s);
            peer.Set(1, s, 22, std::string("12345678901") + std::to_string(s % 10));
            peer.Set(1, s, 23, "0" + std::to_string(100 + s));
            for (int f = 24; f <= 34; ++f) peer.Set(1, s, f, std::int32_t{f});
        }
        peer.stores = kStores;
        for (int g = 0; g < kGroups; ++g) {
            peer.Set(3, g, 56, std::int32_t{1});
            peer.Set(3, g, 47, "Group " + std::to_string(g));
            peer.Set(3, g, 48, std::string("1:2:3:"));
            for (int f = 49; f <= 55; ++f) peer.Set(3, g, f, std::int32_t{f});
        }
        peer.groups = kGroups;
        for (int l = 0; l < kLocalGroups; ++l)
            peer.localGroups.push_back("Local " + std::to_string(l));
        peer.Start();
        if (socket.Connect("127.0.0.1", peer.port()) < 0) std::abort();
        connection = std::make_unique<fwd::CAdminConnection>(&socket);
        // The frames one opening sends, for the floor.
        peer.keepBodies = true;
        Open();
        frames = peer.Bodies();
        peer.keepBodies = false;
        peer.ClearLog();
    }
    void Open() {
        fwd::CAdminSheet sheet("Properties - bench", *connection, names);
        for (int tab :
             {fwd::CAdminSheet::kDatabase, fwd::CAdminSheet::kStores, fwd::CAdminSheet::kSecurity})
            if (!sheet.ShowTab(tab)) std::abort();
        benchmark::DoNotOptimize(sheet.security.groups.size());
    }
};

Server& TheServer() {
    static Server server;
    return server;
}

void BM_AdminSheetOpen(benchmark::State& state) {
    Server& server = TheServer();
    for (auto _ : state) server.Open();
    state.counters["requests"] = static_cast<double>(server.frames.size());
    zov::bench::AgainstFloor(state, "BM_AdminSheetFloor", "1.5x");
}
BENCHMARK(BM_AdminSheetOpen)->Unit(benchmark::kMillisecond);

void BM_AdminSheetFloor(benchmark::State& state) {
    Server& server = TheServer();
    for (auto _ : state) {
        for (const fwd::Bytes& frame : server.frames) {
            if (server.socket.SendFrame(frame) != 0) std::abort();
            auto reply = server.socket.ReceiveFrame();
            if (!reply) std::abort();
            benchmark::DoNotOptimize(reply->data());
        }
    }
    state.counters["requests"] = static_cast<double>(server.frames.size());
}
BENCHMARK(BM_AdminSheetFloor)->Unit(benchmark::kMillisecond);

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The server with 50 stores and 20 groups, one admin session logged on.
// Only the test build's server takes the accounts file; ZOV_BENCH_TESSARO may name that program.
const char* ServerProgram() {
    const char* program = std::getenv("ZOV_BENCH_TESSARO");
    return program && *program ? program : TESSARO_PROGRAM;
}

struct RealServer {
    forward_server::ServerChild child{ServerProgram()};
    bool loggedOn = false;
    fwd::CStreamSocket socket;
    std::unique_ptr<fwd::CAdminConnection> connection;
    fwd::StoreNames names;

    RealServer() {
        const std::string accounts = child.Folder() + "/accounts";
        std::ofstream(accounts) << "admin:s3cret:Administrators\n";
        ::setenv("ZOV_AUTH_FILE", accounts.c_str(), 1);
        fwd::CServerConfiguration config;
        for (int s = 1; s < kStores; ++s) {
            const long store = config.AddStore();
            config.SetStoreText(store, "StoreName", "Store " + std::to_string(s));
            config.SetStoreText(store, "MerchantNumber", "123456789012");
            config.SetStoreText(store, "StoreNumber", std::to_string(1000 + s));
        }
        for (int g = 0; g < kGroups; ++g) {
            const long group = config.AddGroup();
            config.SetGroupText(group, "GroupName", "Group " + std::to_string(g));
            config.SetGroupStores(group, "0:1:2:");
        }
        if (!child.Start("Tessaro Server: Processing Transactions")) {
            std::fprintf(stderr, "the server did not start:\n%s\n", child.Output().c_str());
            std::abort();
        }
        if (socket.Connect("127.0.0.1", config.GetAdminPort()) < 0) Fail("no connection");
        connection = std::make_unique<fwd::CAdminConnection>(&socket);
        loggedOn = connection->Logon("admin", "s3cret") == 0;
        if (!loggedOn) return;
        std::int32_t count = 0;
        connection->GetStoreCount(count);
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t valid = 0;
            if (connection->GetValidStore(i, valid) == 0 && valid)
                connection->GetStoreName(i, names[i]);
        }
    }
};

void BM_AdminSheetOpenServer(benchmark::State& state) {
    static RealServer server;
    if (!server.loggedOn) {
        state.SkipWithError(
            "the server refused the logon (a release server needs a system "
            "account; ZOV_BENCH_TESSARO may name a test build's server)");
        return;
    }
    for (auto _ : state) {
        fwd::CAdminSheet sheet("Properties - bench", *server.connection, server.names);
        for (int tab :
             {fwd::CAdminSheet::kDatabase, fwd::CAdminSheet::kStores, fwd::CAdminSheet::kSecurity})
            if (!sheet.ShowTab(tab)) Fail("a tab did not open");
        benchmark::DoNotOptimize(sheet.security.groups.size());
    }
    state.SetLabel("the server's admin port, as measured");
}
BENCHMARK(BM_AdminSheetOpenServer)->Unit(benchmark::kMillisecond);

}  // namespace
