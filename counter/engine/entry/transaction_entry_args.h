#pragma once
// The transaction entry's arguments and result codes, which the dispatcher keeps for the
// transaction in progress and hands to the entry step and its completion: the step's 39
// variables in their order (the first, the result code, is passed apart).
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Result codes (see the dispatcher): 0 go on to the field entry, 1 end the run, 2 an answer is
// ready, 3 nothing pending, 4 to 8 the confirmation outcomes.
inline constexpr std::int32_t kEntryGoOn = 0, kEntryEndRun = 1, kEntryAnswerReady = 2,
                              kEntryNothingPending = 3;

struct TransactionEntryArgs {
    // 2: receives the character of code 27 for answers 2 and -2 without a repeat count.
    Str escapeText;
    std::int32_t hostStatus = 0;          // 3: read at entry, written back at exit
    std::int32_t showAnswerLine = 0;      // 4: nonzero shows the answer line
    std::int32_t confirmed = 0;           // 5: -1 after a matching confirmation word
    std::int32_t processorFlag = 0;       // 6: -1 for processor "c" and some of O, X, Y, T, C
    std::int32_t answerFlag7 = 0;         // 7: the answer pass resets 2 to 0
    std::int32_t startFlag1 = 0;          // 8: first start flag of the dispatcher
    std::int32_t startFlag2 = 0;          // 9: second start flag of the dispatcher
    std::int32_t acceptedFlag = 0;        // 10: -1 when the confirmation is answered 1
    std::int32_t fieldsKept = 0;          // 11: 0 once the fields are restored from the backup
    std::int32_t keyWaitFlag = 0;         // 12: above 1 the test-entry keystrokes wait for a key
    std::int32_t entryCount = 0;          // 13: 2 keeps the backup copy; 1 or more forces defaults
    std::int32_t passFlag = 0;            // 14: 0 the preparation pass, nonzero the answer pass
    std::int32_t screenPrepFlag = 0;      // 15: nonzero always prepares the screen
    Str cmqDefault;                       // 16: default of code "CMQ"
    Str processorLetters;                 // 17: processor letters
    Str testKeystrokes;                   // 18: the test-entry keystroke text (output)
    Str ammAmount;                        // 19: the amount shown for code "AMM"
    std::int32_t ammFlag = 0;             // 20: 1 allows the "AMM" default
    Str swipedData;                       // 21: swiped-data text of the expiry-field split
    Str modeText1, modeText2, modeText3;  // 22-24: the entry-mode texts
    Str zeroMark1, zeroMark2;             // 25-26: the zero-amount marks
    Str amountText;                       // 27: the amount work text of the zero-amount marks
    Str track1Text, track2Text;           // 28-29: the expiry split's track texts
    Str selectionText;                    // 30: the run's selection text
    std::int32_t oLetterFlag = 0;         // 31: -1 when ProcessorLetter occurs in "Oo"
    std::int32_t markDFlag = 0;           // 32: enables the "D" marking of answer 1
    std::int32_t highestRepeat = 0;       // 33: the highest repeat count
    std::int32_t currentRepeat = 0;       // 34: the current repeat count
    Str workValue;                        // 35: the work value (first of ExtensionValue4)
    Str hostText;                         // 36: the host answer's work text
    std::int32_t noQuestion199 = 0;       // 37: at 0 gives processors C and T message 199
    std::int32_t cardStepsFlag = 0;       // 38: enables the card steps of the completion
    std::int32_t pendingCount = 0;        // 39: pending count of the entry-screen frame
    // The fields are a stored record that a list run took: they get no defaults, and the backup
    // copy keeps the request's fields that the run's selection compares records with.
    std::int32_t storedRecord = 0;
};

}  // namespace zov
