#include "link/hub_locator.h"

#include "link/hub_link.h"
#include "net/tcp_socket.h"

namespace orlen {

CHubLocator::CHubLocator(const HubAddress& from, std::uint16_t hubPort)
    : address(from),
      hostText(from.Name()),
      addressText(DottedAddress(from.address)),
      port(hubPort),
      statusText(HubAddressText(from)) {}

std::string CHubLocator::Caption() { return "Orlenta*Hub Locator"; }

void CHubLocator::RefreshStatus() {
    addressText = DottedAddress(address.address);
    statusText = HubAddressText(address);
}

bool CHubLocator::OnKillActive() {
    std::uint32_t resolved = 0;
    const int error = net::ResolveHost(hostText, resolved);
    if (error != 0) {
        // The host text is a value here, never a format.
        GetClientLinkHost().ShowMessage("WorkStation Name " + hostText +
                                        " is invalid or unknown. (Error = " +
                                        std::to_string(error) + ")");
        return false;
    }
    HubAddress found;
    found.address = resolved;
    found.SetName(hostText);
    address = found;
    RefreshStatus();
    return true;
}

void CHubLocator::Apply(HubAddress& to, std::uint16_t& toPort) const {
    to = address;
    toPort = port;
}

}  // namespace orlen
