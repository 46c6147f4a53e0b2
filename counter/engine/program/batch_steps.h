#pragma once
// Program "T" of the main program's chain: a batch-file run. It reads a file of records (the
// group file, an instalment file, a multi-user request file, a file of stored answers or a
// fixed-width table file), checks each record and sends it down the road of a single request by
// putting step codes of other programs in front of the chain; those come back through its own
// "T" codes. Every record is answered. Each finished record is appended to the run's work file
// and flushed before the next is read, so that a broken-off run can resume where it stopped.
#include <array>
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Message numbers of the run.
inline constexpr std::int32_t kMsgBatchNoReply = 5, kMsgBatchTooLarge = 22,
                              kMsgBatchApproved = 35, kMsgBatchAnswerLabel = 100,
                              kMsgBatchWorkChanged = 127, kMsgBatchNothingReceived = 128,
                              kMsgBatchSignatureOk = 129,
                              kMsgBatchClosed = 130,
                              kMsgBatchInvalid = 166, kMsgBatchNotFound = 168,
                              kMsgBatchNoHost = 172, kMsgBatchCompleted = 163,
                              kMsgBatchClosedWork = 500, kMsgBatchCaptureRequests = 501,
                              kMsgBatchLaterRecords = 521,
                              kMsgBatchFixedExt = 512,
                              kMsgBatchInstalments = 544, kMsgBatchInstalmentAnswers = 545,
                              kMsgBatchWork = 549, kMsgBatchTotalsDone = 629, kMsgBatchOk = 682;

// What the routine keeps between its entries; a run lasts over many entries.
struct BatchStepsState {
    Str BatchRequestCode;
    std::int32_t BatchCloseKind = 0, BatchRunBa = 0, BatchRunBc = 0, ReplayRun = 0,
                 TotalsRun = 0, InstallmentRun = 0, SingleRecordRun = 0, RecordOutcome = 0,
                 StepNumber = 0, BatchFileStatus = 0, BatchInputFile = 0, BatchOutputFile = 0,
                 BatchCompareFile = 0, BatchRecordCounter = 0, RequestFileRun = 0;
    // -1 while the record in hand is a payment control's request.
    std::int32_t PaymentControlRequest = 0;
    Str BatchWorkFile;
    std::int32_t BatchOutputKind = 0, FixedRecordInput = 0, FixedRecordLength = 0;
    std::int32_t FixedHeaderLength = 0;
    std::array<std::int32_t, 21> FixedFieldWidths{};  // element 0: the count of fields
    Str BatchInputName, BatchListFile, BatchListFile2, StoredAnswerFile, InputName;
    std::int32_t HandOverRun = 0, ImmediateFlag = 0, BatchSetupLetterRun = 0;
    std::int32_t KeptStepChainFlag = 0, ReceiptSwitch = 0, LastRecordFlag = 0;
    std::int32_t PerRecordFlag = 0;
    std::array<Str, 21> SavedInstalmentFields;
    Str SavedInstalmentCode;
    std::int32_t InstalmentDue = 0;  // -1 while a due instalment goes out as a sale
    std::int32_t CloseRecords = 0;   // capture request lines written in this close
    std::int32_t CloseUploaded = 0;  // -1 once the close's capture requests went to the host
    // A "BA" or "Bb" close walking the host's capture list: its heading flag (0 until the
    // heading is shown) and the heading's count.
    std::int32_t CloseHeading = 0, CloseHeadingCount = 0;
    std::int32_t CloseAccepted = 0;  // -1 once the close's host session delivered the list
    // A "Bt" run: the date key its records are sent up to; later ones stay in the group file.
    std::int32_t DateLimitFlag = 0;
    Str DateLimit;
    Str BatchStepText;  // the chain the common exit puts in front of the queue
};
BatchStepsState& BatchSteps();

// Program "T"; its entry letter is ChainSubCode.
void BatchFileSteps();

}  // namespace zov
