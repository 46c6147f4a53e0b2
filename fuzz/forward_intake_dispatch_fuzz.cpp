// One request body as the transaction intake takes it from a client: the first byte picks
// "Security" and whether a database and a posport are there, the rest is the body. Whatever is
// queued belongs to the client's slot and is answered when completed; nothing else is kept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "intake/transaction_intake.h"
#include "net/loop.h"

namespace {

struct Numbers : fwd::SequenceSource {
    int next = 1;
    std::string Next() override { return "001" + std::to_string(1000000000 + next++).substr(1); }
};

struct Link : fwd::CarrierDevice {
    int GetPosportId() const override { return 0; }
    bool GetStoreIndex(long, std::string& index) const override {
        index = "000";
        return true;
    }
    int NextDraftId() override { return 1; }
};

struct Host : fwd::IntakeHost {
    Numbers numbers;
    fwd::RecordContext context{&numbers, nullptr};
    Link link;
    std::int32_t security = 0;
    bool connected = true, has_device = true;
    std::vector<std::unique_ptr<fwd::CTransactionRecord>> queued;

    fwd::RecordContext& Records() override { return context; }
    std::int32_t GetTransactionPort() override { return 1530; }
    std::int32_t GetSecurity() override { return security; }
    bool DatabaseConnected() override { return connected; }
    fwd::CarrierDevice* ChoosePosportDevice(fwd::CTransactionRecord&) override {
        return has_device ? &link : nullptr;
    }
    void QueueTransaction(fwd::CarrierDevice&,
                          std::unique_ptr<fwd::CTransactionRecord> record) override {
        queued.push_back(std::move(record));
    }
    int LogTransaction(fwd::CTransactionRecord&) override { return 0; }
    void LogMessage(std::uint32_t, std::string_view, int,
                    const std::vector<std::string>&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static net::Loop loop;  // idle: no socket is opened
    Host host;
    host.security = data[0] & 1;
    host.connected = (data[0] & 2) == 0;
    host.has_device = (data[0] & 4) == 0;
    fwd::PSource source(loop, host);
    source.HandleRequest(std::span(data + 1, size - 1), 3, 7, "127.0.0.1");
    if (host.queued.size() > 1) std::abort();
    for (auto& record : host.queued) {
        if (record->connection_slot != 3 || record->connection_serial != 7 ||
            record->SourceIPAddress != "127.0.0.1")
            std::abort();
        record->MakeDemonstrationResponse();
        record->CompleteStep();
        source.CompleteTransaction(std::move(record));
    }
    return 0;
}
