#pragma once
// The processor message builder: turns the amount field of a host message into the form the
// card type's processor expects and adds the subfields that follow it (cash back, debit data,
// address verification, merchant and industry data, data of an earlier authorization). One
// common head prepares the values every processor uses, one table picks the processor's branch,
// one exit hands the results back.
//
// Field numbers. The host message counts the transaction code as record field 0; the engine
// keeps the code in WorkString and the record's fields in FieldValueArray from 0. So:
//   record field 0                the transaction code, WorkString
//   record field n (n >= 1)       FieldValueArray[n - 1]
//   LastField as a cursor         FormFieldTotal (past the last field; the layout ends there)
//   record field LastField + k    FieldValueArray[FormFieldTotal + k] (the check data, track and
//                                 PIN block the request carries behind the layout)
// Role field numbers (amount, tip, cash back, reference, address) are the engine's own
// FieldValueArray indices, -1 when the layout lacks the field; FieldCursor counts the same way.
#include <cstdint>
#include <initializer_list>

#include "runtime/engine_globals.h"

namespace zov {

// The host message step's work variables that the builder reads and changes in place. The step
// keeps them here; every member is the builder's argument of that name.
struct ProcessorFieldArgs {
    Str MessageText;                   // the message built so far
    std::int32_t MessageComplete = 0;  // out: -1 when the builder wrote the field itself
    Str SlotSetup;                     // the slot's set-up text
    Str SequenceText;                  // the processor's host item counter
    std::int32_t FieldCursor = 0;      // in: the amount field; out: the last field consumed
    Str FieldText;                     // the field's text, the main result
    Str TotalCents;                    // the amount with VAT and, for tipping merchants, the tip
    Str PriorAmount3, PriorAmount2, PriorAmount1;  // amounts of the record's status text
    Str BaseCents;      // the amount before the tip where the step leaves the tip out
    Str CashBackCents;  // "" when absent or zero
    Str TipCents;
    std::int32_t HasAvsData = 0;  // -1 when address-verification data was entered
    Str AvsZip, AvsStreet;        // the street in upper case
    Str StampYMDhms, StampMDYhms;
    std::int32_t CGCIMode = 0, CXMode = 0;  // -1, 0 or 1
    Str MessageSequence;                    // the item sequence number the message carries
    Str Track1Data, Track2Data;
    Str FieldPrefix;  // what the step puts in front of the field
    bool operator==(const ProcessorFieldArgs&) const = default;
};

// What the head prepares for the branches: the host reply's response text (its first six
// characters the approval code) and PS/2000 data, the industry values, the work texts, the
// processor code and the slot-option-X flag, and working copies of the cursor and outcome.
struct ProcessorFieldContext {
    Str ResponseText, Ps2000Data;
    Str StayDays, ArrivalDate, DepartureDate, ProgramLetter, MarketKind, CustomerCode,
        TaxAmountText, IndustryDetail, CmPFlag;
    Str PaddedAmount, WorkText;
    Str Processor;  // the processor code, one character
    std::int32_t ProcessorChar = 0;
    std::int32_t SlotOptionX = 0;
    std::int32_t Cursor = 0;
    std::int32_t Outcome = 0;
    // Set by the builder's own head when it leaves the reply values (ResponseText, Ps2000Data), the
    // industry values, the zero padding of PaddedAmount or SlotOptionX to be worked out where a
    // branch first needs them; PrepareProcessorField leaves them all clear.
    bool ReplyPending = false, IndustryPending = false, PaddingPending = false, SlotPending = false;

    // As a new context, the texts keeping their room. A member added above is reset here too.
    void Reset() {
        for (Str* s : {&ResponseText, &Ps2000Data, &StayDays, &ArrivalDate, &DepartureDate,
                       &ProgramLetter, &MarketKind, &CustomerCode, &TaxAmountText, &IndustryDetail,
                       &CmPFlag, &PaddedAmount, &WorkText, &Processor})
            s->clear();
        ProcessorChar = SlotOptionX = Cursor = Outcome = 0;
        ReplyPending = IndustryPending = PaddingPending = SlotPending = false;
    }
    bool operator==(const ProcessorFieldContext&) const = default;
};

// Builds the field. On return FieldText, FieldCursor, MessageComplete (and where a processor says
// so TotalCents, FieldPrefix and MessageText) hold the result. When an amount or length has more
// digits than the processor's fixed width, FieldOverflowMark is set to -1, every argument is
// left as it came in and the message must not be sent (the step declines with message 22);
// otherwise the mark is 0.
void BuildProcessorField(ProcessorFieldArgs& a);

// The three stages of BuildProcessorField, for callers that need to see or set what the head
// prepared: the head, the branch the dispatch table selects, and the exit.
ProcessorFieldContext PrepareProcessorField(ProcessorFieldArgs& a);
void RunProcessorBranch(ProcessorFieldArgs& a, ProcessorFieldContext& c);
void FinishProcessorField(ProcessorFieldArgs& a, ProcessorFieldContext& c);

// The check-field routine that takes the amount field of processor "Q" and of "l", "q" and "b"
// for kind G, in mode 1: (mode, FieldCursor, its own outcome, a copy of HasAvsData, 0,
// FieldText, SlotSetup, MessageText, TotalCents). HostSpecialFields unless a test replaces it.
using CheckFieldRoutine = void (*)(std::int32_t&, std::int32_t&, std::int32_t&, std::int32_t&,
                                   std::int32_t&, Str&, Str&, Str&, Str&);
extern CheckFieldRoutine ProcessorFieldCheckComposer;

// The row of the dispatch table (1 to 32) that takes the processor code, kind G or not.
std::int32_t ProcessorFieldRow(const Str& processor, bool kindG);

}  // namespace zov
