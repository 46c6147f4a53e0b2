// Packet templates and received packets from outside. Input: a 16-bit little-endian length n,
// n bytes of plug-in resources ('PacK', 'PpcK', 'PckT' and any other), then a received packet.
// Templates 1 to 3 are built into a small buffer and the packet is parsed with each, over
// records of every context.
#include <cstddef>
#include <cstdint>
#include <string>

#include "packet/packet.h"
#include "shared/plugin_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orlen;
    if (size < 2) return 0;
    std::size_t n = data[0] | (data[1] << 8);
    if (n > size - 2) n = size - 2;
    FreePluginResources();
    PluginResources().LoadBytes(std::string(reinterpret_cast<const char*>(data + 2), n));
    const std::uint8_t* packet = data + 2 + n;
    std::size_t length = size - 2 - n;

    ScriptRegisters registers{};
    CallValues calls{};
    std::uint8_t merchant[344] = {}, batch[940] = {}, services[468] = {}, comm[374] = {},
                 issuer[24] = {}, transaction[748] = {};
    CPacket p;
    p.Bind(&registers, merchant, batch, services, comm, &calls, issuer, nullptr);
    p.SetRecord(kContextTransaction, transaction);
    std::uint8_t out[64];
    for (int id = 1; id <= 3; ++id) {
        p.MakePacket(out, sizeof out, id);
        p.ParsePacket(packet, length, id);
    }
    FreePluginResources();
    return 0;
}
