#pragma once
// STAND-INS. Routines that the dispatcher, the request-file pickup, the idle loop and the answer
// hand-off call but that other areas build later. Each body in pending_entry_steps.cpp does only
// what these callers rely on, and goes when the area that owns the routine lands.
#include <cstdint>

#include "config/transaction_update.h"
#include "devices/pin_pad_dialogue.h"
#include "devices/pin_pad_link.h"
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

// Copies file a to file b line by line when a can be opened.
void CopyTextFile(const Str& a, const Str& b);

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
