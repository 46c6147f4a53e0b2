#pragma once
// The handlers of the script commands, reached by opcode from the interpreter loop.
#include <cstddef>
#include <cstdint>

#include "line/connection.h"
#include "packet/items.h"

namespace orlen {

class CPacket;
class CTransaction;

struct ScriptCommands {
    // Runs the command `op` at p, whose whole size (text included) is `size`, in a script that
    // ends before `end`; the next instruction, or null to stop.
    static ScriptPtr Run(CConnection& c, std::uint16_t op, ScriptPtr p, std::size_t size,
                         ScriptPtr end);
};

// Points a packet builder at the records the connection is bound to: the bound workstation's
// item contexts (which hold the connection's registers and call values), or only the
// connection's own when no workstation is bound.
void BindPacket(CPacket& packet, CConnection& c);

// An item of the records the connection is bound to (its registers and call values when no
// workstation is bound).
ItemRef ResolveItem(CConnection& c, std::uint16_t item);

// Comparison masks of the tests: the bit of the comparison's result.
enum : std::uint16_t { kMaskLess = 1, kMaskEqual = 2, kMaskGreater = 4 };

// The mask bit of comparing two texts ignoring letter case, character by character over the
// shorter length and then by length.
std::uint16_t CompareTextsNoCase(const std::uint8_t* a, std::size_t aLength, const std::uint8_t* b,
                                 std::size_t bLength);

// The commands on the bound workstation's current transaction: MakePacket, DummyAuth,
// ReceivePacket, ParsePacket and SendPacket.
ScriptPtr TransactionCommand(CConnection& c, std::uint16_t op, ScriptPtr p);

// The transaction's template class: which of a command's four templates it takes.
int TemplateClassOf(const CTransaction& t);

// ForEachTransaction, MultiTranWait, MakeBlockedPacket and the wait-queue commands.
ScriptPtr LoopCommand(CConnection& c, std::uint16_t op, ScriptPtr p);

// DummySettle, AbortScript, CloseBatch, AccumTransmitTotals, DuplicateScan, FileTransfer and
// TransactionScan.
ScriptPtr BatchCommand(CConnection& c, std::uint16_t op, ScriptPtr p);

// An empty response text becomes the name of the transaction's status.
void GiveStatusName(CTransaction& t);

// The status that a simulated authorization gives an amount, by the last digit of its cents.
std::int16_t DummyAuthStatus(double total);

}  // namespace orlen
