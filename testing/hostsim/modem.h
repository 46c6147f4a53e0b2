#pragma once
// The simulated Hayes-style modem: what it answers to commands and what each dialled number
// gives. In command mode it echoes (E1) and answers "AT" lines with verbal results (V1,
// "\r\nOK\r\n") or numeric ones (V0, "0\r"); a dial that connects hands the line to that
// number's host script. "+++" while online returns to command mode (three '+' in a row: the
// guard times of a real modem cannot be told apart in a test, so binary data holding "+++"
// would escape too); "ATH" hangs up; closing the line (the only DTR drop a pseudo-terminal
// shows) hangs up as well.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hostsim/host_script.h"

namespace zov::hostsim {

struct DialOutcome {
    std::string verbal;   // "CONNECT 2400"
    std::string numeric;  // "10"
    bool connects = false;
    bool silent = false;  // the modem says nothing at all

    // "CONNECT" followed by the speed when there is one; numeric 1, 5 (1200), 10 (2400),
    // 11 (4800), 12 (9600).
    static DialOutcome Connect(std::string speed = "2400");
    static DialOutcome NoCarrier() { return {"NO CARRIER", "3", false, false}; }
    static DialOutcome Error() { return {"ERROR", "4", false, false}; }
    static DialOutcome NoDialtone() { return {"NO DIALTONE", "6", false, false}; }
    static DialOutcome Busy() { return {"BUSY", "7", false, false}; }
    static DialOutcome NoAnswer() { return {"NO ANSWER", "8", false, false}; }
    static DialOutcome Silent() { return {"", "", false, true}; }
};

// How the modem answers one command line, whatever it holds.
enum class ModemReply { kOk, kError, kSilent };

class ModemScript {
  public:
    // What dialling `number` gives (the dial string after ATD and its T or P, spaces removed;
    // "W" and "," stay). Called again for the same number it queues the outcome of the next
    // dial of it; the last outcome repeats.
    ModemScript& OnDial(std::string number, DialOutcome outcome, HostScript host = {});
    // Numbers with no script of their own (without this: NO CARRIER).
    ModemScript& OnOtherDial(DialOutcome outcome, HostScript host = {});
    // A caller who rings `rings` times: once a command line sets S0 to n >= 1 the modem shows n
    // RINGs and answers (fewer rings than n: the caller gives up); ATA answers at once.
    ModemScript& IncomingCall(DialOutcome outcome, HostScript host, int rings = 1);
    // Answers this command line (compared without regard to case) with `reply`; any line,
    // also one that does not begin with "AT" (as "~AT").
    ModemScript& OnCommand(std::string command_line, ModemReply reply);
    // Answers every line without a script of its own with `reply`, dials included, instead of
    // carrying it out.
    ModemScript& OnOtherCommand(ModemReply reply);
    // A modem that neither echoes nor answers anything.
    ModemScript& Mute(bool mute = true);
    // Settings at power-on (and after ATZ).
    ModemScript& Echo(bool on);
    ModemScript& Verbose(bool on);
    // Once the last outcome queued for a number (or for the other numbers) has been used, the
    // next dial starts again from its first one, instead of the last one repeating: a day of
    // calls that end in turn in each of a few ways.
    ModemScript& CycleOutcomes(bool on = true);

    struct Call {
        DialOutcome outcome;
        HostScript host;
        int rings = 0;
    };
    struct Settings {
        bool echo = true;
        bool verbose = true;
        bool mute = false;
        bool cycle = false;
    };
    const std::map<std::string, std::vector<Call>>& dials() const { return dials_; }
    const std::vector<Call>& other_dial() const { return other_; }
    const std::vector<Call>& incoming() const { return incoming_; }
    const std::map<std::string, ModemReply>& commands() const { return commands_; }
    const std::optional<ModemReply>& other_command() const { return other_command_; }
    const Settings& settings() const { return settings_; }

  private:
    std::map<std::string, std::vector<Call>> dials_;
    std::vector<Call> other_;
    std::vector<Call> incoming_;
    std::map<std::string, ModemReply> commands_;  // keys upper-cased
    std::optional<ModemReply> other_command_;
    Settings settings_;
};

}  // namespace zov::hostsim
