#pragma once
// The client's build of the DDE service: authorizations and settlements asked for by other
// programs run on the engine here, against the workstation's current batch. While one runs, a
// further one only gets a reply built from the workstation's current state.
#include <cstdint>
#include <memory>
#include <string>

#include "shared/dde_server.h"

namespace orlen {

class CTransaction;
class CWorkStation;

// One AuthorizeTransaction or Settle request, for the engine's current workstation.
class CDdeRequest {
  public:
    // The text as the requester sent it, end byte included.
    explicit CDdeRequest(std::string text);
    virtual ~CDdeRequest();
    CDdeRequest(const CDdeRequest&) = delete;
    CDdeRequest& operator=(const CDdeRequest&) = delete;

    // Mode 1 authorizes, mode 2 stores; false when nothing was done. The reply is built in
    // every case.
    bool Process(int mode);
    // Settles the workstation's batch over a line the engine opens; the reply is built always.
    bool Settle();

    // The reply record, none when the packet came out empty.
    const std::string* Reply() const { return reply_ ? reply_.get() : nullptr; }
    int Layout() const { return layout_; }

  private:
    void ReadRequest();
    void ResolveVoid(int& mode);
    bool AuthorizeTransaction();
    bool StoreTransaction();
    void BuildReply();

    std::string text_;
    int layout_ = 1011;
    std::unique_ptr<CTransaction> transaction_;
    CWorkStation* station_ = nullptr;
    std::unique_ptr<std::string> reply_;
};

// One GetBatches or GetBatch request: the layout and start number are read; no list is given.
class CDdeBatchRequest {
  public:
    explicit CDdeBatchRequest(std::string text);
    virtual ~CDdeBatchRequest() = default;
    int Layout() const { return layout_; }
    int Start() const { return start_; }

  private:
    std::string text_;
    int layout_ = 1011;
    int start_ = 0;
};

// DDE authorizations and settlements in progress; requests meet while it is not 0 do no work.
int& DdeBusyCount();

class CClientDdeServer : public CDdeServer {
  public:
    explicit CClientDdeServer(std::string allowedGroup)
        : CDdeServer(Build::kClient, std::move(allowedGroup)) {}

  protected:
    DdeAnswer GetBatches(dde::Hconv conversation, const std::string& request) override;
    DdeAnswer GetBatch(dde::Hconv conversation, const std::string& request) override;
    DdeAnswer AuthorizeTransaction(dde::Hconv conversation, const std::string& request) override;
    DdeAnswer Settle(dde::Hconv conversation, const std::string& request) override;
};

}  // namespace orlen
