#include <set>

#include "hostsim/control.h"
#include "hostsim/frames.h"
#include "hostsim/runner.h"

namespace zov::hostsim::detail {
namespace {

class HostRun {
  public:
    HostRun(Line& line, bool online) : line_(line), online_(online) {}

    // Carries out one step; false when it failed (r.detail says why, end() whether the line
    // ended underneath it).
    bool Do(const HostStep& step, StepResult& r);
    LineEvent::Kind end() const { return end_; }

  private:
    bool Get(char& c, StepResult& r);
    bool Ended(StepResult& r);
    bool ExpectControl(const HostStep& s, StepResult& r);
    bool ExpectFrame(const HostStep& s, StepResult& r);
    bool Answer(const HostStep& s, StepResult& r);
    bool AnswerText(const std::string& text, const AnswerOptions& o, StepResult& r);
    bool ExpectBlockFrame(StepResult& r);
    bool Login(const NetworkLogin& login, StepResult& r);
    bool ReadLine(std::string& text, StepResult& r);
    bool ReadBlock(YmodemCheck check, YmodemBlock& block, StepResult& r);
    bool ReceiveFile(const YmodemReceive& o, StepResult& r);
    bool WaitForC(StepResult& r);
    // 1 ACK, 0 NAK, -1 failed; a "C" counts as ACK when c_is_ack (and is noted in got_c).
    int WaitAck(StepResult& r, bool c_is_ack, bool& got_c);
    bool SendBlock(const YmodemSend& o, int number, const std::string& block,
                   const std::string& spoiled, StepResult& r, bool& got_c);
    bool SendFile(const YmodemSend& o, StepResult& r);
    bool ExpectHangUp(StepResult& r);
    bool ReceiveBatch(const BatchReceive& o, StepResult& r);
    bool ReadRecord(const BatchReceive& o, std::string& record, StepResult& r);

