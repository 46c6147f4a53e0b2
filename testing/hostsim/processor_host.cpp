#include "hostsim/processor_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>

#include "hostsim/control.h"

namespace zov::hostsim {

std::string ProcessorHostAnswer(const ProcessorHostAnswers& answers, const std::string& request) {
    for (const auto& account : answers.declined_accounts)
        if (request.find(account) != std::string::npos) return answers.decline;
    return answers.approval;
}

ApprovalTally::ApprovalTally(std::string file) : file_(std::move(file)) {
    std::ifstream in(file_);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        ++totals_.count;
        totals_.cents += std::max<std::int64_t>(0, std::strtoll(line.c_str(), nullptr, 10));
    }
}

void ApprovalTally::Approve(std::int64_t cents) {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++totals_.count;
    totals_.cents += cents;
    if (file_.empty()) return;
    const std::string line = std::to_string(cents) + "\n";
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    bool kept = fd >= 0 &&
                ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (fd >= 0 && ::close(fd) != 0) kept = false;
    // The approval stands; the next close shows the gap.
    if (!kept) std::fprintf(stderr, "hostsim: cannot keep an approval in %s\n", file_.c_str());
}

void ApprovalTally::Forget() {
    const std::lock_guard<std::mutex> lock(mutex_);
    totals_ = {};
    if (!file_.empty()) std::remove(file_.c_str());
}

ApprovalTally::Totals ApprovalTally::totals() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return totals_;
}

namespace {

// Digits only; -1 for an empty or non-numeric text, or one too long to be an amount.
std::int64_t Cents(const std::string& text) {
    if (text.empty() || text.size() > 18) return -1;
    std::int64_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

constexpr char kFs = 0x1C;
// A processor "0" record: its tag ("DATAF00" and the kind), the batch header (112 characters,
// beginning "1") and the transactions, 38 characters each, beginning with their kind and with
// the amount in cents at 22-28; blanks fill the record to its length.
constexpr std::size_t kZeroTag = 8, kZeroHeader = 112, kZeroDetail = 38;
constexpr std::size_t kZeroAmountAt = 21, kZeroAmountWidth = 7;

}  // namespace

std::int64_t RequestAmountCents(const std::string& request) {
    std::size_t start = 0;
    for (int field = 0; field < 4; ++field) {
        start = request.find(kFs, start);
        if (start == std::string::npos) return -1;
        ++start;
    }
    const std::size_t end = request.find(kFs, start);
    return Cents(request.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

HostScript ProcessorHostScript(ProcessorHostAnswers answers, CallEnd end,
                               std::shared_ptr<ApprovalTally> tally) {
    HostScript host;
    host.Send(kEnq).ExpectFrame();
    if (end == CallEnd::kLostCarrier) return host.DropCarrier();
    if (end == CallEnd::kModemNoCarrier) return host.HangUp();
    host.AnswerFromRequest([answers, tally](const std::string& request) {
            std::string answer = ProcessorHostAnswer(answers, request);
            if (tally && answer == answers.approval)
                tally->Approve(std::max<std::int64_t>(0, RequestAmountCents(request)));
            return answer;
        })
        .Send(kEot);
    if (end == CallEnd::kHost) return host.DropCarrier();
    return host.ExpectControl(kEot).ExpectHangUp();
}

ApprovalTally::Totals ProcessorZeroBatchTotals(const std::vector<std::string>& records) {
    ApprovalTally::Totals totals;
    for (const std::string& record : records) {
        if (record.rfind("DATAF003", 0) == 0 || record.size() < kZeroTag) continue;
        std::size_t at = kZeroTag;
        if (record.compare(at, 1, "1") == 0) at += kZeroHeader;
        for (; at + kZeroDetail <= record.size() && record[at] != ' '; at += kZeroDetail) {
            ++totals.count;
            totals.cents += std::max<std::int64_t>(
                0, Cents(record.substr(at + kZeroAmountAt, kZeroAmountWidth)));
        }
    }
    return totals;
}

HostScript ProcessorZeroSettlementScript(std::shared_ptr<ApprovalTally> tally) {
    BatchReceive batch;
    batch.answer = [](const std::string&, int) { return std::string("00"); };
    batch.closing = [](const std::string& record) { return record.rfind("DATAF003", 0) == 0; };
    batch.result = kProcessorZeroAccepted;
    batch.opening_at_once = true;
    if (tally)
        batch.result_of = [tally](const std::vector<std::string>& records) {
            if (ProcessorZeroBatchTotals(records) != tally->totals())
                return std::string(kProcessorZeroRefused);
            tally->Forget();
            return std::string(kProcessorZeroAccepted);
        };
    HostScript host;
    host.EvenParity().ReceiveBatch(batch).ExpectHangUp();
    return host;
}

bool IsProcessorSClosing(const std::string& record) {
    const std::size_t fs = record.find(kFs);
    return fs != std::string::npos && fs + 1 < record.size() &&
           record[fs + 1] == kProcessorSLastType;
}

HostScript ProcessorSSettlementScript() {
    BatchReceive batch;
    // The terminal sends its next record at once: only the first is asked for.
    batch.opening.clear();
    batch.answer = [](const std::string&, int index) {
        return std::string(kProcessorSTaken) + " " + std::to_string(index + 1);
    };
    batch.closing = IsProcessorSClosing;
    batch.result = kProcessorSAccepted;
    HostScript host;
    host.Send(kEnq).ReceiveBatch(batch).Send(kEot).ExpectHangUp();
    return host;
}

}  // namespace zov::hostsim
