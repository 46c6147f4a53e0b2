// AdminDesk's property sheet opened with its Database, Stores and Security pages for 50 stores
// and 20 groups, one request per field, against a loopback peer answering from memory; beside a
// floor that sends the same request frames and reads the same replies over the same connection
// in a plain loop.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "floor.h"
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
        for (int l = 0; l < kLocalGroups; ++l) peer.localGroups.push_back("Local " + std::to_string(l));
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
        for (int tab : {fwd::CAdminSheet::kDatabase, fwd::CAdminSheet::kStores,
                        fwd::CAdminSheet::kSecurity})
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

}  // namespace
