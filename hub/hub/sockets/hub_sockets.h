#pragma once
// The hub's workstation sockets: a listener that takes connections only from defined
// workstations, one socket per connection that cuts records out of its stream and hands each to
// the message server, and the hub's workstation entry that owns its connection by id. Every
// socket runs on its loop's thread; a connection is named by an id that is never given again,
// so a send for a connection that has gone is dropped.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "net/tcp_socket.h"
#include "net/ui_loop.h"
#include "shared/record_buffer.h"
#include "setup/workstation.h"

namespace orlen {

class CLsnSocket;
class CSrvSocket;

using ConnectionId = std::uint64_t;  // 0: none

// The hub's workstation entry: the engine's station with its connection.
class CWorkStationLink : public CWorkStation {
  public:
    ~CWorkStationLink() override;

    void GetName(Byte* out) override;
    void MerchantRecordChanged(Byte* merchantRecord) override;
    void TransactionChanged(CTransaction* transaction) override;
    void BatchAttached() override { BatchOpened(); }
    void BatchDetached() override { BatchClosed(); }
    bool IsMerchantAccount() override;

    // The hub's notices; each is sent only while the workstation is logged on.
    void SendMerchantRecord(Byte* merchantRecord);
    void Ping();
    void BatchOpened();
    void BatchClosed();
    void BatchSettled();
    void LogOnNotice();
    void LogOffNotice();
    void SendOptions();
    void SendMessage(std::string_view text);

    // The services record's option bytes.
    bool MaySettle() const { return Option(101); }
    bool MayListBatches() const { return Option(102); }
    bool ViewsAll() const { return Option(103); }
    bool MaySwitchMerchants() const { return Option(104); }

    bool LoggedOn() const { return active != 0; }
    // Clears logged on and counted; lowers the logged-on count when it was counted.
    void EndSession();

    ConnectionId connection = 0;
    bool counted = false;

  private:
    bool Option(std::size_t offset) const;
    int Send(std::string_view text);
};

// The UI thread's poster: a send from any other thread (a worker's notice) is handed to it
// with the connection's id; none set: every thread sends itself.
void SetUiPoster(std::function<void(std::function<void()>)> poster);

// Sends to the connection on the UI thread: the framework's result, 0 when it has gone.
int SendToWorkStation(ConnectionId connection, const void* text, int length);
CSrvSocket* FindConnection(ConnectionId connection);
// "Workstation " + the socket's address text + hub text n.
void LogWorkStationEvent(const CSrvSocket& socket, int n);
// 0 for 0 and 10035; any other error is logged as a communications error and returned.
int ReportSocketError(int error);

// Where the sockets hand records (the message server).
using RecordSink = std::function<void(CSrvSocket& socket, const Byte* record, std::size_t length)>;

class CSrvSocket {
  public:
    CSrvSocket(CLsnSocket& listener, net::UiLoop& loop);
    ~CSrvSocket();
    CSrvSocket(const CSrvSocket&) = delete;
    CSrvSocket& operator=(const CSrvSocket&) = delete;

    ConnectionId Id() const { return id_; }
    net::TcpSocket& Socket() { return socket_; }
    int Send(const void* text, int length);
    // Name, two blanks and the peer's dotted address.
    std::string AddressText() const;

    std::uint16_t peerPort = 0;
    std::string peerAddress;
    CWorkStationLink* workstation = nullptr;
    Byte identity[36] = {};

  private:
    friend class CLsnSocket;
    void OnReceive(int error);
    void OnClose(int error);
    void Diagnose(const Byte* bytes, std::size_t length);

    CLsnSocket& listener_;
    ConnectionId id_;
    net::TcpSocket socket_;
    std::unique_ptr<CRecordBuffer> buffer_;
};

class CLsnSocket {
  public:
    explicit CLsnSocket(net::UiLoop& loop);
    ~CLsnSocket();
    CLsnSocket(const CLsnSocket&) = delete;
    CLsnSocket& operator=(const CLsnSocket&) = delete;

    // Listens on every local address with a backlog of 5: 0 or the socket error.
    int Listen(std::uint16_t port);
    std::uint16_t Port() const { return listener_.LocalPort(); }
    // Stops listening and closes every accepted connection.
    void Close();
    // Closes the connection and forgets it (its deletion waits for the loop).
    void Drop(CSrvSocket* socket);
    std::size_t Count() const { return open_.size(); }

    RecordSink sink;

  private:
    void OnAccept();

    net::UiLoop& loop_;
    net::TcpListener listener_;
    std::map<ConnectionId, std::unique_ptr<CSrvSocket>> open_;
};

}  // namespace orlen
