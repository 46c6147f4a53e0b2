// A station's item access goes through the packet layer, above the station's own.
#include "agency/agency.h"
#include "packet/packet.h"
#include "setup/workstation.h"

namespace orlen {

namespace {
// A builder over the station's records, delimited fields ending at the agency's end of text.
CPacket BoundPacket(CWorkStation* station) {
    CPacket packet;
    packet.SetWorkStation(station);
    if (CAgency* agency = GetCurrentAgency()) packet.SetEndOfText(agency->entry[kAgencyEndOfText]);
    return packet;
}
}  // namespace

std::int32_t CWorkStation::MakePacket(Byte* buffer, std::size_t capacity, int templateId) {
    LockHold hold(lock);
    return BoundPacket(this).MakePacket(buffer, capacity, templateId);
}

const Byte* CWorkStation::ParsePacket(const Byte* data, std::size_t length, int templateId) {
    LockHold hold(lock);
    return BoundPacket(this).ParsePacket(data, length, templateId);
}

void CWorkStation::FormatItem(Byte* out, std::uint16_t item, int table) {
    LockHold hold(lock);
    BoundPacket(this).ItemToText(out, item, table);
}

int CWorkStation::StoreItem(const Byte* text, std::uint16_t item, int table) {
    LockHold hold(lock);
    return BoundPacket(this).TextToItem(text, item, table);
}

}  // namespace orlen
