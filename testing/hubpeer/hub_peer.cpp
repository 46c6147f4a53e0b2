#include "hub_peer.h"

#include <asio.hpp>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <list>

#include "net/tcp_socket.h"
#include "net/ui_loop.h"

namespace orlen::hubpeer {

namespace {

constexpr char kEnd = 0x1E;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const char e = text[++i];
        switch (e) {
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'n': out += '\n'; break;
            case '\\': out += '\\'; break;
            case 'x': {
                const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
                const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
                if (high < 0 || low < 0) {
                    out += "\\x";
                    break;
                }
                out += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default:
                out += '\\';
                out += e;
        }
    }
    return out;
}

std::string Escape(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\t') {
            out += "\\t";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (u < 0x20 || u >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

bool ParseRules(std::string_view text, Rules& rules, int* badLine, std::string* error) {
    int number = 0;
    auto fail = [&](const std::string& why) {
        if (badLine) *badLine = number;
        if (error) *error = why;
        return false;
    };
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t space = line.find(' ');
        const std::string_view word = line.substr(0, space);
        const std::string_view rest =
            space == std::string_view::npos ? std::string_view() : Trim(line.substr(space + 1));
        if (word == "on") {
            if (rest.empty()) return fail("a rule needs a prefix");
            rules.rules.push_back({Unescape(rest), {}});
        } else if (word == "push") {
            const std::size_t after = rest.rfind(" after ");
            if (after == std::string_view::npos) return fail("push needs \"after <prefix>\"");
            rules.pushes.push_back(
                {Unescape(Trim(rest.substr(0, after))), Unescape(Trim(rest.substr(after + 7)))});
        } else if (word == "send" || word == "pause" || word == "close" || word == "hold") {
            if (rules.rules.empty()) return fail(std::string(word) + " outside a rule");
            Action action;
            if (word == "send") {
                action.kind = Action::kSend;
                action.bytes = Unescape(rest);
            } else if (word == "pause") {
                action.kind = Action::kPause;
                char* stop = nullptr;
                const std::string ms(rest);
                action.ms = static_cast<int>(std::strtol(ms.c_str(), &stop, 10));
                if (ms.empty() || *stop != 0 || action.ms < 0) return fail("pause needs ms");
            } else if (word == "hold") {
                action.kind = Action::kHold;
            } else {
                action.kind = Action::kClose;
            }
            rules.rules.back().actions.push_back(std::move(action));
        } else {
            return fail("unknown word " + std::string(word));
        }
    }
    return true;
}

struct HubPeer::Connection {
    explicit Connection(net::UiLoop& loop) : socket(loop) {}
    net::TcpSocket socket;
    std::string pending;
};

struct HubPeer::Impl {
    explicit Impl(net::UiLoop& loop) : listener(loop) {}
    net::TcpListener listener;
    std::map<int, std::unique_ptr<Connection>> connections;
    std::list<std::shared_ptr<asio::steady_timer>> timers;
    std::vector<std::function<void()>> held;
};

HubPeer::HubPeer(net::UiLoop& loop, Rules rules)
    : loop_(loop), rules_(std::move(rules)), impl_(std::make_unique<Impl>(loop)) {}

HubPeer::~HubPeer() { Stop(); }

int HubPeer::Listen(std::uint16_t port) {
    impl_->listener.onAccept = [this] { Accept(); };
    return impl_->listener.Listen(port, true);
}

std::uint16_t HubPeer::Port() const { return impl_->listener.LocalPort(); }

void HubPeer::Stop() {
    impl_->listener.Close();
    for (auto& timer : impl_->timers) timer->cancel();
    impl_->timers.clear();
    impl_->held.clear();
    impl_->connections.clear();
}

void HubPeer::Release() {
    std::vector<std::function<void()>> held;
    held.swap(impl_->held);
    for (auto& next : held) next();
}

std::vector<std::string> HubPeer::Received(int connection) const {
    const auto it = received_.find(connection);
    return it == received_.end() ? std::vector<std::string>() : it->second;
}

void HubPeer::Accept() {
    auto connection = std::make_unique<Connection>(loop_);
    if (impl_->listener.Accept(connection->socket) != 0) return;
    const int number = nextConnection_++;
    Connection* c = connection.get();
    c->socket.onReceive = [this, number, c](int) {
        char buffer[4096];
        const int n = c->socket.Receive(buffer, sizeof buffer);
        if (n <= 0) return;
        c->pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = c->pending.find(kEnd)) != std::string::npos;) {
            const std::string record = c->pending.substr(0, end + 1);
            c->pending.erase(0, end + 1);
            OnRecord(number, record);
            if (!impl_->connections.count(number)) return;
        }
    };
    c->socket.onClose = [this, number](int) {
        // Deleted after the notification has returned.
        loop_.Post([this, number] { impl_->connections.erase(number); });
    };
    impl_->connections[number] = std::move(connection);
}

