#pragma once
// The client side of the transaction port: one blocking connection per call, one request frame
// and one reply frame. The server is found by merchant number in the profile file "ppaddr.ini"
// (CMerchantConnections) or by store name in the store list (CServerConnections). Results are the
// library's negative statuses. Nothing is shared between objects, so calls on several threads
// each build their own.
#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/frame.h"
#include "common/store_information.h"
#include "common/wire_message.h"

namespace fwd {

// Negative statuses of the connections.
inline constexpr int kConnNoAddress = -11, kConnNoSocket = -12, kConnConnectFailed = -13,
                     kConnWriteFailed = -14, kConnReadFailed = -15, kConnUnknownMerchant = -52,
                     kConnUnknownStore = -53;

// How long a connect and a reply may take, in milliseconds of the platform clock; 0 waits as
// long as the system lets it. The reply's bound runs from the request's sending.
struct ClientTimeouts {
    std::int64_t connect_ms = 30'000;
    std::int64_t reply_ms = 130'000;  // past the server's own 120 s for a processor's answer
};
// The settings YVCLNT32_CONNECT_TIMEOUT and YVCLNT32_REPLY_TIMEOUT (seconds) over the defaults.
ClientTimeouts ClientTimeoutsFromSettings();

// A blocking TCP socket exchanging frames. Results: 0, 1 (send failed), 2 (a call failed, its
// error kept), 3 (wrong state), 8 (connection refused).
class CClientSocket {
  public:
    explicit CClientSocket(ClientTimeouts timeouts = ClientTimeoutsFromSettings())
        : timeouts_(timeouts) {}
    CClientSocket(const CClientSocket&) = delete;
    CClientSocket& operator=(const CClientSocket&) = delete;
    virtual ~CClientSocket() { Close(); }

    int Create();
    // The port written in decimal.
    int Connect(std::string_view host, std::int32_t port);
    // The port text as a decimal number modulo 65536, or when that is 0 a TCP service name; the
    // host a dotted address or a name whose first IPv4 address is taken.
    int Connect(std::string_view host, std::string_view port);
    int ConnectTo(const sockaddr_in& address);
    int SendFrame(std::span<const std::uint8_t> body);
    // The next reply's body, unscrambled; none when the connection ends or fails first, the
    // length exceeds the limit, or the bound passes.
    std::optional<Bytes> ReceiveFrame();
    int Close();
    bool IsOpen() const { return fd_ >= 0; }
    int last_error() const { return last_error_; }

  private:
    // Waits until the socket is ready for `events`; false once the bound passes or on an error.
    bool Wait(short events, std::int64_t since_ms, std::int64_t bound_ms);

    ClientTimeouts timeouts_;
    int fd_ = -1;
    int last_error_ = 0;
    std::int64_t sent_at_ms_ = -1;
    FrameReader reader_;
};

// One open connection to one server.
class CServerConnection {
  public:
    explicit CServerConnection(ClientTimeouts timeouts = ClientTimeoutsFromSettings())
        : timeouts_(timeouts) {}

    int Connect(std::string_view address, std::int32_t port);
    int Open();
    // Tries again while the server refuses, 20 times in all: -13 then, or on another failure.
    int ConnectWithRetry();
    int Send(std::span<const std::uint8_t> body);
    std::optional<Bytes> Receive();
    void Close() { socket_.reset(); }

    const std::string& address() const { return address_; }
    std::int32_t port() const { return port_; }
    // The connects the last ConnectWithRetry made.
    int attempts() const { return attempts_; }

  private:
    ClientTimeouts timeouts_;
    std::unique_ptr<CClientSocket> socket_;
    std::string address_;
    std::int32_t port_ = 0;
    int attempts_ = 0;
};

inline constexpr int kConnectTries = 20;

// The servers of the merchants in "ppaddr.ini", read when the object is made.
class CMerchantConnections {
  public:
    struct Entry {
        std::string merchant_number, address;
        std::int32_t port;
    };

    CMerchantConnections();

    // Sends the message to its merchant's server: 0 or a negative status.
    int SendRequest(const CTransactionMessage& message);
    // The reply on that merchant's connection, parsed into the message in place of all it held.
    int ReceiveReply(std::string_view merchant_number, CTransactionMessage& message);

    const std::vector<Entry>& entries() const { return entries_; }

  private:
    void LoadIniFile();
    const Entry* FindMerchant(std::string_view merchant_number) const;
    CServerConnection* FindConnection(const Entry& entry);

    std::vector<Entry> entries_;
    std::vector<std::unique_ptr<CServerConnection>> connections_;
};

// The servers of the stores in the store list, loaded when the object is made.
class CServerConnections {
  public:
    CServerConnections();

    // Sets the message's merchant and store numbers from the store's entry and sends it.
    int SendRequest(std::string_view store_name, CTransactionMessage& message);
    int ReceiveReply(std::string_view store_name, CTransactionMessage& message);

  private:
    CStoreInformationMap stores_;
    std::unordered_map<std::string, std::unique_ptr<CServerConnection>> connections_;
};

}  // namespace fwd
