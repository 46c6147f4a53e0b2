#pragma once
// The hub's build of the DDE service: every work topic is handed to the hub message server,
// which answers through the request's reply function. An authorization, a stored transaction
// and a settle block their conversation until its own reply is kept; each conversation has a
// kept reply of its own.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "dde_server.h"

namespace orlen {

// A DDE request as the message server takes it. The server may keep it (shared) and reply
// later, more than once; the transport's state it points back to may be gone by then.
struct DdeHubRequest {
    std::string text;
    std::uint32_t instance = 0;
    dde::Hconv conversation = 0;
    // None: the request has no reply function, the answer is the reply text as it stands.
    std::function<int(DdeHubRequest& request, const char* reply, int length)> reply;
    std::string replyText;
};

// The hand-offs to the hub message server. Replies come on the user-interface thread.
class DdeMessageServer {
  public:
    virtual ~DdeMessageServer() = default;
    // 0 when the reply was built (through the reply function) before returning.
    virtual int SendBatches(const std::shared_ptr<DdeHubRequest>& request) = 0;
    virtual int SendTransactions(const std::shared_ptr<DdeHubRequest>& request) = 0;
    virtual void Authorize(const std::shared_ptr<DdeHubRequest>& request) = 0;
    // False when the transaction could not be taken.
    virtual bool Store(const std::shared_ptr<DdeHubRequest>& request) = 0;
    virtual void Settle(const std::shared_ptr<DdeHubRequest>& request) = 0;
};

// Keeps the reply in the request: the last of several replaces the earlier ones.
int KeepDdeReply(DdeHubRequest& request, const char* reply, int length);

class CHubDdeServer : public CDdeServer {
  public:
    // The message server outlives this one.
    CHubDdeServer(DdeMessageServer& server, std::string allowedGroup);

  protected:
    DdeAnswer GetBatches(dde::Hconv conversation, const std::string& request) override;
    DdeAnswer GetBatch(dde::Hconv conversation, const std::string& request) override;
    DdeAnswer AuthorizeTransaction(dde::Hconv conversation, const std::string& request) override;
    DdeAnswer StoreTransaction(dde::Hconv conversation, const std::string& request) override;
    DdeAnswer Settle(dde::Hconv conversation, const std::string& request) override;
    void ConversationEnded(dde::Hconv conversation) override;

  private:
    std::shared_ptr<DdeHubRequest> MakeRequest(dde::Hconv conversation, const std::string& text,
                                               bool keep);
    DdeAnswer Download(dde::Hconv conversation, const std::string& text, bool batches);
    // The kept reply when the conversation has one; else the request is handed off (false: no
    // data) and the conversation blocks until its reply.
    DdeAnswer Blocking(dde::Hconv conversation, const std::string& text,
                       const std::function<bool(const std::shared_ptr<DdeHubRequest>&)>& handOff);

    DdeMessageServer& server_;
    // Replies kept for blocked conversations, each for its own; shared with the reply functions
    // of requests the message server still holds.
    std::shared_ptr<std::map<dde::Hconv, std::string>> kept_ =
        std::make_shared<std::map<dde::Hconv, std::string>>();
};

}  // namespace orlen
