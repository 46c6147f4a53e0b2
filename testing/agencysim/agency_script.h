#pragma once
// The scripted host of orlen-agencysim: each step word becomes a step of testing/hostsim's host
// script for one call (one opening of the line); "next" starts the script of the next call.
//
//   expect         reads one packet (STX ... ETX and the check); a bad check fails the call
//   answer=TEXT    sends STX TEXT ETX and its check; in TEXT "{#N}" stands for the call's Nth
//                  packet and "{#N.F}" for its Fth FS-separated field, so that answers read
//                  ahead may go back in any order, each naming its own request
//   spoil=TEXT     the same with a spoiled check
//   settle=COUNT,CENTS
//                  reads the settlement packet (SETTLE FS count FS zoned value) and answers
//                  "ACCEPTED" when it holds COUNT and CENTS, "OUT OF BALANCE" otherwise
//   receive[=OPTIONS]
//                  receives a file in CRC-16 blocks (a header block of the name, NUL and the
//                  size, the data, EOT, the closing empty header); OPTIONS, comma-separated: C or
//                  NAK (the start request, C by default), nak=N (block N's first arrival
//                  refused; 0 the header), cancel=N (block N answered with eight CAN)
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

// The settlement dialogue's answer to a settlement packet's text.
std::string SettleAnswer(const std::string& packet, long count, long cents);

// Adds one step word to `calls` (check: the packets' check character); false, with `error`
// set, for a word it does not know.
bool AddStep(std::string_view word, const zov::hostsim::StxFormat& format, Calls& calls,
             std::string& error);

}  // namespace orlen::agencysim
