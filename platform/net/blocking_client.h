#pragma once
// A TCP client that blocks its caller, for libraries that answer on the caller's thread with no
// loop of their own. Its waits end by the platform clock; errors are Windows Sockets numbers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace net {

inline constexpr int kMessageTooLong = 10040;

class BlockingClient {
  public:
    BlockingClient() = default;
    BlockingClient(const BlockingClient&) = delete;
    BlockingClient& operator=(const BlockingClient&) = delete;
    ~BlockingClient();

    // A dotted IPv4 address or a host name. 0, or the error (10061 refused, 11001 host not
    // found, 10060 when `deadline_ms` of the platform clock passes first).
    int Connect(std::string_view host, std::uint16_t port, std::int64_t deadline_ms);
    // 0 once every byte is written, else the error.
    int SendAll(std::string_view bytes, std::int64_t deadline_ms);
    // Reads until the byte `end`, which `out` then ends with. 0 with `out` also when the peer
    // closed first (without the end byte); 10040 once `most` bytes came without it; 10060 at the
    // deadline; else the error.
    int ReceiveUntil(char end, std::size_t most, std::int64_t deadline_ms, std::string& out);
    void Close();

  private:
    // 0 when the socket is ready for `events`, else 10060 or the error.
    int Wait(short events, std::int64_t deadline_ms);
    int fd_ = -1;
};

}  // namespace net
