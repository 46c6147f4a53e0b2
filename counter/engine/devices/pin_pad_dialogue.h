#pragma once
// The PIN-pad dialogue of a request: arming the pad for a card read (with the banner of an
// integrated receipt device), the idle display of the current field, the card read, the PIN
// entry with the processor's working key and the amount confirmation.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kMsgPadPin = 21, kMsgPadConfirm = 23, kMsgPadField = 25,
                              kMsgPadSwipe = 26, kMsgPadDebitDisplay = 29, kMsgPadAmount = 32,
                              kMsgPadFieldPrompt = 157, kMsgPadCardRefused = 172;
// Keys of processor letters "M" and "y" (empty as shipped).
inline constexpr std::int32_t kMsgKeyLetterM = 552, kMsgKeyLetterY = 553;

// Results of PinPadCardAndPin.
inline constexpr std::int32_t kPinDone = 0, kPinCardRefused = 1, kPinCancelled = 2,
                              kPinEndedOrRefused = 3;

// Three carriage returns, (40 - length) / 2 blanks when that is positive, and the text.
void CenterLine40(Str& result, const Str& text);

// Readies the pad for the current field: card-read mode ("Q40", "Q1", once while PinPadArmed,
// and the banner of device types 2 and 4) or the idle display. flag 0 asks for card-read mode;
// it becomes 0 when the account field lies after CurrentField.
void PinPadArm(std::int32_t& flag);

// The PIN-pad dialogue of the request: see the results above. A "@" in the option text
// suppresses the pad's field prompt, a "*" the PIN-type entry of a non-debit request. The
// account goes to field FormFieldTotal + 1, the track to + 3 and the PIN block to + 4.
void PinPadCardAndPin(Str& optionText, std::int32_t& result);

// The working key of the slot's processor letter.
void PinPadWorkingKey(Str& key, std::int32_t& slot);

}  // namespace zov
