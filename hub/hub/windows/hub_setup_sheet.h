#pragma once
// The hub's Setup sheet without a toolkit: its five pages over the primary agency's
// communications record, the hub administration record and the profile, run as a wizard on the
// first start; Apply carries out what OK does, in its order.
#include <cstdint>
#include <string>
#include <vector>

#include <functional>

#include "registry/profile.h"
#include "ui/property_sheet.h"
#include "windows/communications_page.h"
#include "windows/hub_setup_pages.h"

namespace net {
class UiLoop;
}

namespace orlen {

class CHubApp;
struct StationUi;

class HubSetupSheet {
  public:
    // The port is the one the hub listens on now.
    HubSetupSheet(std::uint16_t port, StationUi& stations, bool wizard);
    HubSetupSheet(const HubSetupSheet&) = delete;
    HubSetupSheet& operator=(const HubSetupSheet&) = delete;

    ui::CPropertySheet& Sheet() { return sheet_; }
    bool IsWizard() const { return sheet_.IsWizardMode(); }
    std::vector<std::string> Captions() const;
    // "Finish" on the wizard's last page, else "Next >"; "OK" outside wizard mode.
    std::string EndButtonText() const;

    // After OK. The result: the port to listen on now (0: unchanged); `failed` set when the new
    // data directory could not be entered (the user has been told and the rest was not done).
    struct Result {
        std::uint16_t newPort = 0;
        bool failed = false;
    };
    // A changed primary agency restarts the TCP/IP agencies' host links on `hostLinks` (none:
    // the links are only stopped, as the agencies are made anew).
    Result Apply(registry::Profile& profile, net::UiLoop* hostLinks = nullptr);
    // Closes the batch list window before the data directory changes.
    std::function<void()> closeBatchList;

    CCommunicationsPage communications;
    CHubMerchantPage merchants;
    CHubWorkstationPage workstations;
    CAdministrativePage passwords;
    CHubAdminPage admin;

  private:
    Byte* commRecord_;
    std::uint16_t port_;
    std::string dataDirectory_;
    int primary_;
    ui::CPropertySheet sheet_;
};

// "Cannot open transaction directory" when the folder of the data directory text cannot be
// entered or made; otherwise the batch index is opened there.
bool ChangeHubTransactionFolder(const std::string& dataDirectory);

}  // namespace orlen
