#include "hub_dde_server.h"

namespace orlen {

int KeepDdeReply(DdeHubRequest& request, const char* reply, int length) {
    request.replyText.assign(reply, std::size_t(std::max(length, 0)));
    return length;
}

CHubDdeServer::CHubDdeServer(DdeMessageServer& server, std::string allowedGroup)
    : CDdeServer(Build::kHub, std::move(allowedGroup)), server_(server) {}

std::shared_ptr<DdeHubRequest> CHubDdeServer::MakeRequest(dde::Hconv conversation,
                                                          const std::string& text, bool keep) {
    auto request = std::make_shared<DdeHubRequest>();
    request->text = text;
    request->instance = Instance();
    request->conversation = conversation;
    if (keep) request->reply = KeepDdeReply;
    return request;
}

DdeAnswer CHubDdeServer::Download(dde::Hconv conversation, const std::string& text, bool batches) {
    auto request = MakeRequest(conversation, text, true);
    const int result = batches ? server_.SendBatches(request) : server_.SendTransactions(request);
    // Answered or not, the answer is the reply kept when the hand-off returned.
    static_cast<void>(result);
    return DdeAnswer::Text(request->replyText);
}

DdeAnswer CHubDdeServer::GetBatches(dde::Hconv conversation, const std::string& request) {
    return Download(conversation, request, true);
}

DdeAnswer CHubDdeServer::GetBatch(dde::Hconv conversation, const std::string& request) {
    return Download(conversation, request, false);
}

DdeAnswer CHubDdeServer::Blocking(
    dde::Hconv conversation, const std::string& text,
    const std::function<bool(const std::shared_ptr<DdeHubRequest>&)>& handOff) {
    if (auto found = kept_->find(conversation); found != kept_->end()) {
        std::string reply = std::move(found->second);
        kept_->erase(found);
        return DdeAnswer::Text(std::move(reply));
    }
    auto request = MakeRequest(conversation, text, false);
    std::weak_ptr<std::map<dde::Hconv, std::string>> kept = kept_;
    // KeepDdeReplyAndResume: kept for this conversation only, which then takes it.
    request->reply = [kept](DdeHubRequest& held, const char* reply, int length) {
        KeepDdeReply(held, reply, length);
        // A conversation that has gone keeps nothing; the enabled one takes its reply from the
        // loop, after this.
        auto slots = kept.lock();
        if (slots && dde::DdeEnableCallback(held.instance, held.conversation, dde::kEcEnableAll))
            (*slots)[held.conversation] = held.replyText;
        return length;
    };
    if (!handOff(request)) return DdeAnswer::None();
    return DdeAnswer::Block();
}

DdeAnswer CHubDdeServer::AuthorizeTransaction(dde::Hconv conversation, const std::string& text) {
    return Blocking(conversation, text, [this](const std::shared_ptr<DdeHubRequest>& request) {
        server_.Authorize(request);
        return true;
    });
}

// A stored transaction and a settle are answered when the message server is done with them
// (the stored transaction's response, the settle's batch or its refusal): they block as an
// authorization does, and their request lives until then.
DdeAnswer CHubDdeServer::StoreTransaction(dde::Hconv conversation, const std::string& text) {
    return Blocking(conversation, text, [this](const std::shared_ptr<DdeHubRequest>& request) {
        return server_.Store(request);
    });
}

DdeAnswer CHubDdeServer::Settle(dde::Hconv conversation, const std::string& text) {
    return Blocking(conversation, text, [this](const std::shared_ptr<DdeHubRequest>& request) {
        server_.Settle(request);
        return true;
    });
}

void CHubDdeServer::ConversationEnded(dde::Hconv conversation) { kept_->erase(conversation); }

}  // namespace orlen
