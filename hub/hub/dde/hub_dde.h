#pragma once
// The hub's DDE requests on its message server: each made for the first workstation of the list
// that is not a merchant account, as both the authority and the target station, and answered
// through the DDE request's reply function for as long as the DDE side holds it.
#include <memory>

#include "shared/hub_dde_server.h"

namespace orlen {

class CHubDdeMessages : public DdeMessageServer {
  public:
    int SendBatches(const std::shared_ptr<DdeHubRequest>& request) override;
    int SendTransactions(const std::shared_ptr<DdeHubRequest>& request) override;
    void Authorize(const std::shared_ptr<DdeHubRequest>& request) override;
    bool Store(const std::shared_ptr<DdeHubRequest>& request) override;
    void Settle(const std::shared_ptr<DdeHubRequest>& request) override;
};

}  // namespace orlen
