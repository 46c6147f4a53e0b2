#pragma once
// Drives the network layer's loop for windows (net::UiLoop::Main) from the toolkit's loop: its
// handlers run between the toolkit's events, and a blocking socket call waiting in the loop lets
// the toolkit's pending events run. A program with windows and sockets keeps one while it runs.
#include <memory>

namespace ui {

class NetPump {
  public:
    // Polls the loop every `interval_ms` and whenever work is posted to it.
    explicit NetPump(int interval_ms = 10);
    ~NetPump();
    NetPump(const NetPump&) = delete;
    NetPump& operator=(const NetPump&) = delete;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
