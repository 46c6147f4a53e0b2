#include <cctype>
#include <cstdio>
#include <map>

#include "hostsim/control.h"
#include "hostsim/runner.h"

namespace zov::hostsim::detail {
namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

class ModemRun {
  public:
    ModemRun(Line& line, Shared& shared, const ModemScript& script)
        : line_(line), shared_(shared), script_(script) {
        Reset();
    }

    void Run();

  private:
    void Reset();
    void Result(const std::string& verbal, const std::string& numeric);
    void Result(const DialOutcome& o) { Result(o.verbal, o.numeric); }
    void Ok() { Result("OK", "0"); }
    // Each returns false when the simulator stops.
    bool Command(const std::string& text);
    bool Dial(std::string dial);
    bool Ring();
    bool Online(const ModemScript::Call* call);
    bool Pump();
    void Escape();
    void Carrier(bool on);
    const ModemScript::Call* TakeCall(const std::vector<ModemScript::Call>& calls,
                                      std::size_t& used);

    Line& line_;
    Shared& shared_;
    const ModemScript& script_;
    bool echo_ = true;
    bool verbose_ = true;
    bool quiet_ = false;
    std::map<int, int> registers_;
    bool carrier_ = false;
    DialOutcome connected_;
    std::map<std::string, std::size_t> dialled_;
    std::size_t other_used_ = 0;
    std::size_t incoming_used_ = 0;
    std::string buffer_;
};

void ModemRun::Reset() {
    echo_ = script_.settings().echo;
    verbose_ = script_.settings().verbose;
    quiet_ = false;
    registers_.clear();
}

void ModemRun::Carrier(bool on) {
    carrier_ = on;
    line_.SetCarrier(on);
}

void ModemRun::Result(const std::string& verbal, const std::string& numeric) {
    if (quiet_ || script_.settings().mute) return;
    line_.Write(verbose_ ? "\r\n" + verbal + "\r\n" : numeric + "\r");
}

void ModemRun::Run() {
    for (;;) {
        LineEvent e = line_.Next(false);
        if (e.kind == LineEvent::Kind::kStop) return;
        if (e.kind == LineEvent::Kind::kClosed) {
            // The only DTR drop a pseudo-terminal shows.
            if (carrier_) line_.Event("hang up (line closed)");
            Carrier(false);
            buffer_.clear();
            continue;
        }
        if (e.kind != LineEvent::Kind::kByte || script_.settings().mute) continue;
        char c = e.byte;
        if (echo_) line_.Write(std::string(1, c));
        if (c == kCr) {
            std::string text;
            text.swap(buffer_);
            if (!Command(text)) return;
        } else if (c == kBs || c == 127) {
            if (!buffer_.empty()) buffer_.pop_back();
        } else if (c != kLf) {
            buffer_ += c;
        }
    }
}

const ModemScript::Call* ModemRun::TakeCall(const std::vector<ModemScript::Call>& calls,
                                            std::size_t& used) {
    if (calls.empty()) return nullptr;
    std::size_t i = script_.settings().cycle ? used % calls.size()
                    : used < calls.size()    ? used
                                             : calls.size() - 1;
    ++used;
    return &calls[i];
}

bool ModemRun::Command(const std::string& raw) {
    std::size_t b = raw.find_first_not_of(' ');
    if (b == std::string::npos) return true;
    std::string text = raw.substr(b, raw.find_last_not_of(' ') - b + 1);
    std::string up = Upper(text);
    auto reply = [this](ModemReply r) {
        if (r == ModemReply::kOk) Ok();
        if (r == ModemReply::kError) Result("ERROR", "4");
        return true;
    };
    if (auto it = script_.commands().find(up); it != script_.commands().end()) {
        line_.Event("command " + Describe(text));
        return reply(it->second);
    }
    if (script_.other_command()) {
        line_.Event("command " + Describe(text));
        return reply(*script_.other_command());
    }
    // A modem hunts for "AT": what came before it on the line (a byte the caller sent while the
    // call was ending, as its EOT before "+++ATH") is not part of the command.
    const std::size_t at = up.find("AT");
    if (at == std::string::npos) {
        line_.Event("ignored line " + Describe(text));
        return true;
    }
    if (at > 0) {
        line_.Event("ignored " + Describe(text.substr(0, at)));
        text.erase(0, at);
        up.erase(0, at);
    }
    line_.Event("command " + Describe(text));
    bool hang = false, answer = false, online = false, error = false;
    bool has_dial = false;
    std::string dial;
    std::vector<int> queries;
    auto number = [&](std::size_t& i) {
        int v = 0;
        while (i < up.size() && std::isdigit(static_cast<unsigned char>(up[i]))) {
            v = v * 10 + (up[i++] - '0');
        }
        return v;
    };
    for (std::size_t i = 2; i < up.size() && !error && !has_dial;) {
        char c = up[i++];
        if (c == ' ') continue;
        if (c == 'D') {
            has_dial = true;
            dial = text.substr(i);
        } else if (c == 'S') {
            int reg = number(i);
            if (i < up.size() && up[i] == '=') {
                ++i;
                registers_[reg] = number(i);
            } else if (i < up.size() && up[i] == '?') {
                ++i;
                queries.push_back(registers_[reg]);
            } else {
                error = true;
            }
        } else if (c == '&' || c == '\\' || c == '%') {
            if (i < up.size() && std::isalpha(static_cast<unsigned char>(up[i]))) ++i;
            number(i);
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            int v = number(i);
            switch (c) {
                case 'E':
                    echo_ = v != 0;
                    break;
                case 'V':
                    verbose_ = v != 0;
                    break;
                case 'Q':
                    quiet_ = v != 0;
                    break;
                case 'H':
                    hang = hang || v == 0;
                    break;
                case 'Z':
                    Reset();
                    break;
                case 'A':
                    answer = true;
                    break;
                case 'O':
                    online = true;
                    break;
                default:
                    break;  // speaker, result set, ...: taken as they come
            }
        } else {
            error = true;
        }
    }
    if (error) {
        Result("ERROR", "4");
        return true;
    }
    for (int q : queries) {
        char v[8];
        std::snprintf(v, sizeof v, "%03d", q);
        Result(v, v);
    }
    if (hang) {
        if (carrier_) line_.Event("hang up (ATH)");
        Carrier(false);
    }
    if (has_dial) return Dial(dial);
    if (answer) {
        if (incoming_used_ < script_.incoming().size()) {
            const ModemScript::Call& call = script_.incoming()[incoming_used_++];
            line_.Event("answer");
            Result(call.outcome);
            return call.outcome.connects ? Online(&call) : true;
        }
        Result(DialOutcome::NoCarrier());
        return true;
    }
    if (online) {
        if (!carrier_) {
            Result(DialOutcome::NoCarrier());
            return true;
        }
        Result(connected_);
        return Online(nullptr);
    }
    Ok();
    return Ring();
}

bool ModemRun::Ring() {
    int rings_to_answer = registers_[0];
    if (rings_to_answer < 1 || carrier_ || incoming_used_ >= script_.incoming().size()) return true;
    const ModemScript::Call& call = script_.incoming()[incoming_used_++];
    int shown = call.rings < rings_to_answer ? call.rings : rings_to_answer;
    for (int i = 0; i < shown; ++i) Result("RING", "2");
    if (call.rings < rings_to_answer) {
        line_.Event("caller gave up");
        return true;
    }
    line_.Event("answer");
    Result(call.outcome);
    return call.outcome.connects ? Online(&call) : true;
}

bool ModemRun::Dial(std::string dial) {
    bool stay = !dial.empty() && dial.back() == ';';
    if (stay) dial.pop_back();
    std::string number;
    for (char c : dial) {
        if (c != ' ') number += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (!number.empty() && (number[0] == 'T' || number[0] == 'P')) number.erase(0, 1);
    line_.Event("dial " + number);
    if (stay) {
        Ok();
        return true;
    }
    const ModemScript::Call* call = nullptr;
    if (auto it = script_.dials().find(number); it != script_.dials().end()) {
        call = TakeCall(it->second, dialled_[number]);
    } else {
        call = TakeCall(script_.other_dial(), other_used_);
    }
    DialOutcome outcome = call ? call->outcome : DialOutcome::NoCarrier();
    if (outcome.silent) return true;
    Result(outcome);
    if (!outcome.connects) return true;
    return Online(call);
}

void ModemRun::Escape() {
    line_.Event("escape (+++)");
    Ok();
}

bool ModemRun::Online(const ModemScript::Call* call) {
    if (call) connected_ = call->outcome;
    Carrier(true);
    line_.Event("connect " + connected_.verbal);
    HostEnd end = HostEnd::kCompleted;
    if (call && !call->host.empty()) end = RunHost(line_, shared_, call->host, true);
    switch (end) {
        case HostEnd::kStop:
            return false;
        case HostEnd::kClosed:
            line_.Event("hang up (line closed)");
            Carrier(false);
            return true;
        case HostEnd::kEscape:
            Escape();
            return true;
        case HostEnd::kHostHangUp:
        case HostEnd::kCarrierDropped:
            Carrier(false);
            Result(DialOutcome::NoCarrier());
            if (end == HostEnd::kCarrierDropped) line_.HangUpNearEnd();
            return true;
        case HostEnd::kCompleted:
        case HostEnd::kFailed:
            return Pump();
    }
    return true;
}

bool ModemRun::Pump() {
    for (;;) {
        LineEvent e = line_.Next(true);
        switch (e.kind) {
            case LineEvent::Kind::kByte:
                break;  // logged by the line
            case LineEvent::Kind::kStop:
                return false;
            case LineEvent::Kind::kClosed:
                line_.Event("hang up (line closed)");
                Carrier(false);
                return true;
            case LineEvent::Kind::kEscape:
                Escape();
                return true;
        }
    }
}

}  // namespace

void RunModem(Line& line, Shared& shared, const ModemScript& modem) {
    ModemRun(line, shared, modem).Run();
}

void RunDirect(Line& line, Shared& shared, const std::vector<HostScript>& hosts) {
    for (const HostScript& host : hosts) {
        if (!line.WaitOpen()) return;
        line.SetCarrier(true);
        HostEnd end = RunHost(line, shared, host, false);
        if (end == HostEnd::kStop) return;
        if (end == HostEnd::kCarrierDropped) {
            line.SetCarrier(false);
            line.HangUpNearEnd();
        }
        // The next script belongs to the next opening of the line.
        while (end != HostEnd::kClosed) {
            LineEvent e = line.Next(false);
            if (e.kind == LineEvent::Kind::kStop) return;
            if (e.kind == LineEvent::Kind::kClosed) break;
        }
        line.SetCarrier(false);
    }
    while (line.Next(false).kind != LineEvent::Kind::kStop) {
    }
}

}  // namespace zov::hostsim::detail
