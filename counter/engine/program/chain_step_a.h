#pragma once
// The program of chain selection "A": carries out the current transaction through the station
// exchange or the host transaction program, prints the receipt and runs the device session when
// the transaction asks for them, and keeps the sixteen-character value that processors "o", "u"
// and "g" return in their reply at characters 11 to 26 of the slot's store-table-2 text,
// rewriting the set file when that value changed.
#include <cstdint>
#include <functional>

#include "runtime/engine_globals.h"

namespace zov {

// The routines of neighbouring areas that the step calls. Until those areas land, each default
// does the least that this step relies on; tests replace them to see the calls.
struct ChainProgramAServices {
    // Brings back the record and the two values kept before the exchange (flag, status, value).
    std::function<void(std::int32_t& flag, std::int32_t& status, std::int32_t& value)>
        heldRecordKeep;
    // The transaction itself; result 1 stops the step, -1 skips the receipt and device session.
    std::function<void(std::int32_t& status, std::int32_t& result)> stationRequestExchange;
    std::function<void(std::int32_t& status, std::int32_t& result)> hostTransaction;
    std::function<void(Str& a, Str& b, Str& approval)> buildReceipt;
    std::function<void()> setFileWrite;
    std::function<void(Str& text, std::int32_t& mode, std::int32_t& port)> deviceSession;
};

// The services in force (the process's one set); ResetChainProgramAServices puts back the
// defaults.
ChainProgramAServices& ChainProgramAServicesInUse();
void ResetChainProgramAServices();

// Runs the step on the current record; ReplyStatusWord is written back at the end unless the
// exchange stopped the step.
void ChainProgramA();

// The kept value of the reply for the processor letter (empty when none): what follows the
// character 28 and "M" for "o", the fourth ("u") or eleventh ("g" on a form of kind D) piece
// before a character 28.
Str ChainAReplyValue(const Str& processorLetter, const Str& reply);

}  // namespace zov
