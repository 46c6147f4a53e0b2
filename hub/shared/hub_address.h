#pragma once
// A hub's (or a workstation's) address as the programs keep it: an IPv4 address in network byte
// order and a 32-byte name text (at most 31 characters).
#include <cstdint>
#include <string>

namespace orlen {

struct HubAddress {
    std::uint32_t address = 0;  // network byte order
    char name[32] = {};

    std::string Name() const;
    void SetName(const std::string& text);  // cut to 31 characters
    // Byte for byte, all 36.
    bool operator==(const HubAddress& other) const;
};
static_assert(sizeof(HubAddress) == 36);

// The dotted form of an address in network byte order.
std::string DottedAddress(std::uint32_t address);
// Parses a dotted address into network byte order; false when the text is not one.
bool ParseDottedAddress(const std::string& text, std::uint32_t& address);
// The name, two blanks and the dotted address (the status texts of the logon and the locator).
std::string HubAddressText(const HubAddress& address);

}  // namespace orlen
