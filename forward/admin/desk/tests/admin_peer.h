#pragma once
// A scripted admin peer on loopback: it accepts one connection, records every request body and
// answers each with the next canned reply; an empty optional closes the connection instead.
#include <optional>
#include <thread>
#include <vector>

#include "common/admin_message.h"

namespace fwd::testing {

class AdminPeer {
  public:
    explicit AdminPeer(std::vector<std::optional<Bytes>> replies) : replies_(std::move(replies)) {
        listening_.Create("0");
        thread_ = std::thread([this] { Run(); });
    }
    ~AdminPeer() {
        connection_.Shutdown();
        if (thread_.joinable()) thread_.join();
        connection_.Close();
        listening_.Close();
    }
    int port() const { return listening_.LocalPort(); }
    // The requests received so far; call after the client's last request.
    const std::vector<Bytes>& Requests() {
        if (thread_.joinable()) thread_.join();
        return requests_;
    }

  private:
    void Run() {
        if (listening_.Accept(connection_) != 0) return;
        for (const auto& reply : replies_) {
            auto body = connection_.ReceiveFrame();
            if (!body) return;
            requests_.push_back(std::move(*body));
            if (!reply) {
                connection_.Close();
                return;
            }
            connection_.SendFrame(*reply);
        }
    }

    std::vector<std::optional<Bytes>> replies_;
    std::vector<Bytes> requests_;
    CStreamSocket listening_, connection_;
    std::thread thread_;
};

// A reply body: status, then the given bytes, then the closing 0.
inline Bytes Reply(std::int32_t status, Bytes values = {}) {
    const auto s = static_cast<std::uint32_t>(status);
    Bytes body = {static_cast<std::uint8_t>(s >> 24), static_cast<std::uint8_t>(s >> 16),
                  static_cast<std::uint8_t>(s >> 8), static_cast<std::uint8_t>(s)};
    body.insert(body.end(), values.begin(), values.end());
    body.push_back(0);
    return body;
}

}  // namespace fwd::testing
