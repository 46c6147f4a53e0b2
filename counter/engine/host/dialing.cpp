#include "host/dialing.h"

#include "runtime/str_runtime.h"

namespace zov {

namespace {

std::int32_t HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::vector<Str> Split(const Str& text, char separator) {
    std::vector<Str> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == Str::npos ? Str::npos : at - start));
        if (at == Str::npos) return parts;
        start = at + 1;
    }
}

}  // namespace

ConnectionString ParseConnectionString(const Str& text, bool carrier) {
    ConnectionString c;
    Str s = StrRTrim(text);
    if (!s.empty() && (s[0] == 'X' || s[0] == 'P')) {
        (s[0] == 'X' ? c.direct : c.prompt) = true;
        s.erase(0, 1);
    }
    if (s.empty()) return c;
    c.type = s[0];
    c.data = s.substr(1);
    if (c.type == 'N' && !c.data.empty() && c.data[0] == 'L') {
        c.type = 'L';
        c.data.erase(0, 1);
    }
    if (c.data.size() == 2 && (c.direct || (c.prompt && carrier))) {
        const std::int32_t hi = HexDigit(c.data[0]), lo = HexDigit(c.data[1]);
        if (hi >= 0 && lo >= 0) c.data = Str(1, static_cast<char>(hi * 16 + lo));
    }
    return c;
}

std::vector<Str> NumberListEntries(const Str& list, std::int32_t& portDigit) {
    Str s = StrRTrim(list);
    portDigit = -1;
    if (s.size() >= 2 && s[s.size() - 2] == '|' && s.back() >= '0' && s.back() <= '9') {
        portDigit = s.back() - '0';
        s.resize(s.size() - 2);
    }
    if (s.empty()) return {};
    return Split(s, 'A');
}

NumberEntry ParseNumberEntry(const Str& entry, bool qLineWithData) {
    NumberEntry e;
    Str s = entry;
    if (qLineWithData && !s.empty() && s[0] >= '0' && s[0] <= '9') {
        e.attempts = s[0] - '0';
        s.erase(0, 1);
    }
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == 'C' && i + 1 < s.size()) {
            e.connectionLetter = s[i + 1];
            break;
        }
        e.number += c == 'B' ? 'W' : c == 'D' ? ',' : c;
    }
    return e;
}

DialPlan BuildDialPlan(const Str& modemCommand, const Str& number, bool answerMode,
                       std::int32_t baud, bool fileTransfer) {
    DialPlan plan;
    Str command = StrRTrim(StrUpper(modemCommand));
    const std::size_t bar = command.find('|');
    if (bar != Str::npos) {
        plan.resetText = command.substr(bar + 1);
        command.resize(bar);
    }
    const std::size_t q1 = command.find('`');
    if (q1 != Str::npos) {
        const std::size_t q2 = command.find('`', q1 + 1);
        const std::size_t q3 = q2 == Str::npos ? Str::npos : command.find('`', q2 + 1);
        if (q3 != Str::npos) {
            const Str slow = command.substr(q1 + 1, q2 - q1 - 1);
            const Str fast = command.substr(q2 + 1, q3 - q2 - 1);
            const bool useSlow = baud <= 1200 && !fileTransfer;
            command =
                command.substr(0, q1) + "~AT" + (useSlow ? slow : fast) + command.substr(q3 + 1);
        }
    }
    Str dialNumber = number;
    if (answerMode) {
        const std::size_t atd = command.find("ATD");
        if (atd != Str::npos) command.resize(atd + 2);
        dialNumber = "S0=1";
    }
    const Str dialled = command + dialNumber + "~";
    for (const Str& part : Split(dialled, '~')) {
        if (!part.empty()) plan.commands.push_back(part);
    }
    return plan;
}

ModemResultReader::Result ModemResultReader::Feed(char c, std::int32_t kind, std::int32_t& label) {
    label = 0;
    const unsigned char u = static_cast<unsigned char>(c);
    if (!started_) {
        if (u >= ':') {
            started_ = true;
            line_.assign(1, c);
            return Result::kNone;
        }
        switch (c) {
            case '1':
            case '5':
                return Result::kConnected;
            case '2':
                return kind == 7 ? Result::kConnected : Result::kNone;
            case '3':
                label = 18;
                return Result::kFailed;
            case '4':
                label = 13;
                return Result::kFailed;
            case '6':
                label = 8;
                return Result::kFailed;
            case '7':
                label = 17;
                return Result::kFailed;
            default:
                return Result::kNone;
        }
    }
    if (c == 10) return Result::kNone;
    if (c != '\r') {
        line_ += c;
        return Result::kNone;
    }
    started_ = false;
    const Str line = line_;
    line_.clear();
    if (StrFindText(line, "CONNECT") > 0) return Result::kConnected;
    if (StrUpper(StrLeft(line, 2)) == "AT") return Result::kDiscarded;
    shown_ = line;
    return Result::kFailed;
}

Str LoginUnescape(const Str& command) {
    Str out;
    for (std::size_t i = 0; i < command.size(); ++i) {
        if (command[i] == '\\' && i + 2 < command.size() + 0 && command[i + 1] != '\\') {
            const std::int32_t hi = HexDigit(command[i + 1]), lo = HexDigit(command[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += command[i];
    }
    return out;
}

LoginCommand ParseLoginCommand(const Str& command) {
    LoginCommand c;
    if (command.empty()) return c;
    const char first = command[0];
    c.letter = first >= 'a' && first <= 'z' ? static_cast<char>(first - 32) : first;
    c.operand = command.substr(1);
    return c;
}

Str LoginCommandTraceText(const Str& command) {
    if (!command.empty() && (command[0] == 'S' || command[0] == 's')) {
        return Str(1, command[0]) + "*";
    }
    return command;
}

std::vector<Str> LoginTextCommands(const Str& data, std::int32_t position) {
    if (position < 1) position = 1;
    if (static_cast<std::size_t>(position) > data.size()) return {};
    return Split(data.substr(static_cast<std::size_t>(position - 1)), '|');
}

}  // namespace zov
