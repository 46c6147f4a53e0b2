#include "agency_script.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "hostsim/control.h"

namespace orlen::agencysim {

namespace sim = zov::hostsim;

namespace {

constexpr char kFs = 0x1C;

// The byte a "{...}" group stands for: a name as the host log spells it, or two hexadecimal
// digits; -1 for anything else.
int BraceByte(std::string_view group) {
    for (int c = 0; c < 256; ++c)
        if (sim::Describe(std::string(1, static_cast<char>(c))) == group) return c;
    if (group.size() == 4 && std::isxdigit(static_cast<unsigned char>(group[1])) &&
        std::isxdigit(static_cast<unsigned char>(group[2])))
        return static_cast<int>(std::strtol(std::string(group.substr(1, 2)).c_str(), nullptr, 16));
    return -1;
}

// The FS-separated fields of a packet's text.
std::vector<std::string> Fields(const std::string& text) {
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == kFs)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// A zoned amount's value in cents: the last digit carries the sign ("173D" is 1734, "5}" -50);
// false for anything else.
bool ZonedCents(const std::string& text, long& cents) {
    if (text.empty()) return false;
    cents = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        cents = cents * 10 + (text[i] - '0');
    }
    static constexpr std::string_view kPositive = "{ABCDEFGHI", kNegative = "}JKLMNOPQR";
    const char last = text.back();
    if (const auto p = kPositive.find(last); p != std::string_view::npos) {
        cents = cents * 10 + static_cast<long>(p);
    } else if (const auto n = kNegative.find(last); n != std::string_view::npos) {
        cents = -(cents * 10 + static_cast<long>(n));
    } else {
        return false;
    }
    return true;
}

// "{#N}" stands for the whole Nth packet of the call, "{#N.F}" for its Fth field; a packet or
// field that did not come stands for nothing.
std::string Fill(const std::string& text, const std::vector<std::string>& received) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t open; (open = text.find("{#", at)) != std::string::npos;) {
        const std::size_t close = text.find('}', open);
        if (close == std::string::npos) break;
        out.append(text, at, open - at);
        const std::string group = text.substr(open + 2, close - open - 2);
        const std::size_t dot = group.find('.');
        const long packet = std::strtol(group.c_str(), nullptr, 10);
        const long field =
            dot == std::string::npos ? 0 : std::strtol(group.c_str() + dot + 1, nullptr, 10);
        if (packet >= 1 && static_cast<std::size_t>(packet) <= received.size()) {
            const std::string& whole = received[static_cast<std::size_t>(packet) - 1];
            if (field == 0) {
                out += whole;
            } else if (const auto fields = Fields(whole);
                       field >= 1 && static_cast<std::size_t>(field) <= fields.size()) {
                out += fields[static_cast<std::size_t>(field) - 1];
            }
        }
        at = close + 1;
    }
    return out + text.substr(at);
}

// "receive" options, comma-separated: C or NAK (the start request, C by default), nak=N (block
// N's first arrival refused; 0 the header), cancel=N (block N answered with eight CAN).
bool ReceiveOptions(std::string_view text, sim::YmodemReceive& receive) {
    receive.start = "C";
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view option = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        auto number = [&](std::string_view prefix, int& value) {
            if (option.substr(0, prefix.size()) != prefix) return false;
            const std::string digits(option.substr(prefix.size()));
            char* end = nullptr;
            value = static_cast<int>(std::strtol(digits.c_str(), &end, 10));
            return !digits.empty() && *end == '\0';
        };
        int block = 0;
        if (option == "C") {
            receive.start = "C";
        } else if (option == "NAK") {
            receive.start = sim::Control(sim::kNak);
        } else if (number("nak=", block)) {
            receive.nak_first.insert(block);
        } else if (number("cancel=", block)) {
            receive.cancel_at = block;
        } else {
            return false;
        }
    }
    return true;
}

// "settle=COUNT,CENTS": the settlement packet balances when its second field is COUNT and its
// third the zoned value of CENTS.
bool SettleTotals(std::string_view text, long& count, long& cents) {
    const std::string both(text);
    char* end = nullptr;
    count = std::strtol(both.c_str(), &end, 10);
    if (end == both.c_str() || *end != ',') return false;
    const char* rest = end + 1;
    cents = std::strtol(rest, &end, 10);
    return end != rest && *end == '\0';
}

}  // namespace

std::string SettleAnswer(const std::string& packet, long count, long cents) {
    const auto fields = Fields(packet);
    long value = 0;
    const bool balanced = fields.size() == 3 && fields[0] == "SETTLE" &&
                          fields[1] == std::to_string(count) && ZonedCents(fields[2], value) &&
                          value == cents;
    return balanced ? "ACCEPTED" : "OUT OF BALANCE";
}

std::string Unescape(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const std::size_t close = text[0] == '{' ? text.find('}') : std::string_view::npos;
        const int byte =
            close == std::string_view::npos ? -1 : BraceByte(text.substr(0, close + 1));
        if (byte >= 0) {
            out += static_cast<char>(byte);
            text.remove_prefix(close + 1);
        } else {
            out += text[0];
            text.remove_prefix(1);
        }
    }
    return out;
}

bool AddStep(std::string_view word, const sim::StxFormat& format, Calls& calls,
             std::string& error) {
    if (calls.hosts.empty()) calls.hosts.emplace_back();
    const std::size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    const std::string text =
        equals == std::string_view::npos ? std::string() : Unescape(word.substr(equals + 1));
    const bool has_text = equals != std::string_view::npos;
    auto& host = calls.hosts.back();
    if (name == "next" && !has_text) {
        calls.hosts.emplace_back();
        return true;
    }
    if (name == "expect" && !has_text) {
        host.ExpectFrame(format);
    } else if ((name == "answer" || name == "spoil") && has_text) {
        const bool spoiled = name == "spoil";
        if (text.find("{#") == std::string::npos) {
            host.SendFrame(text, format, spoiled);
        } else {
            host.SendFrameFrom(
                [text](const std::vector<std::string>& received) { return Fill(text, received); },
                format, spoiled);
        }
    } else if (name == "receive") {
        sim::YmodemReceive receive;
        if (!ReceiveOptions(text, receive)) {
            error = "unknown receive options \"" + text + "\"";
            return false;
        }
        host.ReceiveFile(receive);
    } else if (name == "settle" && has_text) {
        long count = 0, cents = 0;
        if (!SettleTotals(text, count, cents)) {
            error = "settle wants COUNT,CENTS, not \"" + text + "\"";
            return false;
        }
        host.ExpectFrame(format);
        host.SendFrameFrom(
            [count, cents](const std::vector<std::string>& received) {
                return SettleAnswer(received.empty() ? std::string() : received.back(), count,
                                    cents);
            },
            format);
        ++calls.steps;
    } else if (name == "send" && has_text) {
        host.Send(text);
    } else if (name == "see" && has_text) {
        host.ExpectText(text);
    } else if (name == "silence" && !has_text) {
        host.ExpectHangUp();
    } else {
        error = "unknown step \"" + std::string(word) + "\"";
        return false;
    }
    ++calls.steps;
    return true;
}

}  // namespace orlen::agencysim
