#include "hostsim/modem.h"

#include <cctype>
#include <utility>

namespace zov::hostsim {
namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

DialOutcome DialOutcome::Connect(std::string speed) {
    static const std::pair<const char*, const char*> kCodes[] = {
        {"1200", "5"}, {"2400", "10"}, {"4800", "11"}, {"9600", "12"}};
    const char* numeric = "1";
    for (const auto& [rate, code] : kCodes)
        if (speed == rate) numeric = code;
    std::string verbal = speed.empty() ? "CONNECT" : "CONNECT " + speed;
    return {verbal, numeric, true, false};
}

ModemScript& ModemScript::OnDial(std::string number, DialOutcome outcome, HostScript host) {
    dials_[Upper(number)].push_back({std::move(outcome), std::move(host), 0});
    return *this;
}

ModemScript& ModemScript::OnOtherDial(DialOutcome outcome, HostScript host) {
    other_.push_back({std::move(outcome), std::move(host), 0});
    return *this;
}

ModemScript& ModemScript::IncomingCall(DialOutcome outcome, HostScript host, int rings) {
    incoming_.push_back({std::move(outcome), std::move(host), rings});
    return *this;
}

ModemScript& ModemScript::OnOtherCommand(ModemReply reply) {
    other_command_ = reply;
    return *this;
}

ModemScript& ModemScript::OnCommand(std::string command_line, ModemReply reply) {
    commands_[Upper(command_line)] = reply;
    return *this;
}

ModemScript& ModemScript::Mute(bool mute) {
    settings_.mute = mute;
    return *this;
}

ModemScript& ModemScript::Echo(bool on) {
    settings_.echo = on;
    return *this;
}

ModemScript& ModemScript::Verbose(bool on) {
    settings_.verbose = on;
    return *this;
}

ModemScript& ModemScript::CycleOutcomes(bool on) {
    settings_.cycle = on;
    return *this;
}

}  // namespace zov::hostsim
