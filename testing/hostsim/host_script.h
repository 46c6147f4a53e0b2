#pragma once
// A simulated processor host, written as a list of steps that run in order once the line is
// connected. Steps that wait read the line until what they expect arrives; nothing in a script
// depends on time (time-outs are the business of the program under test). A step that does not
// get what it expects fails, the script stops there and the simulator reports the failure; the
// bytes that arrive afterwards are still logged.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "hostsim/control.h"
#include "hostsim/frames.h"

namespace zov::hostsim {

// Answering a request: the reply block is sent, then ACK or NAK is awaited; a NAK gets the block
// again, up to max_sends sends in all.
struct AnswerOptions {
    StxFormat format;
    int bad_first = 0;  // the first sends that carry a spoiled check
    int max_sends = 4;
    std::string ack = Control(kAck);  // bytes taken as acceptance (for example EOT on some lines)
    std::string nak = Control(kNak);  // bytes taken as refusal
};

// The packet network's dial-in dialogue: the wake-up characters up to CR are read, the banner is
// sent, the network address line (up to CR) is read and then `after_address` is sent.
struct NetworkLogin {
    std::string banner = "\r\nDATAPAC: 3020 0117\r";
    std::string expected_address;  // empty: any address is taken
    std::string after_address;     // for example the network id character
};

// Receiving a file (the program under test uploads): "C", the header block, "C", data blocks
// answered with ACK or NAK, EOT answered with ACK, and (batch_end) "C" and the empty header.
struct YmodemReceive {
    YmodemCheck check = YmodemCheck::kCrc16;
    // The receiver's request for the header and the data; empty: "C" for CRC-16, NAK for the
    // checksum (a sender that always sends CRC-16 may be started with NAK all the same).
    std::string start;
    int cancel_at = -1;  // the block (0 the header) answered with eight CAN: the receiver gives up
    std::set<int> nak_first;     // block numbers whose first good arrival is answered with NAK
    bool nak_first_eot = false;  // answer the first EOT with NAK, as careful receivers do
    bool batch_end = true;
    int max_bad = 10;  // refused blocks tolerated before the step fails
    // As a receiver that repeats its "C" (or NAK) until the sender starts: each request for a
    // header or the data is sent again, up to this many times, whenever the program under test
    // has read the last one and waits for input again before the block has begun.
    int repeat_start = 0;
};

// Sending a file (the program under test downloads): waits for "C", sends the header block, waits
// for ACK and "C", sends the data blocks (each again on NAK), EOT (again on NAK) and, with
// batch_end, waits for "C" and sends the empty header block.
struct YmodemSend {
    std::string name;
    std::string data;
    bool send_size = true;
    YmodemFormat format;
    std::set<int> bad_check_first;  // block numbers (0 the header) first sent with a spoiled check
    int max_sends = 10;             // sends of one block before the step fails
    bool batch_end = true;
};

// Receiving a batch of records (the program under test settles record by record): before each
// record the opening bytes are sent (the first at once, the others once the program has read
// the answer before them and waits for input, or, with `opening_at_once`, right behind the answer,
// as a host does that cannot see whether the program listens); each record is read framed in
// `format` (or, when `block_end` is set, framed alike but ended by that byte: one block of a batch
// sent in several, ETB), or raw up to and including `terminator`; the record that `closing` matches
// is answered with `result` (or what `result_of` makes of the records) and ends the batch, every
// other one with the text `answer` gives for it, or, when that text is empty, with the `ack` bytes.
// A framed answer is sent as it is; with await_result_ack the result waits for ACK or NAK as Answer
// does. The step's records are every record received, in order.
struct BatchReceive {
    StxFormat format;
    bool raw = false;
    char terminator = '\r';
    char block_end = 0;
    std::string opening = Control(kEnq);
    bool opening_at_once = false;
    std::function<std::string(const std::string& record, int index)> answer;
    std::function<bool(const std::string& record)> closing;
    std::string result;
    // When set, the result is made from every record of the batch instead (the closing one last).
    std::function<std::string(const std::vector<std::string>& records)> result_of;
    AnswerOptions result_options;
    bool await_result_ack = true;
    std::string ack = Control(kAck);
    int max_records = 10000;
};

struct HostStep {
    enum class Kind {
        kSend,
        kSendFrame,
        kExpectControl,
        kExpectFrame,
        kAnswer,
        kExpectText,
        kExpectBlockFrame,
        kSendBlockFrame,
        kNetworkLogin,
        kYmodemReceive,
        kYmodemSend,
        kHangUp,
        kExpectHangUp,
        kSendWhenWaited,
        kAnswerFromRequest,
        kReceiveBatch,
        kSendFrameFrom,
    };
    Kind kind;
    std::string bytes;  // what is sent, expected or accepted
    bool flag = false;  // kSendFrame: bad check; kExpectControl: strict; kHangUp: carrier seen
    int count = 0;      // kExpectFrame: NAKs for bad blocks
    StxFormat format;
    AnswerOptions answer;
    NetworkLogin login;
    YmodemReceive receive;
    YmodemSend send;
    BatchReceive batch;
    // kAnswerFromRequest: the reply text made from the last block this host received.
    std::function<std::string(const std::string& request)> responder;
    // kSendFrameFrom: the text made from every block this host run has received, in order.
    std::function<std::string(const std::vector<std::string>& received)> composer;
};

// The step's name as the log and the results show it ("expect_frame" ...).
const char* StepName(HostStep::Kind kind);

class HostScript {
  public:
    // Sends bytes as they are (ENQ, EOT, a banner ...).
    HostScript& Send(std::string bytes);
    HostScript& Send(char control) { return Send(Control(control)); }
    // Sends start + text + end + check (+ trailer); bad_check spoils the check.
    HostScript& SendFrame(std::string text, StxFormat format = {}, bool bad_check = false);
    // Reads the next byte that is one of `accepted` (ACK, NAK, EOT ...). Other bytes are skipped
    // and recorded, or, when strict, fail the step. The result's data is the byte received.
    HostScript& ExpectControl(std::string accepted, bool strict = true);
    HostScript& ExpectControl(char control, bool strict = true) {
        return ExpectControl(Control(control), strict);
    }
    // Reads a framed block (bytes before its start byte are skipped). A block with a bad check
    // is answered with NAK and awaited again, up to naks_for_bad times; after that it fails the
    // step. The result's data is the block text.
    HostScript& ExpectFrame(StxFormat format = {}, int naks_for_bad = 0);
    // Sends a reply block and waits for its acceptance (AnswerOptions).
    HostScript& Answer(std::string text, AnswerOptions options = {});
    // Sends the reply that `responder` makes of the last block received in this run (as Answer
    // does: the block, then ACK or NAK), so that one script answers every request by its content.
    HostScript& AnswerFromRequest(std::function<std::string(const std::string& request)> responder,
                                  AnswerOptions options = {});
    // Sends start + text + end + check, the text made from every block received so far in this
    // run (frames read by ExpectFrame): answers given in any order, each to its own request.
    HostScript& SendFrameFrom(
        std::function<std::string(const std::vector<std::string>& received)> composer,
        StxFormat format = {}, bool bad_check = false);
    // Reads until the bytes read by this step contain `text`.
    HostScript& ExpectText(std::string text);
    // Reads one block-mode frame ("X", length, data, 0xFF 0xFF 0xFF); its data is the result.
    HostScript& ExpectBlockFrame();
    HostScript& SendBlockFrame(std::string data);
    HostScript& Login(NetworkLogin login = {});
    HostScript& ReceiveFile(YmodemReceive options = {});
    HostScript& SendFile(YmodemSend options);
    // A batch of settlement records (BatchReceive).
    HostScript& ReceiveBatch(BatchReceive options);
    // The host drops the call: the modem reports NO CARRIER and the carrier goes; the script ends.
    HostScript& HangUp();
    // As HangUp, and the program under test sees the carrier go as a serial port shows it: the
    // near end of the line is hung up (reads end, writes fail, poll reports POLLHUP) until the
    // program opens it anew. Hanging up a terminal takes CAP_SYS_ADMIN; without it only the
    // modem's NO CARRIER tells (the log says so).
    HostScript& DropCarrier();
    // Reads (and logs) everything until the program under test hangs up: "+++" or the line
    // closed. The result's data is "escape" or "closed".
    HostScript& ExpectHangUp();
    // Sends bytes once the program under test waits for input next (its next WaitIdle after
    // everything it wrote has been read): a host that prompts for the next line only when the
    // program listens, so that the prompt is not taken for left-over input and discarded.
    HostScript& SendWhenWaited(std::string bytes);
    // A host on a 7-bit even-parity line: every byte it sends gets bit 7 set when its low seven
    // bits hold an odd number of ones; bytes received lose bit 7, and a byte whose eight bits
    // hold an odd number of ones is logged as a parity error. The log keeps the bytes as they
    // crossed the line.
    HostScript& EvenParity(bool on = true);

    const std::vector<HostStep>& steps() const { return steps_; }
    bool empty() const { return steps_.empty(); }
    bool even_parity() const { return even_parity_; }

  private:
    HostStep& Add(HostStep::Kind kind);
    std::vector<HostStep> steps_;
    bool even_parity_ = false;
};

// What one step of one host run did.
struct StepResult {
    int host = 0;  // 0-based count of host runs (one per connection) in this simulator
    int step = 0;  // 0-based index in its script
    std::string name;
    bool ok = false;
    std::string detail;   // why it failed, or a note
    std::string data;     // what it received: frame text, control byte, frame data, file data
    std::string check;    // check bytes of the last block received
    std::string ignored;  // bytes skipped while waiting
    std::string file_name;
    std::int64_t file_size = -1;
    int sends = 0;  // blocks sent (Answer, SendFile)
    int naks = 0;   // NAKs received (Answer, SendFile) or sent (ExpectFrame, ReceiveFile)
    std::vector<std::string> records;  // ReceiveBatch: every record received, in order
};

}  // namespace zov::hostsim
