#pragma once
// The settlement batch file: fixed records of 200 characters written one after another without
// line ends: a file header, per batch a "TBH" header, a "TAB" detail per transaction (with a
// "TAA" addendum for some industries) and a batch trailer, and the "TFS" file trailer. The file
// holds card numbers and is created readable by its owner only.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kBatchRecordLength = 200;
// Kinds of BatchFileRecord; any other kind (the settlement run passes -1) is one transaction.
inline constexpr std::int32_t kBatchFileHeader = 0, kBatchFileTrailer = 1;

// Kind 0 opens the batch file (message 501 beside the set file) under fileNumber and gives the
// file header in output; kind 1 writes the open batch's trailer and gives the file trailer; any
// other kind writes a batch header first when no batch is open, counts the transaction and gives
// its detail, or, when the transaction has an addendum, writes the detail and gives the
// addendum. The caller writes output with FilePrintCount. A caller that has just taken the
// transaction's industry values (the 13 outputs of BuildIndustryAddendum, in its order) while
// IndustryAddendumChangesNothing() held, and changed nothing since, may hand them over in known;
// the day count, dates and rate are read only for a lodging or cruise merchant (as the set file
// the first field may name leaves the merchant).
void BatchFileRecord(std::int32_t& fileNumber, std::int32_t& kind, Str& batchNumber,
                     Str& trailerTemplate, std::int32_t& recordCounter, Str& fileDate,
                     Str& authCode, Str& amount, Str& secondAmount, Str& account,
                     std::int32_t& slot, Str& output, const Str* known = nullptr);

// Operation 1 counts the current transaction into the sales or credits of the batch; 2 gives the
// file totals in output; any other value writes the batch trailer when the batch holds a
// transaction, then empties the batch totals (0 empties the file totals too).
void BatchTotalsUpdate(std::int32_t& fileNumber, std::int32_t& operation,
                       std::int32_t& recordCounter, Str& trailerTemplate, Str& output);

// Writes the text, without a line end, to the open file and counts it.
void FilePrintCount(std::int32_t& fileNumber, std::int32_t& counter, const Str& text);

// Places the entry-form fields first to last one after another from position, each at its form
// width; position ends after the last.
void RecordPutFormFields(Str& record, std::int32_t& position, std::int32_t first,
                         std::int32_t last);

}  // namespace zov
