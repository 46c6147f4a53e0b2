#pragma once
// The hub's side of the workstation link without any client code, for tests and `make
// run-client`: it listens on 127.0.0.1, numbers its connections from 1, cuts what arrives at
// 0x1E and answers each record by the first rule whose prefix it starts with.
//
//   on KifaIA000000\tLOGON            a rule: the actions below run for a record with the prefix
//   send KifaRA000000\tLOGON\t\x1e     bytes sent back on the same connection
//   pause 500                          the next actions wait that many milliseconds
//   close                              the connection is closed
//   hold                               the next actions wait until the peer is released
//                                      (Release; SIGUSR1 to orlen-hubpeer)
//   push KifaIA000000\tCLOSE\x1e after KifaID002031
//                                      bytes sent on connection 1 once a record with that
//                                      prefix has been answered, on any connection
//
// Several rules with one prefix are used in turn, the last one then again. Texts take the
// escapes \t, \r, \n, \\ and \xHH. '#' starts a comment line. Every record that arrives is
// logged as "<n> < <bytes>", every send as "<n> > <bytes>", with the same escapes.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace net {
class UiLoop;
}

namespace orlen::hubpeer {

struct Action {
    enum Kind { kSend, kPause, kClose, kPush, kHold } kind = kSend;  // kPush: send on connection 1
    std::string bytes;
    int ms = 0;
};

struct Rule {
    std::string prefix;
    std::vector<Action> actions;
};

struct Push {
    std::string bytes;
    std::string after;
    bool done = false;
};

struct Rules {
    std::vector<Rule> rules;
    std::vector<Push> pushes;
};

// Parses a rules text; false with the failing line's number and the reason.
bool ParseRules(std::string_view text, Rules& rules, int* badLine = nullptr,
                std::string* error = nullptr);
// Escapes undone, and done again for the log.
std::string Unescape(std::string_view text);
std::string Escape(std::string_view bytes);

class HubPeer {
  public:
    // The loop outlives the peer; every call and callback is on the loop's thread.
    HubPeer(net::UiLoop& loop, Rules rules);
    ~HubPeer();
    HubPeer(const HubPeer&) = delete;
    HubPeer& operator=(const HubPeer&) = delete;

    // 0 or the error; port 0 takes a free one.
    int Listen(std::uint16_t port);
    std::uint16_t Port() const;
    // Stops listening and closes every connection.
    void Stop();
    // The actions held so far go on, in the order they were held.
    void Release();

    // Each log line as it is made (without a line end).
    std::function<void(const std::string&)> onLog;
    const std::vector<std::string>& Log() const { return log_; }
    // What arrived on connection n, record by record.
    std::vector<std::string> Received(int connection) const;
    int Connections() const { return nextConnection_ - 1; }

  private:
    struct Connection;
    void Accept();
    void OnRecord(int number, const std::string& record);
    void Run(int number, std::vector<Action> actions, std::size_t from, std::string record);
    void Send(int number, const std::string& bytes);
    void AddLog(int number, char direction, const std::string& bytes);

    net::UiLoop& loop_;
    Rules rules_;
    std::map<std::string, std::size_t> uses_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::string> log_;
    std::map<int, std::vector<std::string>> received_;
    int nextConnection_ = 1;
};

}  // namespace orlen::hubpeer
