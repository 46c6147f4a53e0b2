#pragma once
// The host message step's own variables and the sections it passes between. Internal to the
// step's sources (host_message_*.cpp).
#include <array>
#include <cstdint>

#include "hostmsg/processor_field.h"

namespace zov {

struct HostMessageModuleState {
    ProcessorFieldArgs a;  // the builder's variables, kept here between calls

    std::int32_t result = 0;   // the working result class
    std::int32_t outcome = 0;  // 0, 1 or -1
    char queuedModule = 0, returnLetter = 0;
    bool chainRewritten = false;  // the finish put "C AC" in front itself
    // The engine declined the transaction itself (result 0, status "N") before anything was
    // sent: no reading of its own text may approve it.
    bool localDecline = false;

    std::int32_t savedFlag1 = 0, savedFlag2 = 0;  // the batch-send flags at the default entry
    std::int32_t followUp = 0;                    // 0, 1.. sendings, -1 balance request
    std::int32_t repeat = 0;                      // 0 for a host answer
    std::int32_t tFlag = 0;                       // -1 entry T, 1 a local answer while pending
    std::int32_t slotOptionX = 0;
    std::int32_t settlementRecordState = 0, savedSettlementRecordState = 0;

    char processor = 0;  // the slot's processor code
    Str processorText;
    char hostFormat = 0;  // the slot's host-format letter
    std::int32_t tOption = 0, tableFlag = 0, forcedDigit = 0;
    std::int32_t industryVariant = 0, negativeDifference = 0;
    std::array<Str, 3> variants;  // the host code's first, second and third variant
    Str slotLetter, slotFileLetter;
    std::int32_t followOn = 0;  // a further message of the transaction follows this one
    bool fromFollowOn = false;  // the main path was entered for such a further message
    std::int32_t incrementState = 0;
    Str dataFile;  // the slot's data file (prefix, slot letter, ".000")
    Str savedSequence;

    std::int32_t confirmState = 0;  // processor "y" debit: 1 while the confirmation is out
    Str savedFirstAnswer, collectedAnswer, savedOutgoing, followUpCode, savedCode;
    std::int32_t savedCodeFlag1 = 0, savedCodeFlag2 = 0;
    Str savedHostTxnCode;
    Str savedReply, secondReply, savedTxnCode, sendTime, workText;
    std::int32_t workFileFlag = 0;      // -1 once the work file was put back over the data file
    std::int32_t workFileFromData = 0;  // -1 when this request copied the data file to it
    std::int32_t overrideAnswer = 0;
    std::int32_t duplicateOverride = 0;  // the next message body reads it
    std::int32_t autoSettleCode = 0;
    std::int32_t autoSettleSetting = 0;  // the set file's settlement setting
    std::int32_t autoSettleFlag = 0;     // read by the settlement run
    Str balanceFile, balancePart;
    std::int32_t downloadBlock = 0;
    std::int32_t lastFilledField = 0;
    std::int32_t resultSavedByBalance = 0, balanceSavedFlag = 0;
    std::int32_t loopLastField = 0;  // where the field loop ends (the layout less an unsent field)
    std::int32_t composerStep = 0;   // the check-field composer's step result in the body
    // The body writes the fields whose rules leave them in a known form straight into the
    // message; false takes every field through the rules (what the tests compare it with).
    bool writeFieldsDirectly = true;
};

// Where a section hands over.
enum class HostSection {
    Exit,            // write back the result class and return
    Finish,          // the finish of message building
    FinishKeepKind,  // the finish without setting the host-session mode number
    Prepare,         // preparation of the main path
    Checks,          // checks before the message
    Header,          // header and first field
    FieldLoop,       // the body's field loop, where the last message left it
    LocalAnswer,     // an answer made here, led into the analysis
    EntryC,          // after the host session
    EntryM,          // a further answer
    Analysis,        // the answer analysis from its first step
    Hooks,           // the answer analysis from its processor hooks
    NextStep,        // the answer analysis's last step
    FollowUpSend,    // send the follow-up request again
    Download,        // a table download answer
};

HostSection PrepareMainPath(EngineGlobals& g, HostMessageModuleState& s);
// The amounts of the message and the split rules (the end of the preparation).
HostSection MessageAmounts(EngineGlobals& g, HostMessageModuleState& s);
HostSection ChecksBeforeMessage(EngineGlobals& g, HostMessageModuleState& s);
// resume: go on with the field loop where it stopped (header and first field stand).
HostSection BuildMessage(EngineGlobals& g, HostMessageModuleState& s, bool resume = false);
// The message's parts (host_message_header.cpp, host_message_body.cpp,
// host_message_trailer.cpp). The header stage says whether the field loop runs or a rule built
// the whole body; the loop is false when a field may not be sent (an amount did not fit).
enum class BodyStart { Loop, AfterLastField };
BodyStart HeaderAndFirstField(EngineGlobals& g, HostMessageModuleState& s);
bool MessageBody(EngineGlobals& g, HostMessageModuleState& s, bool resume = false);
void AfterLastField(EngineGlobals& g, HostMessageModuleState& s);

// The processor's form of the address-verification field (street or ZIP) under the cursor, once
// it is known to be sent: false when it travels inside the other address field instead.
bool AddressFieldForm(EngineGlobals& g, HostMessageModuleState& s);

HostSection AnalyseAnswer(EngineGlobals& g, HostMessageModuleState& s, bool fromHooks);
HostSection TableDownloadAnswer(EngineGlobals& g, HostMessageModuleState& s);

// Writes the current record with its second line as the balance file's only record, then takes
// back the transaction saved before (first and second as SaveRestoreContext gives them).
void WriteBalanceFile(const Str& name, std::int32_t& first, std::int32_t& second);

// The reply as the host session left it (its first ExtensionValue3Length characters).
Str CurrentReply(const EngineGlobals& g);
void SetReply(EngineGlobals& g, const Str& text);

// What the step keeps between its calls (EngineGlobals::HostMessageModule).
HostMessageModuleState& HostMessageModule();

}  // namespace zov
