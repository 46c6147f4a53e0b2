#pragma once
// STAND-INS. Routines that the dispatcher, the request-file pickup, the idle loop and the answer
// hand-off call but that other areas build later. Each body in pending_entry_steps.cpp does only
// what these callers rely on, and goes when the area that owns the routine lands.
#include <cstdint>

#include "config/transaction_update.h"
#include "entry/field_entry.h"
#include "entry/screen_frame.h"
#include "entry/transaction_entry.h"
#include "program/answer_table.h"
#include "program/display.h"
#include "program/help_lines.h"
#include "runtime/engine_globals.h"

namespace zov {

// ---------------------------------------------------------------------------------------------
// Field entry and completion steps of the entry form.

// ---------------------------------------------------------------------------------------------
// Host-message services.

// Sets AnswerText to the verdict letter and text and, for a caller-driven request, writes the
// answer to AnswerFileName in the form ExchangeKind selects.
void PublishAnswer(Str& text, std::int32_t& approved);

// Turns the host reply into the answer text. Stand-in: the counted part of ExtensionValue3.
void InterpretHostResponse(Str& replyText, std::int32_t& resultClass, Str& extraData);

// -1 when the processor's rule finds the approved transaction not captured. Stand-in: 0.
void ReplyNotCaptured(std::int32_t& result);

// PIN entry of a debit or EBT request. Stand-in: result 0 (the entry worked).
void PinPadCardAndPin(Str& optionText, std::int32_t& result);

// One PIN-pad command. Stand-in: no PIN pad is driven.
void PinPadExchange(Str& text, std::int32_t& mode);

// Brings the PIN pad or card reader back to rest after a card step: the reset goes out once
// (only for device kinds 0 and 4 and above), and device types 2 and 4 reset their receipt
// printer with it. Stand-in: no pad is driven, PinPadArmed is cleared.
void PinPadRest();

// Shows text on the PIN pad ("Z2", the character of code 26 and at most 255 characters of the
// text), then sends "Z" + command + "255". Stand-in: through PinPadExchange.
void PinPadDisplayPrompt(Str& text, Str& command);

// Readies the PIN pad for the current field. Stand-in: flag 0 before the account field.
void PinPadArm(std::int32_t& flag);

// Creates the file, or empties it.
void CreateEmptyFile(const Str& name);

// ---------------------------------------------------------------------------------------------
// Record selection of the data-file runs and the card checks around it.

// Reads the next record of the run's data file (ReadRecord, with the second line when
// answerFileFlag is set), sets the entry form up for its code and returns the record's code.
// Stand-in: every record with a code is taken; it counts as approved unless the first letter of
// its flag text (ExtensionValue4) is "N"; the scratch flag and the code value come back 0.
void SelectRunRecord(const Str& selectionText, std::int32_t& scratchFlag, std::int32_t& taken,
                     std::int32_t& approved, std::int32_t& dataFileNumber,
                     std::int32_t& answerFileFlag, Str& recordCode, std::int32_t& codeValue);

// The hold decision of the card classifier for the card in CardTypeSlot: CardRangeFlag 1 when
// the card's transactions are held (slot 0 or 1 with HoldRecordsOption -1, slot 0 with 1), -1
// for another card while holding is on, else 0.
void CardHoldRange();

// Builds the current record's receipt again (kind letter). Stand-in: no receipt is printed.
void BuildReceipt(const Str& kind);

// Lists the status texts of the current transaction. Stand-in: nothing is listed.
void ListStatusText();

}  // namespace zov
