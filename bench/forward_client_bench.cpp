// The client library's purchase: YVActivePurchase at version 25 against a loopback peer that
// answers at once, with 10 stores listed, beside a floor that does per call the same registry
// reads of the store list through the registry layer and sends the same request over a new
// connection with plain send and recv.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "common/frame.h"
#include "common/store_information.h"
#include "common/wire_message.h"
#include "floor.h"
#include "recording_peer.h"
#include "registry/registry.h"
#include "yvclnt32.h"

namespace {

constexpr int kStores = 10;
constexpr char kBase[] = "SOFTWARE\\Tessaro\\Store Information\\";
constexpr char kStore[] = "Store 5";

// A machine with its store list and the peer every store names.
struct Machine {
    std::filesystem::path dir;
    testing_support::RecordingPeer peer;
    fwd::Bytes reply;

    Machine() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fwd-client-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        registry::set_root((dir / "hives").string());
        ::setenv("ZOV_WINDOWS_DIR", dir.c_str(), 1);
        for (int i = 0; i < kStores; ++i) {
            fwd::CStoreInformation store;
            store.SetStoreName("Store " + std::to_string(i));
            store.SetMerchantNumber("99999999991" + std::to_string(i));
            store.SetStoreNumber("001" + std::to_string(i));
            store.SetServerAddress("127.0.0.1");
            store.SetServerPort(peer.port());
            store.Save();
        }
        fwd::CTransactionPacket answer;
        answer.SetTransactionCode(20);
        answer.SetReturnStatus(0);
        answer.SetResponseCode("00");
        answer.SetApprovalCode("PHONEY");
        answer.SetAuthorizationResponseMessage("APPROVAL PHONEY");
        answer.SetSequenceNumber("001000000010");
        answer.Serialize();
        reply = answer.GetBuffer();
        peer.AnswerBody(reply);
    }
    ~Machine() {
        registry::set_root({});
        std::filesystem::remove_all(dir);
    }
};

Machine& TheMachine() {
    static Machine machine;
    return machine;
}

ActivePurchaseInfoV25 Purchase() {
    ActivePurchaseInfoV25 block;
    block.APIVersion = 25;
    YVResetActivePurchaseInfo(&block);
    std::strcpy(block.StoreName, kStore);
    std::strcpy(block.AccountNumber, "4111111111111111");
    std::strcpy(block.ExpirationDate, "1228");
    std::strcpy(block.PurchaseAmount, "1234");
    block.SessionId = -1;
    return block;
}

void BM_ClientPurchase(benchmark::State& state) {
    TheMachine();
    for (auto _ : state) {
        ActivePurchaseInfoV25 block = Purchase();
        if (YVActivePurchase(&block) != 0) state.SkipWithError("purchase failed");
        benchmark::DoNotOptimize(block.ApprovalCode);
    }
    state.counters["calls/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    zov::bench::AgainstFloor(state, "BM_ClientPurchaseFloor", "2x");
}

bool SendAll(int fd, const fwd::Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

bool ReceiveAll(int fd, std::uint8_t* to, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::recv(fd, to + done, count - done, 0);
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

void BM_ClientPurchaseFloor(benchmark::State& state) {
    Machine& machine = TheMachine();
    // The request the library sends for the block.
    fwd::CTransactionPacket request;
    request.SetMessageType(fwd::kMessageType25);
    request.SetTransactionCode(20);
    request.SetMerchantNumber("999999999915");
    request.SetStoreNumber("0015");
    request.SetAccountNumber("4111111111111111");
    request.SetExpirationDate("1228");
    request.SetPurchaseAmount("1234");
    request.Serialize();
    const fwd::Bytes frame = fwd::BuildFrame(request.GetBuffer());
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(machine.peer.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::uint8_t reply[1024];
    for (auto _ : state) {
        const auto names = registry::subkeys(registry::Hive::LocalMachine, kBase);
        for (std::size_t i = names.size(); i-- > 0;) {
            const auto name = registry::subkey_at(registry::Hive::LocalMachine, kBase, i);
            const std::string key = std::string(kBase) + name.value_or("");
            for (const char* value : {"Merchant Number", "Store Number", "Server Address"})
                benchmark::DoNotOptimize(
                    registry::read_value(registry::Hive::LocalMachine, key, value, 100));
            benchmark::DoNotOptimize(
                registry::read_value(registry::Hive::LocalMachine, key, "Server Port", 4));
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            !SendAll(fd, frame) || !ReceiveAll(fd, reply, 4 + machine.reply.size()))
            state.SkipWithError("exchange failed");
        ::close(fd);
    }
    state.counters["calls/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ClientPurchase)->UseRealTime();
BENCHMARK(BM_ClientPurchaseFloor)->UseRealTime();

}  // namespace
