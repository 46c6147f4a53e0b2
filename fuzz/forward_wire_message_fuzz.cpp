// A wire message body as a client or server sends it: parsed, built again and parsed once more,
// it must give the same message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/wire_message.h"

namespace {

bool Same(const fwd::CTransactionMessage& a, const fwd::CTransactionMessage& b) {
    if (a.GetMessageType() != b.GetMessageType() ||
        a.GetTransactionCode() != b.GetTransactionCode() ||
        a.GetReturnStatus() != b.GetReturnStatus() || a.GetSessionId() != b.GetSessionId())
        return false;
    for (int i = 0; i < static_cast<int>(fwd::kWireFieldCount); ++i)
        if (a.Text(i) != b.Text(i)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fwd::CTransactionPacket packet;
    packet.ParseBuffer(std::span(data, size));
    fwd::CTransactionPacket built;
    if (built.SerializeFrom(packet) == 0) return 0;
    if (static_cast<std::size_t>(built.ComputeSize()) != built.GetBuffer().size()) std::abort();
    fwd::CTransactionPacket back;
    if (!back.ParseBuffer(built.GetBuffer()) || !Same(packet, back)) std::abort();
    return 0;
}
