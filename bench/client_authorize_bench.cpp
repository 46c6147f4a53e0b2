// One sale authorized by the workstation client: agency 50's script builds the record, a hub
// line connection carries it to a peer on loopback and the reply is parsed into the transaction.
// Beside it in the same run, a plain loop that builds the same record with snprintf, connects and
// sends it over Asio, reads to 0x1E and splits the reply's key=value fields. Both make a new
// connection per sale, as the client does, against the same peer.
#include <benchmark/benchmark.h>

#include <asio.hpp>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/engine_state.h"
#include "batch/batch_list.h"
#include "client_batch.h"
#include "floor.h"
#include "hub_line_connection.h"
#include "net/ui_loop.h"
#include "plugins/plugin_tables.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "shared/hub_socket.h"
#include "shared/plugin_file.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"
#include "win32/message_box.h"

namespace {

using asio::ip::tcp;

const std::string kReply = "KifaRT002011\tSTAT=1\tAUTH=123456\tRSPT=APPROVED 123456\tREFN=000042\t\x1e";

// Answers each connection's record with the approval, then waits for the caller to hang up.
class Peer {
  public:
    Peer() : acceptor_(io_, tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {
        thread_ = std::thread([this] { Run(); });
    }
    ~Peer() {
        stop_ = true;
        asio::io_context io;
        tcp::socket wake(io);
        asio::error_code ignored;
        wake.connect(tcp::endpoint(asio::ip::address_v4::loopback(), Port()), ignored);
        thread_.join();
    }
    std::uint16_t Port() const { return acceptor_.local_endpoint().port(); }

  private:
    void Run() {
        while (!stop_) {
            tcp::socket socket(io_);
            asio::error_code error;
            acceptor_.accept(socket, error);
            if (error || stop_) continue;
            std::string request;
            if (asio::read_until(socket, asio::dynamic_buffer(request), '\x1e', error) == 0) continue;
            asio::write(socket, asio::buffer(kReply), error);
            char rest[256];
            while (!error) socket.read_some(asio::buffer(rest), error);
        }
    }

    asio::io_context io_;
    tcp::acceptor acceptor_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

Peer& ThePeer() {
    static Peer peer;
    return peer;
}

class BenchHubHost : public orlen::HubSocketHost {
  public:
    std::uint16_t HubPort() override { return ThePeer().Port(); }
};

// The client's engine as the program starts it: the plug-in, a setup file and the local station
// with a batch kept in memory.
struct Client {
    Client() {
        orlen::ResetEngineState();
        std::string pattern = (std::filesystem::temp_directory_path() / "orlen-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        orlen::E().programFolder = folder;
        orlen::E().engineMode = 2;
        orlen::E().keepRunning = 1;
        previousBoxes = win32::set_message_box_handler(
            [](const win32::MessageBoxRequest& r) { return win32::default_button_answer(r.style); });
        orlen::FreePluginResources();
        std::ifstream in(CLIENT_PLUGIN, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        orlen::PluginResources().LoadBytes(bytes.str());
        if (orlen::SetupFile().Open(orlen::SetupFilePath()) != 0 || !orlen::LoadGlobalOptions())
            std::abort();
        orlen::Byte* options = orlen::GlobalOptions();
        orlen::SetWord(options, 14, 50);  // the primary agency: the hub
        orlen::SetupFile().PutResource(options, "Opts", orlen::kGlobalOptionsId,
                                       orlen::kGlobalOptionsSize, "Global");
        if (!orlen::LoadSetup()) std::abort();
        station = orlen::LocalWorkStation();
        orlen::SetClientDownloadStarter([](bool) {});
        batch = std::make_unique<orlen::CClientBatch>(station, &list);
        if (!orlen::ParseDottedAddress("127.0.0.1", address.address)) std::abort();
        address.SetName("Server");
    }
    ~Client() {
        batch.reset();
        orlen::SetClientDownloadStarter(nullptr);
        orlen::SetupFile().Close();
        orlen::FreePluginResources();
        orlen::ResetEngineState();
        win32::set_message_box_handler(previousBoxes);
        std::filesystem::remove_all(folder);
    }

    bool Authorize() {
        orlen::CTransaction sale(station, batch.get());
        sale.SetText(orlen::txn::kAccount, orlen::txn::kAccountSlot, "4111111111111111", 16);
        sale.SetText(orlen::txn::kExpiry, orlen::txn::kExpirySlot, "1229", 4);
        sale.SetAmount(orlen::txn::kLineAmount, 1.00);
        sale.RecalcTotal();
        if (!sale.CompleteEntry()) return false;
        sale.MakeCurrent();
        orlen::CHubLineConnection line(address, host, net::UiLoop::Main());
        return line.AuthorizeTransaction(&sale) && sale.IsApproved();
    }

    std::string folder;
    win32::MessageBoxHandler previousBoxes;
    orlen::CWorkStation* station = nullptr;
    orlen::CBatchList list;
    std::unique_ptr<orlen::CClientBatch> batch;
    orlen::HubAddress address;
    BenchHubHost host;
};

// The floor's round trip: the same record, one connection, the reply's fields split.
bool PlainRoundTrip(asio::io_context& io, int sequence) {
    char record[256];
    const int n = std::snprintf(record, sizeof record,
                                "KifaIT002011\tTYPE=NA\tPANN=%s\tEXPD=%s\tAMNT=%.2f\tSEQN=%d\x1e",
                                "4111111111111111", "1229", 1.00, sequence);
    tcp::socket socket(io);
    asio::error_code error;
    socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), ThePeer().Port()), error);
    if (error) return false;
    asio::write(socket, asio::buffer(record, std::size_t(n)), error);
    std::string reply;
    const std::size_t end = asio::read_until(socket, asio::dynamic_buffer(reply), '\x1e', error);
    if (error) return false;
    std::vector<std::pair<std::string, std::string>> fields;
    std::size_t at = reply.find('\t');
    while (at != std::string::npos && at + 1 < end) {
        const std::size_t next = reply.find_first_of("\t\x1e", at + 1);
        const std::string field = reply.substr(at + 1, next - at - 1);
        const std::size_t equals = field.find('=');
        if (equals != std::string::npos)
            fields.emplace_back(field.substr(0, equals), field.substr(equals + 1));
        at = reply[next] == '\t' ? next : std::string::npos;
    }
    return !fields.empty() && fields[0].first == "STAT" && fields[0].second == "1";
}

void BM_ClientAuthorize(benchmark::State& state, bool client) {
    ThePeer();
    if (client) {
        Client c;
        for (auto _ : state)
            if (!c.Authorize()) state.SkipWithError("the sale was not approved");
        zov::bench::AgainstFloor(state, "BM_ClientAuthorize/plain_asio", "3x");
    } else {
        asio::io_context io;
        int sequence = 0;
        for (auto _ : state)
            if (!PlainRoundTrip(io, ++sequence % 10000)) state.SkipWithError("no approval");
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(BM_ClientAuthorize, hub_line, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ClientAuthorize, plain_asio, false)->Unit(benchmark::kMicrosecond);

}  // namespace
