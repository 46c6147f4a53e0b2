#pragma once
// The settlement run's own state between its chain steps, and the close of a pass: the batch
// files are replaced, the settlement record appended, the sequence number and counter stepped and
// the settled records archived, each step named first in the slot's close record so that a close
// cut short can be finished later without losing or doubling anything.
#include <array>
#include <cstddef>
#include <cstdint>

#include "config/entry_form.h"
#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kMsgSettleMarker = 511, kMsgSettleOutput = 536, kMsgSettleTemp = 537,
                              kMsgSettlePending = 539, kMsgSettleCarryOver = 541,
                              kMsgSettleInput = 542, kMsgSettleKeep = 516, kMsgSettleRunLog = 535,
                              kMsgSettleListLog = 490, kMsgNotSettled = 675, kMsgLockFile = 187,
                              kMsgSettleOpen = 146, kMsgSettleRename = 698;

struct SettleModuleState {
    std::array<Str, 12> savedFields;
    std::array<Str, 4> savedFields03;
    Str kind, settleFileName, settleOutputName, nextMerchant, lastSettledText;
    bool kindSX = false, listInUse = false;
    std::int32_t listCode = 0, nothingSettled = 0, settlementProper = 0, savedComposeMode = 0;
    // The pass.
    std::int32_t passSlot = 0, passStatus = 0, passOk = 0, hostResult = 0, closeNoSend = 0,
                 listed = 0, rotation = 0, settleMsgNo = 0, lockFile = 0, recordCounter = 0;
    Str passFile, passDataFile, passLockFile, passResultText, settleBlock, outputBase, closeFailure;
    // The review's figures and the pass values.
    Str reviewText, netTotal, credit;
    std::int32_t txnCount = 0, itemCount = 0, settleCount = 0, force = 0, netSign = 0;
    Str countText, itemCountText, netDisplay, netAbs, salesTotal, creditTotal, todayMMDDYY,
        nowHHMMSS, todayKey, batchNumber, sequenceSecond, counterLine, sequenceText,
        nextBatchNumber, counterTail;
    // The transmission: the header values, the record loop and the record builder's working
    // values (kept between the chain steps of one pass).
    Str savedRecord, continuation, recordType, recordPrefix, replyCode, keptRecord, statusLetter,
        slotText2, slotText4, outputFailure;
    std::int32_t recordLength = 0, batchCounter = 0, headerNumber = 0, passOption = 0,
                 sequenceFilter = 0, pending = 0, endOfBatch = 0, builderResult = 0,
                 recordEmpty = 0, uploadFile = 0, rewriteFile = 0, retryCounter = 0,
                 blockNumber = 0, checkValue = 0, closingBuilt = 0, extendedFormat = 0,
                 messageCount = 0, savedLineMode = 0, savedLastItem = 0, queued = 0;
    Str account, cents, secondCents, totalCents, extraCents, approval, ps2000, track1, track2,
        expiry, dateMMDDYY, dateKey, timeKey, sequenceNumber, statusField, firstStored,
        secondStored, slotValue;
    std::int32_t responseClass = 0, pendingItem = 0, cmsField = -1, cmtField = -1, cmrField = -1,
                 ad1Field = -1, steField = -1;
    // The industry fields of the transaction (stay length, arrival and departure dates,
    // extra-charge code, industry indicator, folio number, extra charges, "Cme", "CMW", tax,
    // addendum, "CmP", cardholder name).
    std::array<Str, 13> industry;
    // Processor "4": the item lines that follow a detail record take its count, number and slot.
    std::int32_t lineItemCount = 0, lineItemNumber = 0, lineItemSlot = 0;
    // Processors "V", "k", "m", "v", "3": the same for the purchase-card line items.
    std::int32_t vLineNumber = 0, vLineCount = 0, vLineSlot = 0;
    // The request's form, set up again after every record of a pass: kept for the pass.
    EntryFormMemo restoreForm;
    // The upload stream written since its last flush, and how many bytes wait in its buffer.
    const void* unflushedStream = nullptr;
    std::size_t unflushedBytes = 0;
};

SettleModuleState& SettleState();

// The pass values of the settlement proper: counts, amounts, dates, sequence numbers and
// counters, taken again when a pass is sent again. False (the pass failed with message 146)
// when the pass input file cannot be opened.
bool SettlementProperValues(SettleModuleState& s);

// What follows a close.
enum class CloseOutcome { PassEnd, PassAgain, EarlyFinish };

// The close of the current pass (after the host session, or at once for a pass that sends
// nothing). A failed rename or write leaves the close record, deletes nothing and fails the pass
// with message 698 and the names.
CloseOutcome CloseSettledPass(SettleModuleState& s);

// Finishes the close that passFile's close record names, if there is one; false when a step
// failed again (closeFailure of the run's state then names it).
bool FinishLeftClose(const Str& passFile, std::int32_t slot);

// Finishes every close that a close record of the merchant's slots says was cut short.
void FinishLeftCloses();

// Called before each step of a close with the step's number (from 1); tests stop there.
using SettleCloseHook = void (*)(std::int32_t step);
SettleCloseHook& SettleBeforeCloseStep();

}  // namespace zov
