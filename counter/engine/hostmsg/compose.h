#pragma once
// The host exchange step (chain letter "C"): composes the message of the current request for its
// processor host (transaction code, header, frame), logs it, runs the host session (or, with
// option D, has the reply composed locally) and hands the reply on in HostReply
// (ExtensionValue3 / ExtensionValue3Length). The entry is chosen by ChainSubCode: "E" a one-blank
// line check, "P" kind 5, "R" the reply side only, "S" a one-blank message (with option D:
// message 102 and nothing sent), "r" the saved processor "P" message, anything else the normal
// composition.
//
// All state lives in the engine's globals (ComposeModule between the send and the reply half of
// an exchange that the resident line driver runs through the steps "Q " and "CR").
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kMaxSentMessage = 1000;  // longer messages are not sent
// A file transfer's blocks (session kind 8) go whatever their length: a 1024-byte block held
// back would leave the receiver without the data while the transfer went on as sent.
inline constexpr std::int32_t kFileTransferKind = 8;
inline constexpr std::int32_t kMaxKeptMessage = 512;   // longer ones are not kept afterwards

// The routine of chain letter "C"; also called directly by the modem set-up (kinds 16 and 15).
void ComposeHostMessage();

// The message sent last (framed), as the module keeps it.
Str LastSentHostMessage();

// The continuation flag of the last exchange: nonzero while its reply goes on in a further one.
std::int32_t HostReplyContinues();

}  // namespace zov
