#pragma once
// The POS server suite's status codes, their texts and its event-log entries. Wide texts are
// UTF-16; capacities count UTF-16 units.
#include <cstdint>

// 0x40200 success; a value not above it (signed) a system error number; above it
// 0x40000 + facility (0x1000, 0x1800, 0x2000, 0x2800) + index.
using EStatus = std::int32_t;
using WCHAR16 = char16_t;

inline constexpr EStatus kStatusSuccess = 0x40200;
inline constexpr EStatus kStatusInvalidArgument = 0x4100E;

// The product's key below HKEY_LOCAL_MACHINE.
inline constexpr const char* kProductKey = "SOFTWARE\\Kestrane\\mTIL";

// Per-thread text slots: 0 and 1 are context every log entry carries, 2 the argument put in
// place of "%1".
enum eTLSIndex { kTLSContext0 = 0, kTLSContext1 = 1, kTLSArgument = 2 };

// Writes the code's detailed (nonzero) or customer (zero) text, cut to capacity - 1 units and
// terminated; nothing when capacity is not positive.
void RetrieveError(EStatus code, int detailed, WCHAR16* buffer, int capacity);
// An information entry, only while "DebugLog" is set.
void TraceLog(const WCHAR16* text);
void ErrorLog(const WCHAR16* text);
// The main program's string of that id, logged as the text form does; nothing when missing.
void ErrorLog(int string_id);
// The code's detailed text with argument (kept in slot 2; null keeps the slot) as an entry of
// the event type (1 error, 2 warning, 4 information).
void ErrorLog(EStatus code, const WCHAR16* argument, std::uint16_t type);
void ErrorLog(long code, const WCHAR16* argument, std::uint16_t type);
// A null text leaves the slot; otherwise the slot holds a copy.
void AddToTLS(eTLSIndex slot, const WCHAR16* text);
// The slot's text (owned by the library, valid until the slot changes), or null when empty.
void GetFromTLS(eTLSIndex slot, const WCHAR16*& text);

// Reads the product key and "DebugLog" again, as a new load of the library would.
void MsgresReload();