void HubPeer::OnRecord(int number, const std::string& record) {
    AddLog(number, '<', record);
    received_[number].push_back(record);
    std::vector<Action> actions;
    for (std::size_t i = 0; i < rules_.rules.size(); ++i) {
        if (!StartsWith(record, rules_.rules[i].prefix)) continue;
        // Rules of one prefix in turn, the last one again.
        std::vector<std::size_t> same;
        for (std::size_t j = 0; j < rules_.rules.size(); ++j)
            if (rules_.rules[j].prefix == rules_.rules[i].prefix) same.push_back(j);
        std::size_t& used = uses_[rules_.rules[i].prefix];
        actions = rules_.rules[same[std::min(used, same.size() - 1)]].actions;
        ++used;
        break;
    }
    for (Push& push : rules_.pushes) {
        if (push.done || !StartsWith(record, push.after)) continue;
        push.done = true;
        Action action;
        action.kind = Action::kPush;
        action.bytes = push.bytes;
        actions.push_back(std::move(action));
    }
    Run(number, std::move(actions), 0, record);
}

void HubPeer::Run(int number, std::vector<Action> actions, std::size_t from, std::string record) {
    for (std::size_t i = from; i < actions.size(); ++i) {
        const Action& action = actions[i];
        switch (action.kind) {
            case Action::kSend:
                Send(number, action.bytes);
                break;
            case Action::kPush:
                Send(1, action.bytes);
                break;
            case Action::kClose:
                if (impl_->connections.count(number)) {
                    AddLog(number, '>', "(close)");
                    impl_->connections[number]->socket.Close();
                    impl_->connections.erase(number);
                }
                break;
            case Action::kPause: {
                auto timer = std::make_shared<asio::steady_timer>(loop_.context());
                timer->expires_after(std::chrono::milliseconds(action.ms));
                impl_->timers.push_back(timer);
                timer->async_wait([this, number, actions, i, record,
                                   weak = std::weak_ptr<asio::steady_timer>(timer)](
                                      const std::error_code& error) {
                    if (error) return;
                    if (auto self = weak.lock()) impl_->timers.remove(self);
                    Run(number, actions, i + 1, record);
                });
                return;
            }
            case Action::kHold:
                impl_->held.push_back(
                    [this, number, actions, i, record] { Run(number, actions, i + 1, record); });
                return;
        }
    }
}

void HubPeer::Send(int number, const std::string& bytes) {
    const auto it = impl_->connections.find(number);
    if (it == impl_->connections.end()) return;
    AddLog(number, '>', bytes);
    it->second->socket.Send(bytes.data(), static_cast<int>(bytes.size()));
}

void HubPeer::AddLog(int number, char direction, const std::string& bytes) {
    std::string line = std::to_string(number) + ' ' + direction + ' ' + Escape(bytes);
    log_.push_back(line);
    if (onLog) onLog(line);
}

}  // namespace orlen::hubpeer
