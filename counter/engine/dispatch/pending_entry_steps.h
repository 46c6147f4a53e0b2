#pragma once
// STAND-INS. Routines that the dispatcher, the request-file pickup, the idle loop and the answer
// hand-off call but that other areas build later. Each body in pending_entry_steps.cpp does only
// what these callers rely on, and goes when the area that owns the routine lands.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// ---------------------------------------------------------------------------------------------
// Field entry and completion steps of the entry form.

// The entry state that the dispatcher hands FieldEntry, in the order of its 29 variables.
struct FieldEntryState {
    std::int32_t action = 0;  // in: negative starts a form; out: the action code
    std::int32_t helpShown = 0, cardPresent = 0, captureFlag = 0, cancelFlag = 0, skipInput = 0;
    Str entryText, cardDataBuffer;
    std::int32_t expiryShownMMYY = 0, deviceInput = 0;
    Str cardTypeInfo, modeText1, modeText2, modeText3, formAmount1, formAmount2, baseAmount,
        dateText;
    std::int32_t expiryRequired = 0, formFlag20 = 0, altEntry = 0, formFlag22 = 0, formFlag23 = 0,
                 restartField = 0, restartLimit = 0, unused26 = 0;
    Str entryKey;
    std::int32_t lastPass = 0, cardStepFlag = 0;
};

// One step of the entry form on CurrentField. Stand-in: the request brought its fields, so the
// form is taken as entered: CurrentField goes to FieldCount and the action is 0.
void FieldEntry(FieldEntryState& state);

// The values of the dispatcher's run state that the transaction entry step reads or sets.
struct TransactionEntryArgs {
    Str selectionText;          // the run's selection text
    std::int32_t passFlag = 0;  // 0 the preparation pass, nonzero the answer pass
    std::int32_t entryCount = 0;
};

// The transaction set-up and field defaults. Stand-in: result 0 (go on to the field entry).
void TransactionEntryStep(std::int32_t& result, TransactionEntryArgs& args);

// Shows the text and the card type's description lines. Stand-in: the text on the message line.
void CardTypeLines(const Str& text);

// Draws the entry-screen frame. Stand-in: the title row is the first row, at column 0.
void EntryScreenFrame(std::int32_t& firstRow, std::int32_t& mode, std::int32_t& row,
                      std::int32_t& column, std::int32_t& pendingCount);

// The help display of a field or menu code. Stand-in: nothing is shown.
void HelpScreen(const Str& code);

// The stored-transaction update, called with result -1 and the transaction code. Stand-in: the
// result stays -1 (the transaction may go on).
void TransactionFileUpdate(std::int32_t& result, const Str& code);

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

// Readies the PIN pad for the current field. Stand-in: flag 0 before the account field.
void PinPadArm(std::int32_t& flag);

// Type-ahead for the program beside the engine; no effect in the library.
void QueueTypeAhead(const Str& text);

// Shows the prompt line; screen output, no effect in the library.
void ShowPromptLine();

// -1 when a merchant's settlement is due. Stand-in: 0.
void MerchantRotation(std::int32_t& flag);

// Writes the answer into the point-of-sale program's control file. Stand-in: nothing written.
void AnswerTableAppend(const Str& answer, const Str& fileName);

// Copies file a to file b line by line when a can be opened.
void CopyTextFile(const Str& a, const Str& b);

// Creates the file, or empties it.
void CreateEmptyFile(const Str& name);

}  // namespace zov
