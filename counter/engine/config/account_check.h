#pragma once
// The account-number check run before anything goes to a host: normalises the number, verifies
// its check digit (mod 10 for cards, the 7-3-1 routing-number check for "FC" transactions) and
// finds the card-type slot, name, two-letter code and authorization processor letter.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Message numbers of the card families, the form kinds and the purchase-card range lists.
inline constexpr std::int32_t kMsgDebitTypeName = 20, kMsgSlotTypeCodeBase = 360,
                              kMsgRoutingTypeName = 390, kMsgPurchaseRangesSlot1 = 760,
                              kMsgPurchaseRangesSlot0 = 770;

// The host's special fields (HostSpecialFields of hostmsg/special_fields.h) as the check asks
// them for an issuer's check-digit range: the host messages sit above the check and put the
// routine in place when the engine's code is loaded.
using HostSpecialFieldsFunction = void (*)(std::int32_t& mode, std::int32_t& num1,
                                           std::int32_t& num2, std::int32_t& num3,
                                           std::int32_t& num4, Str& text1, Str& text2, Str& text3,
                                           Str& text4);
HostSpecialFieldsFunction& HostSpecialFieldsRoutine();

// Removes every blank from account (the caller's text changes) and sets NormalizedAccount,
// AccountLength, AccountFPrefix, CheckDigitOk, CardTypeSlot, CardTypeName (empty: no card type,
// or its processor is "-"), CardTypeCode, ProcessorLetter and PurchaseCardMatch. Reads the
// transaction code in WorkString, string tables 1 and 3, AuthProcessorLetters and the form
// kinds. An empty account changes nothing but the name, the code and the purchase-card match.
// Every card it classifies also gets its hold decision (CardHoldRange).
void AccountNumberCheck(Str& account);

// As above; inMemory false when the answer rests on more than the number, the globals and the
// tables (it looked the number up in the key-list file, or asked the host's special fields), so
// that the same inputs need not give it again.
void AccountNumberCheck(Str& account, bool& inMemory);

// The hold decision for the card in CardTypeSlot: CardRangeFlag 1 when the card's transactions
// are held (slot 0 or 1 with HoldRecordsOption -1, slot 0 with 1), -1 for another card while
// holding is on, 0 while it is off.
void CardHoldRange();

}  // namespace zov
