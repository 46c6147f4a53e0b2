#pragma once
// The client's batch list: the batches belong to the hub, so loading asks the hub for them five
// at a time and deleting asks the hub to delete; no index file is ever read or written. With it
// the downloads of the batch and merchant lists, the merchant chooser, and the batch list
// window's view of the engine's batches.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "batch/batch_list.h"
#include "pages/batch_source.h"
#include "shared/hub_socket.h"

namespace orlen {

class CClientBatchList : public CBatchList {
  public:
    bool MarkDeleted(CBatch* batch) override { return DeleteBatch(batch); }
    CBatch* ReadNextBatch() override;
    CBatch* ReadBatchAt(std::int32_t offset) override;
    CBatch* ReadBatchNumber(std::int32_t) override { return nullptr; }
    bool Load() override;
    void Close() override { Clear(); }
    bool Open(const Byte* name, const char* folderName) override;
    bool RewriteBatchRecord(CBatch*) override { return true; }
    // Among the batches the hub has sent: there is no index to open.
    CBatch* FindByName(const Byte* name) override;

    // Asks the hub over the session to delete it; false without a session. The hub's answer
    // and its later lists decide.
    bool DeleteBatch(CBatch* batch);
    bool IsLoaded() const { return loaded_ != 0; }
    // Once the list was emptied, the next load asks the hub again.
    void ForgetIfEmpty() {
        if (Count() == 0) loaded_ = 0;
    }

  private:
    Byte loaded_ = 0;
};

// The hub's batches, five to a request, into the engine's batch list.
class CBatchListDownload : public CHubSocket {
  public:
    explicit CBatchListDownload(const HubAddress& address);
    // Connects and asks for the first page; false (reported) when the hub cannot be reached.
    bool Start();

    std::int32_t nextIndex = 1, pageSize = 5, expected = 0;

  protected:
    void OnReceive(int error) override;
    // Closed without "EOF": what arrived stays and the socket goes.
    void OnClose(int error) override;

  private:
    void RequestPage();
    void End();
    bool ending_ = false;
};

class CChooseMerchantDlg;

// The hub's merchant account names into the chooser.
class CMerchantListDownload : public CHubSocket {
  public:
    CMerchantListDownload(const HubAddress& address, CChooseMerchantDlg* owner);
    ~CMerchantListDownload() override;
    bool Start();

  protected:
    void OnReceive(int error) override;
    void OnClose(int error) override;

  private:
    void End();
    CChooseMerchantDlg* owner_;
    bool ending_ = false;
};

// The Choose Merchant dialog: a sorted list of the hub's merchant names filled while it is open.
class CChooseMerchantDlg {
  public:
    static constexpr int kIdd = 233;
    explicit CChooseMerchantDlg(std::string current) : chosen(std::move(current).substr(0, 31)) {}
    ~CChooseMerchantDlg();
    CChooseMerchantDlg(const CChooseMerchantDlg&) = delete;
    CChooseMerchantDlg& operator=(const CChooseMerchantDlg&) = delete;

    // Starts the download from the hub at the address.
    void OnInitDialog(const HubAddress& address);
    void AddName(const std::string& name);
    void OnSelChange(int row);
    // Double click and OK take the selection; Close takes it and cancels.
    void OnClose();
    void ForgetDownload() { download_ = nullptr; }

    const std::vector<std::string>& Names() const { return names_; }
    int Selected() const { return selected_; }
    std::string chosen;
    // Called whenever the list changed, for the window.
    std::function<void()> onChanged;

  private:
    std::vector<std::string> names_;
    int selected_ = -1;
    CMerchantListDownload* download_ = nullptr;
};

// The batch list window's view of the client's batches: the hub opens and deletes them.
class ClientBatchSource : public EngineBatchSource {
  public:
    void OpenIndex() override;
    void CloseIndex() override;
    bool IsOpen(ListedBatch batch) override;
    bool Open(ListedBatch batch) override;
    bool Ask(const std::string& text) override;
    void Tell(const std::string& text, const std::string& caption, bool warning) override;
};

}  // namespace orlen
