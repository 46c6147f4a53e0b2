#pragma once
// The files of a batch file run, shared by its steps (batch_steps.cpp) and batch_run_files.cpp,
// which holds them: the run's input, its work file, the recovery check of an earlier run and
// the instalment results. Only those include this.
#include <cstdint>

#include "program/batch_steps.h"
#include "runtime/engine_globals.h"

namespace zov::batch_steps {

// How a run stands after the recovery check.
enum class Recovery { Fresh, Resumed, Stop };

// The transaction snapshot "BT" of the run, taken or given back as mode says.
void SaveSnapshot(std::int32_t mode);
// Appends the current record to a file of the run and puts it on the disk before anything else
// is sent: a run broken off after this point resumes behind the record.
bool AppendRecordDurably(const Str& fileName);
// The same to the run's work file (true when no run is open).
bool AppendToWorkFile(BatchStepsState& s);
// Creates the file empty, owner-only.
void EmptyFile(const Str& name);
// One record of the input in its format into the current record.
void ReadInputRecord(BatchStepsState& s);
// Opens the run's input (a fixed-width one past its header); BatchFileStatus says how it went.
void OpenInput(BatchStepsState& s);
// The records of a "Bt" run dated after its limit; the group file at the end of the run.
Str LaterRecordsFile();
void CloseInput(BatchStepsState& s);
// The instalment run's result file.
Str InstalmentResultName();
// Compares the work file of an earlier run with the start of the input (and, in an instalment
// run, with the result file written so far). Resumed: the run goes on behind the records already
// done; Fresh: it starts from the first record; Stop: the run ends.
Recovery RecoveryCheck(BatchStepsState& s);
// The current record into the instalment result file, on the disk before the run goes on.
bool WriteInstalmentResult(BatchStepsState& s);
// A due instalment goes out as a sale made of its fields; the instalment record is kept.
void InstalmentToSale(BatchStepsState& s);
// The instalment record as it was read goes into the work file; into the result file it goes
// with its payment counted when the payment went through.
bool FinishInstalment(BatchStepsState& s, bool logged);

}  // namespace zov::batch_steps
