#pragma once
// The workstation's side of its hub session: the session socket that obeys the hub's words, the
// download socket that fetches the current batch, and the handler that acts on each received
// record. All of it runs on the user-interface thread.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/types.h"
#include "shared/hub_address.h"
#include "shared/hub_socket.h"

namespace orlen {

class CBatch;
class CHubListenSocket;
class CTransaction;
class CWorkStation;

// Texts of the link.
inline constexpr unsigned kStrHubUnreachable = 32000;
inline constexpr unsigned kStrHubClosingBatch = 32001;
inline constexpr unsigned kStrHubSettlingBatch = 32002;
inline constexpr unsigned kStrHubShutDown = 32003;
inline constexpr unsigned kStrHubOpeningBatch = 32004;
inline constexpr unsigned kStrDownloadFailed = 32006;

// Hub session states.
inline constexpr int kSessionNone = 0;
inline constexpr int kSessionLogonSent = 1;
inline constexpr int kSessionLoggedOn = 2;

// What the link asks of the client program (its application object and windows). Every default
// does nothing, so tests override what they watch.
class ClientLinkHost {
  public:
    virtual ~ClientLinkHost() = default;

    virtual int HubSessionState() { return state_; }
    virtual void SetHubSessionState(int state) { state_ = state; }
    // The application's session socket (owned by the application), or null.
    virtual CHubListenSocket* SessionSocket() { return nullptr; }
    // The application forgets its session socket (the link deletes it).
    virtual void ForgetSessionSocket() {}
    virtual HubAddress GetHubAddress() { return {}; }
    virtual bool ReconnectHub() { return false; }

    // A message box with the text.
    virtual void ShowMessage(const std::string& /*text*/) {}
    // The program's string `id` (the link's texts 32000 to 32006).
    virtual std::string LinkText(unsigned id);
    // The station's rights from the hub's OPTIONS.
    virtual void SetHubRights(bool /*settleOk*/, bool /*batchesOk*/, bool /*transOk*/) {}

    // The current authorization document: close and forget it; open a new one as File New does
    // (which makes the station's new batch); suspend, resume and redraw its views.
    virtual void CloseCurrentDocument() {}
    virtual void OpenNewBatchDocument() {}
    virtual void BeginViewUpdate() {}
    virtual void EndViewUpdate() {}
    virtual void RefreshViews() {}
    // The batch list window, when open, shows the batch's change.
    virtual void UpdateBatchInList(CBatch* /*batch*/) {}

  private:
    int state_ = kSessionNone;
};
// The process's host (a do-nothing one when none was set); not owned.
ClientLinkHost& GetClientLinkHost();
void SetClientLinkHost(ClientLinkHost* host);

// One received record and what it asks of the station.
class CHubMessageHandler {
  public:
    // The station is the engine's current workstation when none is given.
    explicit CHubMessageHandler(CHubSocket* replySocket, CWorkStation* station = nullptr);
    CHubMessageHandler(const CHubMessageHandler&) = delete;
    CHubMessageHandler& operator=(const CHubMessageHandler&) = delete;
    ~CHubMessageHandler();

    // 1 not handled, -1 the session ends (LOGOFF), 0 otherwise. The record stays the caller's
    // while the call runs.
    int Dispatch(const Byte* record, std::size_t length);

    int HandleSession();
    void HandleBatchReply();
    // Parses the data record into the station's items with the parse template of its layout.
    void ParseRecord();
    // A downloaded batch for the batch list.
    bool AddBatch(const Byte* record, std::size_t length);
    // A transaction for the station's batch unless one with the same identifying fields is
    // there; downloaded ones (no reply flag) are taken out of the totals first, which the batch
    // header already counts.
    bool AddTransaction(const Byte* record, std::size_t length, bool reply);
    void HubNotice(unsigned stringId);
    void ReloadBatch();

    CTransaction* transaction = nullptr;
    CWorkStation* station = nullptr;
    const Byte* record = nullptr;
    std::size_t recordLength = 0;
    std::string replyText;
    std::int16_t requestLayout = 1011;
    std::int16_t replyLayout = 1011;
    CHubSocket::Id replySocket = 0;

  private:
    void PushedTransaction();
    void SendReply();
};

// The session connection: obeys the hub's words as they arrive.
class CHubListenSocket : public CHubSocket {
  public:
    using CHubSocket::CHubSocket;
    // The close handling as if the hub had closed the session (the progress window's Cancel
    // while the logon is unanswered): the application forgets the socket, which is deleted.
    void CloseSession() { OnClose(0); }

  protected:
    void OnReceive(int error) override;
    void OnClose(int error) override;
};

// Fetches the station's current batch: its header, then its transactions five at a time, then
// the header again; a silent one (the main frame's timer) stops after the header. It deletes
// itself when it ends.
// Deletes a socket once the notification that ends it has returned.
void DeleteLater(CHubSocket* socket);

class CHubDownloadSocket : public CHubSocket {
  public:
    explicit CHubDownloadSocket(const HubAddress& address, bool silent = false);
    ~CHubDownloadSocket() override;

    // Connects and sends the first request; on failure shows 32006 and deletes itself (false).
    bool Start();

    std::int32_t index = 0;
    std::int32_t count = 5;
    std::int32_t remaining = 0;
    bool finishing = false;
    bool silent = false;

  protected:
    void OnReceive(int error) override;
    void OnClose(int error) override;

  private:
    void SendRequest();
    // Deletes the socket once its notification has returned.
    void End();
    bool ending_ = false;
    bool suspended_ = false;
};

}  // namespace orlen
