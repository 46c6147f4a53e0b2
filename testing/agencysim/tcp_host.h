#pragma once
// The simulated processor host of a TCP/IP agency: it listens on loopback ports (the primary
// and the backup host) and answers every request frame on the connection it came on.
//
//   request:  sequence FS ... (the hub's fields, fixed widths padded with blanks)
//   answer:   sequence FS "APPROVED" FS approval code FS
//
// The sequence comes back without its padding blanks, so the agency's receive script can match
// the answer to the transaction it sent. Frames are either three ASCII digits L, 0xFF, one more
// byte and L - 2 data bytes, or data ended by 0xFF 0xFF (a frame of at most 8 bytes with its end
// is noise). On request the host makes trouble with its first request instead of answering it:
// it closes the connection, or answers with a head whose fourth byte is no 0xFF; or it drops
// every connection as soon as it has accepted it, answering nothing.
//
// With a count file the host writes the number of connections accepted so far into it after
// each one (replaced whole, so that a reader never sees half a number).
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orlen::agencysim {

enum class TcpTrouble { kNone, kClose, kBadLength, kDrop };

struct TcpHostOptions {
    std::vector<std::uint16_t> ports;  // 0: any free port
    bool terminated = false;           // frames ended by 0xFF 0xFF
    std::string approval = "654321";
    TcpTrouble trouble = TcpTrouble::kNone;
    std::string countFile = {};
};

// "close", "badlength" or "drop"; false for another word.
bool ParseTrouble(const std::string& word, TcpTrouble& trouble);
// "PORT[,PORT]"; false unless one or two decimal ports.
bool ParsePorts(const std::string& text, std::vector<std::uint16_t>& ports);

class TcpHost {
  public:
    explicit TcpHost(TcpHostOptions options);
    ~TcpHost();
    TcpHost(const TcpHost&) = delete;
    TcpHost& operator=(const TcpHost&) = delete;

    // Listens on every port and starts answering; false with the reason.
    bool Start(std::string& error);
    void Stop();
    // The port listened on, in the order given.
    std::uint16_t Port(std::size_t index) const;
    // The data of every request frame so far.
    std::vector<std::string> Requests() const;
    // A whole frame of the data in the host's framing.
    std::string Frame(const std::string& data) const;

  private:
    struct Peer {
        int fd;
        std::string pending;
    };
    void Run();
    // False when the peer is to be dropped.
    bool Serve(Peer& peer);
    void WriteCount() const;

    TcpHostOptions options_;
    std::vector<int> listeners_;
    std::vector<std::uint16_t> bound_;
    int stopFd_ = -1;
    std::thread thread_;
    mutable std::mutex lock_;
    std::vector<std::string> requests_;
    bool troubled_ = false;
    long accepted_ = 0;
};

}  // namespace orlen::agencysim
