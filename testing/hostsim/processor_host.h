#pragma once
// A processor host that answers every request by its content: the card numbers it declines get
// the decline text, every other request the approval. One script serves every call of a modem
// line, so a run of many requests needs no script per request.
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "hostsim/host_script.h"

namespace zov::hostsim {

struct ProcessorHostAnswers {
    std::string approval = "AUTHORIZATION 00123456";
    std::string decline = "CARD DECLINED 05";
    std::set<std::string> declined_accounts;
};

// The answer to one request text.
std::string ProcessorHostAnswer(const ProcessorHostAnswers& answers, const std::string& request);

// How a call of the processor host ends.
enum class CallEnd {
    kCaller,       // after its EOT the host waits for the caller's EOT and hang-up
    kHost,         // after its EOT the host hangs up: NO CARRIER, and the carrier goes
    kLostCarrier,  // the carrier goes once the request is in, before any answer
    // The call goes once the request is in: the modem says NO CARRIER, and the line keeps its
    // carrier signal up (a line that does not carry it, or a host without the right to drop it).
    kModemNoCarrier,
};

// The sales a host approved since the last settled close, that the day's batch is checked
// against at its close. With a file the approvals outlive the host's run: each is appended to it
// as it is given (its amount in cents, one a line), the file is read back at the start, and a
// settled close forgets them. The calls of a line are taken in turn, but each in the simulator's
// own thread.
class ApprovalTally {
  public:
    struct Totals {
        int count = 0;
        std::int64_t cents = 0;
        bool operator==(const Totals&) const = default;
    };
    ApprovalTally() = default;
    explicit ApprovalTally(std::string file);
    void Approve(std::int64_t cents);
    // The batch they were checked against has settled.
    void Forget();
    Totals totals() const;

  private:
    mutable std::mutex mutex_;
    Totals totals_;
    std::string file_;
};

// The amount of a sale request in whole cents (the field after the fourth FS), -1 when there is
// none.
std::int64_t RequestAmountCents(const std::string& request);

// ENQ, the request block, the answer made from it, EOT, and the end of the call; with a tally,
// every approval is counted into it.
HostScript ProcessorHostScript(ProcessorHostAnswers answers = {}, CallEnd end = CallEnd::kCaller,
                               std::shared_ptr<ApprovalTally> tally = nullptr);

// Processor "0"'s batch results: the batch accepted, or refused as out of balance.
inline constexpr const char* kProcessorZeroAccepted = "00B";
inline constexpr const char* kProcessorZeroRefused = "00R OUT OF BALANCE";
// The count and total (in cents) of the transactions of a processor "0" batch, its closing
// record not counted.
ApprovalTally::Totals ProcessorZeroBatchTotals(const std::vector<std::string>& records);

// A settlement of processor "0" on a 7-bit even-parity line: each record taken with "00" and the
// next asked for with ENQ right behind it, the closing one (DATAF003...) answered with the batch
// result: accepted, or, with a tally, refused when the batch's count or total is not what the
// tally approved; an accepted batch clears the tally.
HostScript ProcessorZeroSettlementScript(std::shared_ptr<ApprovalTally> tally = nullptr);

// A settlement of processor "S": its records come one after another on the held line, each
// behind its upload name and the field separator, with its record type as the message code (the
// character of that number). Every record but the last of the batch (type 99) is taken with a
// text that begins "APPROVING", which the terminal does not keep; the last is answered with the
// batch's acceptance, then the host sends EOT.
inline constexpr char kProcessorSLastType = 99;
inline constexpr const char* kProcessorSTaken = "APPROVING";
inline constexpr const char* kProcessorSAccepted = "SETTLEMENT OK 00000100";
bool IsProcessorSClosing(const std::string& record);
HostScript ProcessorSSettlementScript();

}  // namespace zov::hostsim
