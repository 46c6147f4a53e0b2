#pragma once
// The request-file side of the dispatcher's intake at a multi-user master: the answer file of
// the previous request is deleted, a request file of RequestDirectory is looked for when no
// request is in hand, its first record read, and the file either run at once (one line of a
// report or batch code) or handed to the idle loop by its path.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// The extension of request and answer files.
inline constexpr std::int32_t kMsgRequestExtension = 532;

// Codes that a one-line request file may carry to be run at once.
inline constexpr char kRunAtOnceFirst[] = "CDGK";
inline constexpr char kRunAtOnceSecond[] = "12345678ABRTV";

enum class PickupNext {
    SetUp,      // keyboard operation: on to the transaction set-up, no request file
    CodeCheck,  // a request is in WorkString: on to the code check
    MenuCode,   // no request and no request file: the station's menu decides the code
    HandOver,   // WorkString is "xx" and RequestPath names the file for the idle loop
};

// Runs the pickup. AnswerFileName becomes the configured answer file, or the answer file of the
// request file found (ResponseFileName). A request file that is run at once is deleted and
// RequestPath cleared; one that cannot be opened is handed over like a longer one. A file that is
// no PlainRequestFile is deleted unread and the menu decides the code.
PickupNext RequestFilePickup();

// True when a request file's first code is run by the dispatcher itself.
bool RunsAtOnce(const Str& code, std::int32_t moreLines);

// The answer hand-off file named by the configuration (the station's own answer file).
Str ConfiguredAnswerFileName();

}  // namespace zov
