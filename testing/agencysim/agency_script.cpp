#include "agency_script.h"

#include <cctype>
#include <cstdlib>

#include "hostsim/control.h"

namespace orlen::agencysim {

namespace sim = zov::hostsim;

namespace {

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

}  // namespace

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
    } else if (name == "answer" && has_text) {
        host.SendFrame(text, format);
    } else if (name == "spoil" && has_text) {
        host.SendFrame(text, format, true);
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
