// Bytes from a workstation's connection as the hub reads them: cut into records by the record
// buffer, each handed to the message server for a defined station with every right, its replies
// recorded. Transactions left waiting at the agency are answered before the next input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "hub_harness.h"
#include "host.h"
#include "plugin_builder/assembler.h"
#include "routines/hub_routines.h"
#include "server/hub_request.h"
#include "shared/record_buffer.h"
#include "sockets/hub_sockets.h"

namespace {

using namespace orlen;

constexpr const char* kLayouts = R"(
.resource PpcK 2011 "Transaction"
    Text 0 0 0 0x09
    Text 0x080C 0 0 0x09
    Text 0x0801 0 0 0x09
    Text 0x0802 0 0 0x09
    Text 0x0803 0 0 0x09
    End
.end
.resource PacK 2011 "Reply"
    Literal "KifaRT002011\tSTAT="
    Text 0x080B 0 0
    Literal "\x1E"
    End
.end
)";

struct StationHost : Host {
    CWorkStation* MakeWorkStation() override { return new CWorkStationLink; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string layouts = builder::Assemble(kLayouts).bytes;
    StationHost host;
    fuzz::Transact();
    if (!fuzz::Start()) return 0;
    SetHost(&host);
    PluginResources().LoadBytes(layouts);
    auto* station = new CWorkStationLink;
    station->identity[0] = 127;
    station->identity[3] = 1;
    std::memcpy(station->identity + 4, "WS1", 3);
    station->stationNumber = 1001;
    AddWorkStation(station);
    static Byte services[kServicesSettingsSize];
    DefaultServicesSettings(services);
    for (int i = 101; i <= 104; ++i) services[i] = 1;
    station->context[3] = services;

    std::size_t replied = 0;
    CRecordBuffer buffer(2048, 2048);
    std::size_t at = 0;
    while (at < size) {
        const auto free = buffer.Reserve();
        const std::size_t n = std::min(free.size(), size - at);
        std::memcpy(free.data(), data + at, n);
        at += n;
        buffer.Commit(n);
        for (auto record = buffer.Take(); !record.empty(); record = buffer.Take()) {
            auto request = std::make_unique<CHubRequest>();
            request->workstation = request->rights = station;
            request->replyFunction = [&replied](CHubRequest&, const Byte*, int length) {
                replied += std::size_t(length);
                return length;
            };
            CHubRequest::Dispatch(std::move(request), record.data(), record.size());
            AnswerFinishedTransactions();
        }
    }
    DiscardAllAgencyQueues(kHubErrorSettling);
    AnswerFinishedTransactions();
    station->context[3] = nullptr;
    fuzz::Stop();
    SetHost(nullptr);
    return replied == size_t(-1);
}
