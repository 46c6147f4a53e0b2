// 16 conversations asking the client's DDE service for System "Status", each waiting for its
// answer before the next, beside an echo server over the same Unix-socket frames that answers
// every request with the same text. Rates in requests per second; p99 of the round trips.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dde/dde.h"
#include "dde/frames.h"
#include "dde_request.h"
#include "floor.h"
#include "net/ui_loop.h"

namespace {

using namespace orlen;
using Stream = asio::local::stream_protocol;

constexpr int kConversations = 16, kRounds = 200;

std::string TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dde-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data());
}

// Every connect taken, every request answered "Ready": the frames without a service.
struct EchoServer {
    explicit EchoServer(const std::string& path) : acceptor(loop.context()) {
        acceptor.open(Stream());
        acceptor.bind(Stream::endpoint(path));
        acceptor.listen();
        Accept();
    }
    struct Conv {
        explicit Conv(asio::io_context& context) : socket(context) {}
        Stream::socket socket;
        dde::frames::Reader reader;
        std::array<char, 4096> buffer{};
    };
    void Accept() {
        acceptor.async_accept([this](const asio::error_code& error, Stream::socket socket) {
            if (error) return;
            auto conv = std::make_shared<Conv>(loop.context());
            conv->socket = std::move(socket);
            Read(conv);
            Accept();
        });
    }
    void Read(const std::shared_ptr<Conv>& conv) {
        conv->socket.async_read_some(
            asio::buffer(conv->buffer), [this, conv](const asio::error_code& error, std::size_t n) {
                if (error) return;
                conv->reader.Feed(conv->buffer.data(), n);
                while (auto body = conv->reader.Next()) {
                    auto frame = dde::frames::Decode(*body);
                    if (!frame) return;
                    dde::frames::Frame answer;
                    if (frame->kind == dde::frames::kConnect) {
                        answer.kind = dde::frames::kConnectAnswer;
                        answer.accepted = true;
                    } else {
                        answer.kind = dde::frames::kData;
                        answer.data = std::string("Ready", 6);
                    }
                    const std::string bytes = dde::frames::Encode(answer);
                    asio::error_code ignored;
                    asio::write(conv->socket, asio::buffer(bytes), ignored);
                }
                Read(conv);
            });
    }
    net::UiLoop loop;
    Stream::acceptor acceptor;
};

// The server's own thread polls its loop until stopped.
template <class Serve>
void RunConversations(Serve serve, std::vector<double>& trips) {
    std::atomic<bool> stop{false}, ready{false};
    std::thread server([&] { serve(stop, ready); });
    while (!ready) std::this_thread::yield();
    std::mutex lock;
    std::vector<std::thread> clients;
    for (int c = 0; c < kConversations; ++c) {
        clients.emplace_back([&] {
            auto conversation = dde::Conversation::Connect("Orlenta", "System", nullptr);
            std::vector<double> mine;
            for (int r = 0; conversation && r < kRounds; ++r) {
                const auto sent = std::chrono::steady_clock::now();
                if (!conversation->Request("Status")) break;
                mine.push_back(std::chrono::duration<double, std::micro>(
                                   std::chrono::steady_clock::now() - sent)
                                   .count());
            }
            std::lock_guard<std::mutex> hold(lock);
            trips.insert(trips.end(), mine.begin(), mine.end());
        });
    }
    for (auto& client : clients) client.join();
    stop = true;
    server.join();
}

void Report(benchmark::State& state, std::vector<double>& trips) {
    zov::bench::LatencyCounters(state, trips);
    state.counters["requests_per_s"] =
        benchmark::Counter(double(trips.size()), benchmark::Counter::kIsRate);
}

void BM_DdeStatus(benchmark::State& state) {
    const std::string folder = TempFolder();
    dde::set_name_folder(folder);
    std::vector<double> trips;
    for (auto _ : state) {
        RunConversations(
            [](std::atomic<bool>& stop, std::atomic<bool>& ready) {
                CClientDdeServer server("");
                ready = server.Start();
                net::UiLoop::Main().RunUntil([&] { return stop.load(); });
                server.Stop();
                net::UiLoop::Main().Poll();
            },
            trips);
    }
    Report(state, trips);
    dde::set_name_folder("");
    std::filesystem::remove_all(folder);
    zov::bench::AgainstFloor(state, "BM_DdeEcho", "2x");
}
BENCHMARK(BM_DdeStatus)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DdeEcho(benchmark::State& state) {
    const std::string folder = TempFolder();
    dde::set_name_folder(folder);
    std::vector<double> trips;
    for (auto _ : state) {
        ::unlink((folder + "/orlenta").c_str());
        RunConversations(
            [&](std::atomic<bool>& stop, std::atomic<bool>& ready) {
                EchoServer echo(folder + "/orlenta");
                ready = true;
                echo.loop.RunUntil([&] { return stop.load(); });
            },
            trips);
    }
    Report(state, trips);
    dde::set_name_folder("");
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_DdeEcho)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
