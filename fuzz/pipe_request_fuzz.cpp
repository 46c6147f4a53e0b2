// One message from the hub's named pipe, as the pipe thread hands it over: at most 2047 bytes,
// made a request for the pipe's workstation and dispatched; its replies find no instance (the
// client has gone). Transactions left waiting at the agency are answered before the next input.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host.h"
#include "hub_harness.h"
#include "pipe/pipe_server.h"
#include "routines/hub_routines.h"
#include "server/hub_request.h"
#include "sockets/hub_sockets.h"

namespace {

using namespace orlen;

struct StationHost : Host {
    CWorkStation* MakeWorkStation() override { return new CWorkStationLink; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kPipeMessageMost) return 0;
    StationHost host;
    fuzz::Transact();
    if (!fuzz::Start()) return 0;
    SetHost(&host);
    static Byte services[kServicesSettingsSize];
    DefaultServicesSettings(services);
    for (int i = 101; i <= 104; ++i) services[i] = 1;
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s))
        s->context[3] = services;
    CHubRequest::Dispatch(MakePipeRequest(1), data, size);
    DiscardAllAgencyQueues(kHubErrorSettling);
    AnswerFinishedTransactions();
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s))
        s->context[3] = nullptr;
    fuzz::Stop();
    SetHost(nullptr);
    return 0;
}
