#pragma once
// The merchant's set file: seventeen record lines whose meaning is their position. Each routine
// below takes one line from the current record (the code field in WorkString, the fields in
// FieldValueArray, as ReadRecord left them) into the engine's configuration values. Which fields a
// line gives depends on the read pass and on the load mode of the set-file loader.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Read passes of a load: nothing read yet, the companion file read before the merchant's file
// (-515), the merchant's own file, the companion file read after it (508).
inline constexpr std::int32_t kPassNotStarted = -2, kPassCompanionBefore = -1, kPassMain = 0,
                              kPassCompanionAfter = 1;

// Load modes (the selector forms of LoadSetFile) that the line rules look at.
inline constexpr std::int32_t kLoadStartup = -1, kLoadByNumber = 0;

inline constexpr std::int32_t kSetFileLines = 17;
inline constexpr std::int32_t kCardTypeSlots = 12;

// Reads the seventeen lines of the open set file and takes each as the pass allows. The passes
// over the companion files stop after the card-type line of slot 11. The name is the one a
// configuration error reports.
void ReadSetFileLines(std::int32_t fileNumber, std::int32_t pass, std::int32_t loadMode,
                      const Str& setFileName);

// One line each, from the current record.
void TakeFormatLine(std::int32_t pass, std::int32_t loadMode);
void TakeMerchantLine(std::int32_t pass, std::int32_t loadMode);
void TakeCardTypeLine(std::int32_t slot, std::int32_t pass);
// Returns without taking anything when the line must be ignored in this load. A port list or
// port slot out of range ends the load as a configuration error (RtFatalError).
void TakeCommunicationLine(std::int32_t pass, std::int32_t loadMode, const Str& setFileName);
void TakeKeyboardLine(std::int32_t pass, std::int32_t loadMode);
void CompleteAfterKeyboardLine(std::int32_t loadMode);
void TakeOptionsLine(std::int32_t loadMode);

// Field rules that stand on their own.

// Splits a city line into city, two-letter state (two blanks when none is found) and a zip of at
// least nine characters ("9" padded).
void SplitCityLine(const Str& cityLine, Str& city, Str& state, Str& zip);

// A card-number range text shorter than 22 characters widened to 8-digit bounds: its first 4
// characters, "0000", its characters 5 to 8, "9999", then the rest.
Str WidenCardRange(const Str& range);

// The separator pair of an amount-format code: "1" ",,", "2" ".", "3" ",", else "..".
Str SeparatorPairFor(const Str& amountFormatCode);

// Seconds as clock ticks (18.2 a second, whole-number division).
std::int32_t SecondsToTicks(std::int32_t seconds);

// The display name of a hot key given its set-file text and the scan code read from it.
Str HotKeyDisplayName(const Str& field, std::int32_t scanCode);

// The 1-based position of a field in a letter set; 0 for an empty field or one not in the set.
std::int32_t LetterSetPosition(const Str& set, const Str& field);

}  // namespace zov
