#pragma once
// The hub's message server: one request object per record a transport brought, which checks the
// header and what the sending workstation may do, runs the operation on the engine and answers
// through the transport's reply function. A request that waits for the engine (a transaction at
// an agency, a workstation's settle) stays alive until its answer; every other one ends within
// Dispatch.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/types.h"

namespace orlen {

class CBatch;
class CTransaction;
class CWorkStationLink;

class CHubRequest {
  public:
    // Sends one reply record; 0 when the transport has gone.
    using ReplyFunction = std::function<int(CHubRequest& request, const Byte* text, int length)>;

    CHubRequest() = default;
    ~CHubRequest();
    CHubRequest(const CHubRequest&) = delete;
    CHubRequest& operator=(const CHubRequest&) = delete;

    // Handles a socket or pipe record (its end byte included). The request is kept by the
    // server for as long as the engine needs it; the result is 0 once handled.
    static int Dispatch(std::unique_ptr<CHubRequest> request, const Byte* text, std::size_t length);
    // Stores a transaction record in the workstation's batch without authorization; the other
    // stations on that batch are sent it. 0, or hub error 4 for a record that is none.
    static int Store(std::unique_ptr<CHubRequest> request, const Byte* text, std::size_t length);
    // The hand-offs of the DDE service, whatever the record's class: downloads reply within the
    // call (one reply per item; 0 once answered), an authorization and a settle through the
    // engine later or at once with their refusal.
    static int SendBatches(std::unique_ptr<CHubRequest> request, const std::string& text);
    static int SendTransactions(std::unique_ptr<CHubRequest> request, const std::string& text);
    static void Authorize(std::unique_ptr<CHubRequest> request, const std::string& text);
    static void Settle(std::unique_ptr<CHubRequest> request, const std::string& text);

    // The transaction's request has an answer: it is built and sent, and the request ends. A
    // transport that has gone is logged with the transaction.
    static void OnHubTransactionDone(CTransaction* transaction);
    // The request a workstation settle waits with (null when it has ended).
    static CHubRequest* Waiting(std::int32_t handle);
    // Answers a waiting request with the batch, then ends it.
    static void ReplyWithBatch(std::int32_t handle, CBatch* batch);

    CTransaction* transaction = nullptr;
    CBatch* batch = nullptr;
    CWorkStationLink* rights = nullptr;
    CWorkStationLink* workstation = nullptr;
    std::string request;
    std::string reply;
    int requestLayout = 1011;
    int replyLayout = 1011;
    std::int32_t start = 0;
    std::int32_t count = 1;
    std::uint16_t peerPort = 0;
    std::string peerAddress;
    Byte merchantName[32] = {};
    std::uint64_t transport = 0;
    ReplyFunction replyFunction;

  private:
    int Send(const std::string& text);
    // Builds the reply for the reply layout (batch null: the workstation's current one); false
    // when the packet is empty.
    bool BuildReply(CBatch* batchOrNone);
    std::string RefusalHead() const;

    void CommandA();
    void CommandB();
    void LogOn(const std::string& name);
    void SendMerchants();
    void OpenBatch(const std::string& name);
    void DeleteBatch(const std::string& name);
    // Returns true when the request must stay alive.
    bool Settle();
    void SendBatches();
    bool SendTransactions();
    // Returns true when the request went to the engine.
    bool Authorize();
    // Authorize, store, or (a void only recorded in the batch) answer with what it holds.
    enum Mode : int { kModeRecorded = 0, kModeAuthorize = 1, kModeStore = 2 };
    bool ProcessTransaction(int mode);
    // The void's sale in the workstation's batch is voided; the mode the void goes on in.
    int FindOriginal(int mode);

    bool FindWorkStation();
    void ReadDownloadHeader();
    void ReadTransaction(CWorkStationLink* station);
    bool SelectMerchant();
};

}  // namespace orlen

namespace orlen {

class CLsnSocket;

// Records of the listener's connections go to the message server, replies back on the
// connection that brought them.
void AttachMessageServer(CLsnSocket& listener);
// The idle loop's share: every finished transaction of the response queue is answered.
std::size_t AnswerFinishedTransactions();

}  // namespace orlen
