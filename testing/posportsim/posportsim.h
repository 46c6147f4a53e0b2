#pragma once
// A processor at the far end of a posport's serial line, on a pseudo-terminal: it checks each
// request frame's LRC, answers ACK or NAK, and answers good requests in the processor's envelope.
// Scripts make it misbehave the ways a real line does.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "serial/pty_pair.h"

namespace posportsim {

// One tagged field: tag byte, length byte, value.
std::string Tag(int tag, std::string_view value);
// A response frame: STX, BCD length, header "6" "0000" "4000120", the code's two digits, the
// presentation code, "0", FS, the tags, ETX, LRC.
std::string ResponseFrame(int code, std::string_view presentation, std::string_view tags);

struct Request {
    int code = 0;
    std::string body;  // the tagged fields after the header's FS
};
// The value of a tag in a body; empty when absent.
std::string BodyTag(std::string_view body, int tag);
// The tags of the default answer: 18, 50, 51 and 65 echoed, then for codes 10 to 26 the
// approval ("00", "123456", "APPROVED", "VISA"), or for accounts ending "34" the decline ("05",
// "DECLINED"); code 80 gets "00" and "654321"; the batch exchanges get the demonstration
// device's answers (close "C", confirm "R", settle "L", inquiry "S" with its CDC fields).
std::string DefaultTags(const Request& request);
// The body as hex, the account cut to its last four digits and expiry and tracks hidden.
std::string MaskedHex(std::string_view body);

struct Script {
    bool no_ack = false;       // never acknowledge
    int naks = 0;              // refuse this many request frames before the first ACK
    bool bad_lrc = false;      // send each answer first with a wrong LRC
    bool length_252 = false;   // send a frame whose length reads 252 before each answer
    bool silence = false;      // stop 150 ms inside the first try of each answer
    bool no_answer = false;    // acknowledge but never answer
    bool unasked = false;      // send an answer nobody asked for before each answer
    std::vector<int> held;     // batches held open before the server opens any
    int unacked_code = 0;      // leave this request code unacknowledged...
    int unacked = 0;           // ...this many times
    // The batch exchanges; each list is used up in order, then the demonstration answers.
    int open_refusals = 0;                   // opens (60) answered "FD"
    // Closes (61): an action "C", "L", "O", "R" or "S", or the refusal "FS" or "FN".
    std::vector<std::string> close_answers;
    int release_refusals = 0;                // releases (65) answered "FZ"
    // The first settle inquiry answers action "C", "RB" with this reject information; the
    // details then walk the batch's purchases from "F".
    std::string reject_information;
};

class Simulator {
  public:
    // Starts the line at once; `on_request` gets each good request (from the simulator's thread).
    explicit Simulator(Script script = {},
                       std::function<void(const Request&)> on_request = nullptr);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // The server end's path.
    const std::string& device_path() const { return pty_.device_path(); }
    int requests() const { return requests_.load(); }

  private:
    void Run();
    void Answer(const Request& request);
    // The script's batch answers over the demonstration ones.
    void ApplyScript(const Request& request, std::string& presentation, std::string& tags);
    void Write(std::string_view bytes);

    Script script_;
    std::function<void(const Request&)> on_request_;
    serial::PtyPair pty_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    int naks_sent_ = 0;
    std::map<std::string, std::string> groups_;  // group id to the batch it was opened in
    std::vector<std::string> held_;              // batches open, oldest first
    std::size_t cursor_ = 0;                     // the batch the last inquiry named
    // Each batch's approved purchases as their group and draft ids, and the item last named.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> items_;
    std::size_t item_ = 0;
    int unacked_ = 0, open_refusals_ = 0, release_refusals_ = 0;
    std::size_t close_answer_ = 0;
    bool rejected_ = false;
    std::thread thread_;
};

}  // namespace posportsim
