#include "shared/hub_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace orlen {

std::string HubAddress::Name() const { return std::string(name, strnlen(name, sizeof name)); }

void HubAddress::SetName(const std::string& text) {
    std::memset(name, 0, sizeof name);
    std::memcpy(name, text.data(), std::min(text.size(), sizeof name - 1));
}

bool HubAddress::operator==(const HubAddress& other) const {
    return std::memcmp(this, &other, sizeof *this) == 0;
}

std::string DottedAddress(std::uint32_t address) {
    in_addr in{};
    in.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &in, text, sizeof text) ? text : "";
}

bool ParseDottedAddress(const std::string& text, std::uint32_t& address) {
    in_addr in{};
    if (inet_pton(AF_INET, text.c_str(), &in) != 1) return false;
    address = in.s_addr;
    return true;
}

std::string HubAddressText(const HubAddress& address) {
    return address.Name() + "  " + DottedAddress(address.address);
}

}  // namespace orlen
