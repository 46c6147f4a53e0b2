#pragma once
// A loopback BASE24 host for the tests: it accepts connections on a port of its own, reads each
// IPC frame as a BASE24 IPC message and writes it back as the response, its message type
// (0200 -> 0210) and the IPC header's message type raised by 10, every field kept.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "b24_link.h"
#include "jw_log.h"

namespace iso8583_peer {

class Base24Host {
  public:
    // `profile`: the BASE24 profile file the messages are laid out by.
    explicit Base24Host(const std::string& profile);
    ~Base24Host();
    Base24Host(const Base24Host&) = delete;
    Base24Host& operator=(const Base24Host&) = delete;

    // False when the profile does not load or no port could be had.
    bool Start();
    void Stop();
    std::uint16_t port() const { return port_; }
    // Requests answered so far.
    int answered() const { return answered_; }

  private:
    void Accept();
    void Serve(int connection);
    bool Answer(const std::string& payload, std::string& reply);

    JwLog log_;
    Base24FmtMsg format_;
    std::string profile_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> answered_{0};
    std::thread acceptor_;
    std::vector<std::thread> servers_;
    std::vector<int> connections_;
    std::mutex mutex_;
};

}  // namespace iso8583_peer