    Line& line_;
    bool online_;
    LineEvent::Kind end_ = LineEvent::Kind::kByte;
    std::string last_frame_;           // the text of the last block received
    std::vector<std::string> frames_;  // every block received, in order
};

bool HostRun::Get(char& c, StepResult& r) {
    LineEvent e = line_.Next(online_);
    if (e.kind == LineEvent::Kind::kByte) {
        c = e.byte;
        return true;
    }
    end_ = e.kind;
    return Ended(r);
}

bool HostRun::Ended(StepResult& r) {
    switch (end_) {
        case LineEvent::Kind::kClosed:
            r.detail = "line closed";
            break;
        case LineEvent::Kind::kEscape:
            r.detail = "escape (+++)";
            break;
        case LineEvent::Kind::kStop:
            r.detail = "stopped";
            break;
        case LineEvent::Kind::kByte:
            break;
    }
    return false;
}

bool HostRun::Do(const HostStep& s, StepResult& r) {
    switch (s.kind) {
        case HostStep::Kind::kSend:
            line_.Write(s.bytes);
            return true;
        case HostStep::Kind::kSendFrame:
            r.data = s.bytes;
            line_.Write(WriteStxFrame(s.bytes, s.format, s.flag));
            return true;
        case HostStep::Kind::kSendFrameFrom:
            r.data = s.composer ? s.composer(frames_) : std::string();
            line_.Write(WriteStxFrame(r.data, s.format, s.flag));
            return true;
        case HostStep::Kind::kExpectControl:
            return ExpectControl(s, r);
        case HostStep::Kind::kExpectFrame:
            return ExpectFrame(s, r);
        case HostStep::Kind::kAnswer:
            return Answer(s, r);
        case HostStep::Kind::kAnswerFromRequest:
            return AnswerText(s.responder ? s.responder(last_frame_) : std::string(), s.answer, r);
        case HostStep::Kind::kExpectText: {
            char c;
            while (Get(c, r)) {
                r.data += c;
                if (r.data.find(s.bytes) != std::string::npos) return true;
            }
            return false;
        }
        case HostStep::Kind::kExpectBlockFrame:
            return ExpectBlockFrame(r);
        case HostStep::Kind::kSendBlockFrame:
            r.data = s.bytes;
            line_.Write(WriteBlockModeFrame(s.bytes));
            return true;
        case HostStep::Kind::kNetworkLogin:
            return Login(s.login, r);
        case HostStep::Kind::kYmodemReceive:
            return ReceiveFile(s.receive, r);
        case HostStep::Kind::kYmodemSend:
            return SendFile(s.send, r);
        case HostStep::Kind::kHangUp:
            return true;
        case HostStep::Kind::kExpectHangUp:
            return ExpectHangUp(r);
        case HostStep::Kind::kReceiveBatch:
            return ReceiveBatch(s.batch, r);
        case HostStep::Kind::kSendWhenWaited:
            if (!line_.WaitProgramWait()) {
                r.detail = "line closed";
                return false;
            }
            line_.Write(s.bytes);
            return true;
    }
    return false;
}

bool HostRun::ExpectControl(const HostStep& s, StepResult& r) {
    ControlReader reader(s.bytes, s.flag);
    char c;
    while (Get(c, r)) {
        ReadState st = reader.Push(c);
        r.ignored = reader.skipped();
        if (st == ReadState::kComplete) {
            r.data = std::string(1, c);
            return true;
        }
        if (st == ReadState::kError) {
            r.data = std::string(1, c);
            r.detail = "expected " + Describe(s.bytes) + ", got " + Describe(r.data);
            return false;
        }
    }
    return false;
}

bool HostRun::ExpectFrame(const HostStep& s, StepResult& r) {
    StxFrameReader reader(s.format);
    char c;
    while (Get(c, r)) {
        ReadState st = reader.Push(c);
        if (st == ReadState::kNeedMore) continue;
        const StxFrame& f = reader.frame();
        r.ignored += f.skipped;
        r.data = f.text;
        if (st == ReadState::kError) {
            r.detail = "block text longer than the limit";
            return false;
        }
        r.check = f.check;
        if (f.check_ok && f.trailer_ok) {
            last_frame_ = f.text;
            frames_.push_back(f.text);
            return true;
        }
        if (r.naks >= s.count) {
            r.detail = f.check_ok ? "bad trailer " + Describe(f.trailer)
                                  : "bad check " + Describe(f.check) + ", computed " +
                                        Describe(BlockCheck(f.text, s.format));
            return false;
        }
        ++r.naks;
        line_.Write(Control(kNak));
        reader.Reset();
    }
    return false;
}

bool HostRun::Answer(const HostStep& s, StepResult& r) { return AnswerText(s.bytes, s.answer, r); }

bool HostRun::AnswerText(const std::string& text, const AnswerOptions& o, StepResult& r) {
    r.data.clear();
    for (int send = 1; send <= o.max_sends; ++send) {
        line_.Write(WriteStxFrame(text, o.format, send <= o.bad_first));
        ++r.sends;
        for (;;) {
            char c;
            if (!Get(c, r)) return false;
            if (o.ack.find(c) != std::string::npos) {
                r.data = std::string(1, c);
                return true;
            }
            if (o.nak.find(c) != std::string::npos) {
                ++r.naks;
                break;
            }
            r.detail = "expected " + Describe(o.ack) + " or " + Describe(o.nak) + ", got " +
                       Describe(std::string(1, c));
            return false;
        }
    }
    r.detail = "refused " + std::to_string(r.naks) + " times";
    return false;
}

// One record of a batch: a framed block (a bad check is answered with NAK and read again), or
// the raw bytes up to the terminator.
bool HostRun::ReadRecord(const BatchReceive& o, std::string& record, StepResult& r) {
    record.clear();
    char c;
    if (o.raw) {
        while (Get(c, r)) {
            record += c;
            if (c == o.terminator) return true;
        }
        return false;
    }
    StxFormat block_format = o.format;
    block_format.end = o.block_end;
    StxFrameReader reader(o.format), blocks(block_format);
    while (Get(c, r)) {
        // Both readers see every byte; the first to finish gives the record.
        ReadState st = reader.Push(c);
        const StxFrameReader* done = &reader;
        if (o.block_end != 0) {
            const ReadState block_state = blocks.Push(c);
            if (st == ReadState::kNeedMore) {
                st = block_state;
                done = &blocks;
            }
        }
        if (st == ReadState::kNeedMore) continue;
        const StxFrame& f = done->frame();
        r.ignored += f.skipped;
        if (st == ReadState::kError) {
            r.detail = "block text longer than the limit";
            return false;
        }
        if (f.check_ok && f.trailer_ok) {
            record = f.text;
            return true;
        }
        ++r.naks;
        line_.Write(Control(kNak));
        reader.Reset();
        blocks.Reset();
    }
    return false;
}

bool HostRun::ReceiveBatch(const BatchReceive& o, StepResult& r) {
    for (int index = 0; index < o.max_records; ++index) {
        if (!o.opening.empty()) {
            if (index > 0 && !o.opening_at_once && !line_.WaitProgramReadAndWait()) {
                r.detail = "line closed";
                return false;
            }
            line_.Write(o.opening);
        }
        std::string record;
        if (!ReadRecord(o, record, r)) return false;
        r.records.push_back(record);
        r.data = record;
        last_frame_ = record;
        if (o.closing && o.closing(record)) {
            const std::string result = o.result_of ? o.result_of(r.records) : o.result;
            if (!o.await_result_ack) {
                line_.Write(WriteStxFrame(result, o.format));
                return true;
            }
            AnswerOptions options = o.result_options;
            options.format = o.format;
            const bool ok = AnswerText(result, options, r);
            r.data = record;
            return ok;
        }
        const std::string text = o.answer ? o.answer(record, index) : std::string();
        line_.Write(text.empty() ? o.ack : WriteStxFrame(text, o.format));
    }
    r.detail = "more than " + std::to_string(o.max_records) + " records";
    return false;
}

bool HostRun::ExpectBlockFrame(StepResult& r) {
    BlockModeFrameReader reader;
    char c;
    while (Get(c, r)) {
        ReadState st = reader.Push(c);
        if (st == ReadState::kNeedMore) continue;
        r.ignored = reader.frame().skipped;
        if (st == ReadState::kError) {
            r.detail = "frame length below 3";
            return false;
        }
        r.data = reader.frame().data;
        if (reader.frame().trailer_ok) return true;
        r.detail = "frame does not end in three 0xFF bytes";
        return false;
    }
    return false;
}

bool HostRun::ReadLine(std::string& text, StepResult& r) {
    char c;
    while (Get(c, r)) {
        if (c == kCr) return true;
        if (c == kLf && text.empty()) continue;
        text += c;
    }
    return false;
}

bool HostRun::Login(const NetworkLogin& login, StepResult& r) {
    std::string wake;
    if (!ReadLine(wake, r)) return false;
    r.ignored = wake;
    line_.Write(login.banner);
    if (!ReadLine(r.data, r)) return false;
    if (!login.expected_address.empty() && r.data != login.expected_address) {
        r.detail = "address " + Describe(r.data) + ", expected " + Describe(login.expected_address);
        return false;
    }
    line_.Write(login.after_address);
    return true;
}

bool HostRun::ReadBlock(YmodemCheck check, YmodemBlock& block, StepResult& r) {
    YmodemBlockReader reader(check);
    char c;
    while (Get(c, r)) {
        if (reader.Push(c) == ReadState::kComplete) {
            block = reader.block();
            r.ignored += block.skipped;
            r.check = block.check;
            return true;
        }
    }
    return false;
}

bool HostRun::ReceiveFile(const YmodemReceive& o, StepResult& r) {
    const std::string start = !o.start.empty()                 ? o.start
                              : o.check == YmodemCheck::kCrc16 ? "C"
                                                               : Control(kNak);
    // A scripted give-up is the step done as asked.
    bool cancelled = false;
    auto cancel = [&](int block) {
        if (block != o.cancel_at) return false;
        line_.Write(std::string(8, kCan));
        r.detail = "cancelled by the receiver at block " + std::to_string(block);
        return cancelled = true;
    };
    int bad = 0;
    std::set<int> naked;
    auto refuse = [&](const std::string& why) {
        if (++bad > o.max_bad) {
            r.detail = why + ", " + std::to_string(bad) + " bad blocks";
            return false;
        }
        ++r.naks;
        line_.Write(Control(kNak));
        return true;
    };
    // Reads a header block; sets name and size.
    auto header = [&](std::string& name, std::int64_t& size) {
        for (;;) {
            YmodemBlock b;
            if (!ReadBlock(o.check, b, r)) return false;
            if (b.kind != YmodemBlock::Kind::kData) {
                r.detail = b.kind == YmodemBlock::Kind::kCan ? "cancelled" : "EOT before header";
                return false;
            }
            if (!b.check_ok || !b.number_ok || b.number != 0) {
                if (!refuse("bad header block")) return false;
                continue;
            }
            if (o.nak_first.count(0) && naked.insert(0).second) {
                ++r.naks;
                line_.Write(Control(kNak));
                continue;
            }
            if (cancel(0)) return false;
            ParseYmodemHeader(b.data, name, size);
            line_.Write(Control(kAck));
            return true;
        }
    };

    auto ask = [&] {
        line_.Write(start);
        for (int i = 0; i < o.repeat_start; ++i) {
            if (line_.WaitProgramWaitOrData() != Line::Wake::kWait) return;
            line_.Write(start);
        }
    };
    ask();
    if (!header(r.file_name, r.file_size)) return cancelled;
    if (r.file_name.empty()) return true;  // an empty batch
    ask();
    int expected = 1;
    bool eot_refused = false;
    for (;;) {
        YmodemBlock b;
        if (!ReadBlock(o.check, b, r)) return false;
        if (b.kind == YmodemBlock::Kind::kCan) {
            r.detail = "cancelled";
            return false;
        }
        if (b.kind == YmodemBlock::Kind::kEot) {
            if (o.nak_first_eot && !eot_refused) {
                eot_refused = true;
                ++r.naks;
                line_.Write(Control(kNak));
                continue;
            }
            line_.Write(Control(kAck));
            break;
        }
        if (!b.check_ok || !b.number_ok) {
            if (!refuse(!b.check_ok ? "bad check" : "bad block number complement")) return false;
            continue;
        }
        if (expected > 1 && b.number == ((expected - 1) & 0xFF)) {  // our ACK was lost
            line_.Write(Control(kAck));
            continue;
        }
        if (b.number != (expected & 0xFF)) {
            r.detail = "block " + std::to_string(b.number) + ", expected " +
                       std::to_string(expected & 0xFF);
            return false;
        }
        if (o.nak_first.count(expected) && naked.insert(expected).second) {
            ++r.naks;
            line_.Write(Control(kNak));
            continue;
        }
        if (cancel(expected)) return true;
        r.data += b.data;
        ++expected;
        line_.Write(Control(kAck));
    }
    if (r.file_size >= 0 && static_cast<std::int64_t>(r.data.size()) > r.file_size) {
        r.data.resize(static_cast<std::size_t>(r.file_size));
    }
    if (!o.batch_end) return true;
    ask();
    std::string next;
    std::int64_t next_size;
    if (!header(next, next_size)) return false;
    if (!next.empty()) {
        r.detail = "a second file (" + next + ") is not taken";
        return false;
    }
    return true;
}

bool HostRun::WaitForC(StepResult& r) {
    char c;
    while (Get(c, r)) {
        if (c == 'C') return true;
        r.ignored += c;
    }
    return false;
}

int HostRun::WaitAck(StepResult& r, bool c_is_ack, bool& got_c) {
    char c;
    while (Get(c, r)) {
        if (c == kAck) return 1;
        if (c == kNak) return 0;
        if (c == 'C' && c_is_ack) {
            got_c = true;
            return 1;
        }
        if (c == kCan) {
            r.detail = "cancelled";
            return -1;
        }
        r.ignored += c;
    }
    return -1;
}

bool HostRun::SendBlock(const YmodemSend& o, int number, const std::string& block,
                        const std::string& spoiled, StepResult& r, bool& got_c) {
    for (int send = 1; send <= o.max_sends; ++send) {
        bool spoil = send == 1 && o.bad_check_first.count(number);
        line_.Write(spoil ? spoiled : block);
        ++r.sends;
        int ack = WaitAck(r, number == 0, got_c);
        if (ack < 0) return false;
        if (ack == 1) return true;
        ++r.naks;
    }
    r.detail =
        "block " + std::to_string(number) + " refused " + std::to_string(o.max_sends) + " times";
    return false;
}

bool HostRun::SendFile(const YmodemSend& o, StepResult& r) {
    r.file_name = o.name;
    r.file_size = static_cast<std::int64_t>(o.data.size());
    bool got_c = false;
    if (!WaitForC(r)) return false;
    std::int64_t size = o.send_size ? r.file_size : -1;
    if (!SendBlock(o, 0, WriteYmodemHeader(o.name, size, o.format),
                   WriteYmodemHeader(o.name, size, o.format, true), r, got_c)) {
        return false;
    }
    if (!got_c && !WaitForC(r)) return false;
    std::size_t chunk = o.format.allow_1k ? 1024 : 128;
    int number = 1;
    for (std::size_t off = 0; off < o.data.size(); off += chunk, ++number) {
        std::string_view part = std::string_view(o.data).substr(off, chunk);
        auto n = static_cast<std::uint8_t>(number & 0xFF);
        bool unused = false;
        if (!SendBlock(o, number, WriteYmodemBlock(n, part, o.format),
                       WriteYmodemBlock(n, part, o.format, true), r, unused)) {
            return false;
        }
    }
    for (int send = 1;; ++send) {
        if (send > o.max_sends) {
            r.detail = "EOT refused " + std::to_string(o.max_sends) + " times";
            return false;
        }
        line_.Write(Control(kEot));
        bool unused = false;
        int ack = WaitAck(r, false, unused);
        if (ack < 0) return false;
        if (ack == 1) break;
        ++r.naks;
    }
    if (!o.batch_end) return true;
    if (!WaitForC(r)) return false;
    bool unused = false;
    return SendBlock(o, -1, WriteYmodemHeader("", -1, o.format),
                     WriteYmodemHeader("", -1, o.format, true), r, unused);
}

bool HostRun::ExpectHangUp(StepResult& r) {
    char c;
    while (Get(c, r)) r.ignored += c;
    if (end_ == LineEvent::Kind::kClosed || end_ == LineEvent::Kind::kEscape) {
        r.data = end_ == LineEvent::Kind::kClosed ? "closed" : "escape";
        r.detail.clear();
        return true;
    }
    return false;
}

const char* EndName(HostEnd end) {
    switch (end) {
        case HostEnd::kCompleted:
            return "completed";
        case HostEnd::kFailed:
            return "failed";
        case HostEnd::kClosed:
            return "line closed";
        case HostEnd::kEscape:
            return "escape";
        case HostEnd::kStop:
            return "stopped";
        case HostEnd::kHostHangUp:
            return "host hung up";
        case HostEnd::kCarrierDropped:
            return "host hung up, carrier dropped";
    }
    return "?";
}

}  // namespace

HostEnd RunHost(Line& line, Shared& shared, const HostScript& script, bool online) {
    const int host = shared.host_runs++;
    line.Event("host " + std::to_string(host) + " start");
    line.SetEvenParity(script.even_parity());
    HostRun run(line, online);
    HostEnd end = HostEnd::kCompleted;
    const auto& steps = script.steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        StepResult r;
        r.host = host;
        r.step = static_cast<int>(i);
        r.name = StepName(steps[i].kind);
        r.ok = run.Do(steps[i], r);
        std::string where =
            "host " + std::to_string(host) + " step " + std::to_string(i) + " " + r.name;
        line.Event(where + (r.ok ? ": ok" : ": failed: " + r.detail));
        {
            std::lock_guard lock(shared.mutex);
            shared.results.push_back(r);
            if (!r.ok && run.end() != LineEvent::Kind::kStop && shared.failure.empty()) {
                shared.failure = where + ": " + r.detail;
            }
        }
        if (!r.ok) {
            switch (run.end()) {
                case LineEvent::Kind::kStop:
                    end = HostEnd::kStop;
                    break;
                case LineEvent::Kind::kClosed:
                    end = HostEnd::kClosed;
                    break;
                case LineEvent::Kind::kEscape:
                    end = HostEnd::kEscape;
                    break;
                case LineEvent::Kind::kByte:
                    end = HostEnd::kFailed;
                    break;
            }
            break;
        }
        if (steps[i].kind == HostStep::Kind::kHangUp) {
            end = steps[i].flag ? HostEnd::kCarrierDropped : HostEnd::kHostHangUp;
            break;
        }
        if (steps[i].kind == HostStep::Kind::kExpectHangUp) {
            end = run.end() == LineEvent::Kind::kClosed ? HostEnd::kClosed : HostEnd::kEscape;
            break;
        }
    }
    line.SetEvenParity(false);
    line.Event("host " + std::to_string(host) + " end: " + EndName(end));
    if (end != HostEnd::kStop) {
        std::lock_guard lock(shared.mutex);
        ++shared.hosts_ended;
        shared.changed.notify_all();
    }
    return end;
}

}  // namespace zov::hostsim::detail
