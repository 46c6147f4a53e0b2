#pragma once
// A scripted admin peer on loopback: it accepts one connection, records every request body and
// answers each with the next canned reply; an empty optional closes the connection instead.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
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
    Bytes body(4 + values.size() + 1, 0);
    for (int i = 0; i < 4; ++i) body[i] = static_cast<std::uint8_t>(s >> (24 - 8 * i));
    std::copy(values.begin(), values.end(), body.begin() + 4);
    return body;
}

}  // namespace fwd::testing

namespace fwd::testing {

// A small admin server on loopback: it answers the hello with `logon_status` and keeps a state
// and a mode that the accepting commands change, a comment, and stores. Every request body is
// recorded. Drop closes the open connections, as a restarting server does.
class FakeAdminServer {
  public:
    std::atomic<int> logon_status{0};
    std::atomic<int> state{5}, mode{1};
    // The status of every command (accepting, settling, restart).
    std::atomic<int> command_status{0};
    std::string comments = "front office";
    // Store index to name; a name of "" is a deleted store.
    std::vector<std::string> stores;

    FakeAdminServer() {
        listening_.Create("0");
        accept_ = std::thread([this] { AcceptAll(); });
    }
    ~FakeAdminServer() {
        listening_.Shutdown();
        accept_.join();
        Drop();
        for (auto& t : threads_) t.join();
        for (auto& c : connections_) c->Close();
        listening_.Close();
    }
    int port() const { return listening_.LocalPort(); }
    void Drop() {
        std::lock_guard lock(mutex_);
        for (auto& c : connections_) c->Shutdown();
    }
    std::vector<Bytes> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    int CountOf(Bytes prefix) {
        int n = 0;
        for (const Bytes& r : Requests())
            if (r.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), r.begin()))
                ++n;
        return n;
    }

  private:
    void AcceptAll() {
        for (;;) {
            auto connection = std::make_unique<CStreamSocket>();
            if (listening_.Accept(*connection) != 0) return;
            std::lock_guard lock(mutex_);
            CStreamSocket* c = connection.get();
            connections_.push_back(std::move(connection));
            threads_.emplace_back([this, c] { Serve(*c); });
        }
    }
    static Bytes Int(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        return {static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16),
                static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)};
    }
    static Bytes Text(const std::string& s) {
        Bytes b(s.begin(), s.end());
        b.push_back(0);
        return b;
    }
    static Bytes Cat(std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    }
    Bytes Answer(const Bytes& r) {
        switch (r.at(0)) {
            case 3:
                switch (r.at(1)) {
                    case 40:
                        return Reply(0, Cat({{40}, Int(state)}));
                    case 44:
                        return Reply(0, Cat({{44}, Int(mode)}));
                    case 10:
                        return Reply(0, Cat({{10}, Text(comments)}));
                    default:
                        return Reply(7);
                }
            case 5: {
                const auto index = static_cast<std::size_t>(r.at(4));
                if (index >= stores.size()) return Reply(9);
                if (r.at(5) == 35)
                    return Reply(0,
                                 {35, stores[index].empty() ? std::uint8_t{0} : std::uint8_t{1}});
                return Reply(0, Cat({{21}, Text(stores[index])}));
            }
            case 12:
                return Reply(0, Int(static_cast<std::int32_t>(stores.size())));
            case 8:
            case 9:
                if (command_status == 0) state = r[0] == 8 ? 5 : 6;
                return Reply(command_status);
            case 10:
            case 11:
            case 22:
                return Reply(command_status);
            default:
                return Reply(0);
        }
    }
    void Serve(CStreamSocket& connection) {
        for (bool hello = true;; hello = false) {
            auto body = connection.ReceiveFrame();
            if (!body || body->empty()) return;
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(*body);
            }
            if (connection.SendFrame(hello ? Reply(logon_status) : Answer(*body)) != 0) return;
        }
    }

    CStreamSocket listening_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<CStreamSocket>> connections_;
    std::vector<std::thread> threads_;
    std::vector<Bytes> requests_;
    std::thread accept_;
};

}  // namespace fwd::testing
