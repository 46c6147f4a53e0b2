#pragma once
// Runs of the dispatcher over a transaction data file: the run flags that the mode letter
// (CurrentProcessorCode) selects at the run's start, the data file of each pass, the copy file
// that every record is written to while the run may change records, and RewriteFileRecord, which
// turns the current record into the form that goes back to the file. The copy takes the data
// file's place only once it holds every record and is on disk; until then the data file stays
// as it was, so a run that stops half-way loses nothing.
#include <array>
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// Message numbers of the runs.
inline constexpr std::int32_t kMsgCopyFile = 537, kMsgNoRunData = 161, kMsgMergeNewRecord = 174,
                              kMsgSendAgain = 176, kMsgReceiptAgain = 158, kMsgPressKey = 73,
                              kMsgAmountDiffers = 734, kMsgAmountSmaller = 733,
                              kMsgAmountLarger = 732;

struct DataFileRunState {
    // The run flags (-1 set, 0 clear).
    std::int32_t autoRun = 0, listRun = 0, rereadRun = 0, appendRun = 0, copyRun = 0,
                 answerFileRun = 0, mergeRun = 0;
    std::int32_t copyFileNumber = 0;  // the open copy file (0: none)
    std::int32_t copyComplete = 0;    // the copy holds every record of the pass's data file
    std::int32_t passOpened = 0;      // the pass's data file was opened and had records
    std::int32_t runOpened = 0;       // some pass of the run was opened
    std::int32_t passFlag = 0;        // the month counter of the pass's data-file name
    std::int32_t foundRecord = 0;     // an automatic run took a record
    std::int32_t recordPending = 0;   // a taken record is not yet in the copy file
    std::int32_t recordTaken = 0;     // the selection took the current record
    std::int32_t takenCount = 0;      // records the selection took in the last pass opened
    // RewriteFileRecord's flags of the current record.
    std::int32_t recordApproved = 0, resultFlag = 0, secondFlag = 0, deletedFlag = 0,
                 keepStored = 0, amountFlag = 0;
    Str passDataFile;                 // PassDataFile: " " when the pass has no file
    Str dataPath, copyPath;           // the two files as opened
    Str runCode;                      // WorkString when the run started
    std::int32_t runCodeNumber = 0;   // and its TxnCodeNumber
    Str recordCode;                   // the code of the record read last
    Str keyBuffer;                    // keys the run put aside (Esc ends the run's passes)
    std::array<Str, 21> fileFields;   // FileFields: the record's fields as read
    std::array<Str, 21> modelRecord;  // the automatic run's model record
};

// The run state of the dispatcher's current run (kept with the engine's globals).
DataFileRunState& RunState();

// The scratch file that holds records.
inline constexpr std::int32_t kMsgScratchFile = 529;

// Sets the run flags from the mode letter (AutoRun "A"; ListRun "BCEFHILMORTVXYc"; RereadRun "R"
// and "H"; AppendRun "EFIMV"; MergeRun "M" and "F"; CopyRun and AnswerFileRun from those). The
// unattended flag is ExchangeKind 9.
void SetRunFlags(DataFileRunState& run);

// Opens a pass (the record fields, the status text and the flag text are cleared first): the
// data file that CardTypeDataFileName names for the pass (runPass the card-type position,
// run.passFlag its month counter) for reading, its header copied to the copy file. False when
// the pass has no file, the file cannot be opened, or it holds no record after its header; the
// data file's number is then closed again. dataFileNumber receives the open data file.
bool OpenRunPass(std::int32_t runPass, std::int32_t& dataFileNumber);

// Copies the lines of the data file that are not read yet to the copy file, unchanged. With
// heldToScratch the records with a "P" code that come first also go to a new scratch file
// (message 529).
void CopyRemainingLines(std::int32_t& dataFileNumber, bool heldToScratch = false);

// Ends the pass's files. With a complete copy (and copyRun set, rereadRun clear) the copy is
// flushed to disk and renamed over the data file; otherwise the copy is closed and the data file
// stays as it was. False when a replacement was due and failed (the data file is then the old
// one, and a status line says so).
bool CloseRunFiles(std::int32_t& dataFileNumber, bool replace);

// The held records of the scratch file (message 529) after the first, appended unchanged to the
// copy file; the first went on as the gathered transaction and is written by the write-back.
void CopyHeldRecords(std::int32_t extraLine);

// Prepares the current record for the copy file and writes it there when writeFlag is set (see
// the run's rules: the changed amount, the "R" mark of the flag text ExtensionValue4, the change
// mask in field FormFieldTotal, the stored record kept with keepStored). fileNumber and extraLine
// come back unchanged.
void RewriteFileRecord(std::int32_t& writeFlag, std::int32_t& fileNumber, std::int32_t& extraLine,
                       std::int32_t& keepStored, std::int32_t& approved, std::int32_t& amountFlag,
                       std::int32_t& result, std::int32_t& deleted, std::int32_t& second);

}  // namespace zov
