#include "dde/hub_dde.h"

#include "server/hub_request.h"
#include "setup/workstation.h"
#include "sockets/hub_sockets.h"

namespace orlen {

namespace {

CWorkStationLink* DdeWorkStation() {
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
        if (!s->IsMerchantAccount()) return dynamic_cast<CWorkStationLink*>(s);
    }
    return nullptr;
}

std::unique_ptr<CHubRequest> HubRequestFor(const std::shared_ptr<DdeHubRequest>& dde) {
    auto request = std::make_unique<CHubRequest>();
    request->workstation = request->rights = DdeWorkStation();
    request->replyFunction = [dde](CHubRequest&, const Byte* text, int length) {
        if (!dde->reply) return 0;
        return dde->reply(*dde, reinterpret_cast<const char*>(text), length);
    };
    return request;
}

}  // namespace

int CHubDdeMessages::SendBatches(const std::shared_ptr<DdeHubRequest>& request) {
    return CHubRequest::SendBatches(HubRequestFor(request), request->text);
}

int CHubDdeMessages::SendTransactions(const std::shared_ptr<DdeHubRequest>& request) {
    return CHubRequest::SendTransactions(HubRequestFor(request), request->text);
}

void CHubDdeMessages::Authorize(const std::shared_ptr<DdeHubRequest>& request) {
    CHubRequest::Authorize(HubRequestFor(request), request->text);
}

bool CHubDdeMessages::Store(const std::shared_ptr<DdeHubRequest>& request) {
    const std::string& text = request->text;
    return CHubRequest::Store(HubRequestFor(request), reinterpret_cast<const Byte*>(text.data()),
                              text.size()) == 0;
}

void CHubDdeMessages::Settle(const std::shared_ptr<DdeHubRequest>& request) {
    CHubRequest::Settle(HubRequestFor(request), request->text);
}

}  // namespace orlen
