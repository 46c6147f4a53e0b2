#pragma once
// The scripted host of orlen-agencysim: each step word becomes a step of testing/hostsim's host
// script for one call (one opening of the line); "next" starts the script of the next call.
//
//   expect         reads one packet (STX ... ETX and the check); a bad check fails the call
//   answer=TEXT    sends STX TEXT ETX and its check
//   spoil=TEXT     the same with a spoiled check
//   send=TEXT      sends TEXT as it stands
//   see=TEXT       reads until TEXT has arrived
//   silence        answers nothing more: reads (and logs) what comes until the line closes
//   next           the steps after it are the next call's
//
// Texts spell control bytes as the host's log does ("{FS}", "{ETX}", "{1C}").
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/host_script.h"

namespace orlen::agencysim {

// "{FS}" and "{1C}" as the byte; an unknown or unclosed brace stays as it is.
std::string Unescape(std::string_view text);

struct Calls {
    std::vector<zov::hostsim::HostScript> hosts;  // one per opening of the line
    int steps = 0;                                // over all calls
};

// Adds one step word to `calls` (check: the packets' check character); false, with `error`
// set, for a word it does not know.
bool AddStep(std::string_view word, const zov::hostsim::StxFormat& format, Calls& calls,
             std::string& error);

}  // namespace orlen::agencysim
