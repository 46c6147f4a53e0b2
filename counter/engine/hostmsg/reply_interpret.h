#pragma once
// What a host reply becomes for the clerk, the caller and the receipt: the reply text (approval
// code with its address-verification letter, or the decline wording), the result class and the
// extra data (the PS/2000 data of a card authorization).
#include <array>
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// replyText receives the interpreted counted reply (ExtensionValue3). resultClass -2 classifies
// the reply first; any other value is taken as the class already held (nonzero: accepted). On
// entry, extraData "~" lets a "U" request be interpreted (any other request code ignores it); it
// receives the extra data, "" when none. HostApproved becomes -1 when the class it ends with is
// nonzero, else 0. The trace line "ps2000:" + extra + "|" + text + "|" + class + slot is shown on
// every call.
void InterpretHostResponse(Str& replyText, std::int32_t& resultClass, Str& extraData);

// The last few interpretations, for a caller that interprets the same record again soon (the
// stored-answer walk reads one record ahead, so each record is interpreted twice, with the next
// one's in between). Keyed on everything the interpretation reads.
struct ReplyInterpretMemo {
    struct Key {
        std::int32_t resultClass = 0, replyLength = 0, processor = 0, slot = 0, formKind = 0,
                     formKindC = 0, formKindD = 0, formKindG = 0, foodOrBar = 0, accountField = 0,
                     deviceType = 0, training = 0, batchRequest = 0, processorLetter1 = 0,
                     responseField = 0, roleA = 0, roleB = 0;
        std::uint64_t messages = 0;
        // A caller's count standing for the settings below it names (0: compared one by one),
        // and WalkTablesCount, which stands for the messages and the slots' tables.
        std::uint64_t settings = 0, tables = 0;
        bool statusD = false, slotX0 = false, slotX1 = false, slotJ = false;
        Str extra, workString, reply, responseValue, roleAValue, roleBValue, space, colon;
    };
    struct Entry {
        bool used = false;
        Key key;
        Str replyText, extraData;
        std::int32_t resultClass = 0;
        std::uint64_t stamp = 0;  // a new one whenever the entry takes another interpretation
    };
    std::array<Entry, 3> ring;
    std::size_t next = 0;
    std::uint64_t stamps = 0;
    // The entry that gave the last call's answer (null: that call interpreted without the memo).
    const Entry* last = nullptr;
};

// As above, answered from the memo when it holds an interpretation of the same inputs. Processors
// P and Q (their own message routines) and c (which changes the reply), a negative slot (whose
// slot-setting lookups store the work string), and a call while the status line or trace would
// show something, always interpret.
void InterpretHostResponse(Str& replyText, std::int32_t& resultClass, Str& extraData,
                           ReplyInterpretMemo& memo);

// As above, for a caller that keeps a count stepped whenever IndustryFoodOrBar, DeviceType,
// TrainingMode, BatchRequest, ProcessorLetter1, SpaceText or ColonText changes (0 when it cannot
// tell): the count and WalkTablesCount are compared in place of those and the message texts.
void InterpretHostResponse(Str& replyText, std::int32_t& resultClass, Str& extraData,
                           ReplyInterpretMemo& memo, std::uint64_t settings);

}  // namespace zov
