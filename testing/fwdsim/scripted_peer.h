#pragma once
// A store-and-forward server stand-in on loopback for the web-store components: every request
// is parsed and kept, and answered from a script by its transaction code. A connection may carry
// several requests; each connection is served on a thread of its own, so a client may open a
// second one (a logon) while the first waits.
//
// Script lines (blank lines and "#" comments skipped), fields separated by "|":
//   CODE|STATUS[|session=N][|ID=TEXT]...
// CODE is a transaction code or "*" for any code without lines of its own. A code's lines answer
// in turn, its last one again and again. A request nobody scripted is answered with status 10.
#include <atomic>
#include <functional>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/wire_message.h"

namespace fwdsim {

struct Answer {
    std::int32_t status = 0;
    std::int32_t session = fwd::kNoSession;
    std::vector<std::pair<std::int32_t, std::string>> fields;
};

class Script {
  public:
    // False with the line's number in `bad_line` for a line that is not understood.
    bool Parse(std::string_view text, int* bad_line = nullptr);
    void Add(std::string code, Answer answer) { answers_[std::move(code)].push_back(answer); }
    // The answer to the n-th request (from 0) of that code.
    Answer For(std::int32_t code, std::size_t n) const;

  private:
    std::map<std::string, std::vector<Answer>> answers_;
};

// One line of the request log: code, session id and the fields by wire id, card data and
// passwords masked.
std::string LogLine(const fwd::CTransactionMessage& request);

class ScriptedPeer {
  public:
    explicit ScriptedPeer(Script script, int port = 0);
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;
    ~ScriptedPeer();

    int port() const { return port_; }
    std::vector<fwd::CTransactionMessage> Requests();
    int Connections();
    // Told of each request as it comes, on a serving thread.
    void OnRequest(std::function<void(const fwd::CTransactionMessage&)> f) { on_request_ = f; }

  private:
    void Accept();
    void Serve(int fd);

    Script script_;
    int listen_ = -1, stop_[2] = {-1, -1}, port_ = 0;
    std::mutex mutex_;
    std::vector<fwd::CTransactionMessage> requests_;
    std::map<std::int32_t, std::size_t> seen_;
    int connections_ = 0;
    std::function<void(const fwd::CTransactionMessage&)> on_request_;
    std::thread acceptor_;
    std::vector<std::thread> servers_;
};

}  // namespace fwdsim
