// One framed host exchange over a pseudo-terminal at full speed (the session of a connected line:
// request out, STX block back, ACK out), against a plain loop that writes and reads the same
// bytes on the same kind of line.
#include <benchmark/benchmark.h>
#include <poll.h>

#include <atomic>
#include <string>
#include <thread>

#include "floor.h"
#include "host/block_exchange.h"
#include "host/session.h"
#include "interface/request_entry.h"
#include "port/serial_port.h"
#include "runtime/engine_globals.h"
#include "runtime/str_runtime.h"
#include "serial/port.h"
#include "serial/port_names.h"
#include "serial/pty_pair.h"

namespace {

using zov::Str;

Str Framed(const Str& text) {
    std::int32_t count = static_cast<std::int32_t>(text.size()) + 1, lrc = 0;
    zov::StrXorLrc(text + "\x03", count, lrc);
    return "\x02" + text + "\x03" + Str(1, static_cast<char>(lrc));
}

const Str kRequest = Framed("SALE 000000000000000000 000001000 0001");
const Str kAnswer = Framed("APPROVED 123456 REF 000000000001 OK");

// The host: for every request, the answer block, then the ACK.
class Host {
  public:
    Host() {
        thread_ = std::thread([this] {
            while (!stop_) {
                const std::string got = pty_.read_exact(kRequest.size(), 200);
                if (got.size() < kRequest.size()) continue;
                pty_.write(kAnswer);
                pty_.read_exact(1, 2000);
            }
        });
    }
    ~Host() {
        stop_ = true;
        thread_.join();
    }
    const std::string& path() const { return pty_.device_path(); }

  private:
    serial::PtyPair pty_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void BM_HostSessionExchange(benchmark::State& state) {
    zov::bench::AgainstFloor(state, "BM_PlainLoopExchange", "3x");
    zov::ResetEngineGlobals();
    zov::LibraryAttach();
    Host host;
    serial::set_port_path(1, host.path());
    auto& g = zov::G();
    g.TraceLevel = 0;
    g.LineConnectTexts[0] = "XQ";
    auto& b = g.HostSessionBlock;
    for (auto _ : state) {
        b.PortNumber = 1;
        b.Kind = 1;
        b.RequestText = kRequest;
        b.RequestLength = static_cast<std::int32_t>(kRequest.size());
        b.AnswerWait = 90;
        b.HostCode = "A";
        b.ParityText = "N";
        b.LineBaudRates = {9600, 9600};
        std::int32_t pause = 0, resume = 0;
        zov::HostSessionRun(pause, resume);
        if (b.RequestLength != static_cast<std::int32_t>(kAnswer.size()) - 3) {
            state.SkipWithError("no answer");
            break;
        }
    }
    std::int32_t port = 1;
    zov::ComSelectPort(port);
    zov::closecom();
    serial::clear_port_paths();
    zov::LibraryDetach();
    zov::ResetEngineGlobals();
}
BENCHMARK(BM_HostSessionExchange)->UseRealTime();

void BM_PlainLoopExchange(benchmark::State& state) {
    Host host;
    serial::Port port;
    port.open(host.path());
    serial::LineSettings line;
    line.baud = 9600;
    port.set_line(line);
    port.set_reads_immediate();
    for (auto _ : state) {
        std::size_t written = 0;
        port.write(kRequest.data(), kRequest.size(), written);
        std::string got;
        while (got.size() < kAnswer.size()) {
            pollfd p{port.native_handle(), POLLIN, 0};
            ::poll(&p, 1, 1000);
            char buffer[256];
            std::size_t n = 0;
            port.read(buffer, sizeof buffer, n);
            got.append(buffer, n);
        }
        port.write("\x06", 1, written);
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(BM_PlainLoopExchange)->UseRealTime();

}  // namespace
