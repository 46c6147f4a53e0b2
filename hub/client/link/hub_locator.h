#pragma once
// The hub locator page's model: where the hub is (a dotted address or a host name) and its
// port. The setup sheet shows it; leaving the page resolves the host text.
#include <cstdint>
#include <string>

#include "shared/hub_address.h"

namespace orlen {

class CHubLocator {
  public:
    static constexpr int kIdd = 230;
    static constexpr int kIdHostText = 1008;
    static constexpr int kIdPort = 1039;
    static constexpr int kIdStatus = 1196;

    // A working copy of the application's address and port.
    CHubLocator(const HubAddress& address, std::uint16_t port);

    // "Orlenta*Hub Locator".
    static std::string Caption();
    // The status text recomputed from the address, as data exchange shows it.
    void RefreshStatus();
    // Leaving the page: resolves the host text; on failure shows "WorkStation Name ... is
    // invalid or unknown. (Error = n)" and answers false (the page stays).
    bool OnKillActive();
    // After OK: the page's address and port become the application's.
    void Apply(HubAddress& address, std::uint16_t& port) const;

    HubAddress address;
    std::string hostText;
    std::string addressText;
    std::uint16_t port = 0;
    std::string statusText;
};

}  // namespace orlen
