#pragma once
// Card data arriving as keys: starting and collecting a capture, repairing reader layouts,
// telling bank-card from driver's-licence data, and accepting the account number (account check,
// card type, track agreement, cardholder name, expiry from the tracks). The outcome is left in
// EntryMessage; the fields already stored keep their values.
#include <cstdint>

#include "entry/field_entry_state.h"
#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kMsgNoExpiryRequired = 1, kMsgNoCardholderName = 4,
                              kMsgRefusedCardType = 162, kMsgCardRefused = 172,
                              kMsgKeyLastFour = 175, kMsgPurchaseCard = 731;

// Ticks of silence that end a capture.
inline constexpr std::int32_t kCaptureQuietTicks = 8;

// Looks at the key that ended input before any editing. true when the key was taken: a capture
// started (CardSwiped -1) or a start character was refused inside a field's text (message 160,
// queued keys dropped).
bool CardCaptureStart(FieldEntryState& state, const Str& key);

// Collects reader characters into the buffer while a capture is in progress, from EntryText or,
// while the engine works its own screen, from the keyboard; ends when both tracks are complete
// or 8 ticks pass without a character. Without any key source it ends at once.
void CardCollect(FieldEntryState& state);

// The card steps after a capture (a short keyed number, reader records, nibble-coded track 2,
// driver's-licence data, bank-card data). A driver's licence fills the form's licence fields and
// leaves CurrentField after them, or on the first field when the form has no place for it.
// Returns -1 when the field goes on to the field checks as typed text, 0 when the card steps
// dealt with it.
std::int32_t CardDataSteps(FieldEntryState& state);

// Accepts account into the account field: the account check, the card type, CardStepFlag, the
// card-type info text and ExpiryRequiredFlag; a card type that is missing or refused gives
// message 172 in entryMessage. A fleet card of processor "Q" read with track text track2 is
// stored in its short form. account and CardTypeSuffix are cleared on return.
void SwipeAccept(std::int32_t& dayFlag, Str& track2, std::int32_t& cardStepFlag, Str& cardTypeInfo,
                 std::int32_t& expiryRequired, std::int32_t& entryMessage, Str& account);

// A typed account number after its field checks passed: the card type and the cardholder line.
void TypedAccountAccept(FieldEntryState& state);

}  // namespace zov
