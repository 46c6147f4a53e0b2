#pragma once
// A hub on a loopback port for one exchange at a time, on a thread of its own: it reads a record
// up to its 0x1E, keeps it, and answers with the text given (none: it closes at once; held: it
// keeps the connection open without answering until it is destroyed).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace hubpay::testing {

class FakeHub {
  public:
    FakeHub();
    ~FakeHub();
    std::uint16_t Port() const { return port_; }
    // The answers, one per connection in turn; nullopt closes without answering.
    void Answer(std::vector<std::optional<std::string>> answers);
    void Hold() { hold_ = true; }
    std::vector<std::string> Received();
    // Returns once a record has come.
    void WaitReceived();

  private:
    void Run();
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::atomic<bool> hold_{false};
    std::mutex lock_;
    std::condition_variable came_;
    std::vector<std::optional<std::string>> answers_;
    std::vector<std::string> received_;
    std::thread thread_;
};

}  // namespace hubpay::testing
