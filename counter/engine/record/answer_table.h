#pragma once
// The answer as a record of a dBASE III table (two character fields, APPROVAL of 1 and ANSWER of
// 20 characters), for point-of-sale programs that read their answers from such a table.
#include "runtime/engine_globals.h"

namespace zov {

// Appends one record holding the first 21 characters of the answer (blank-padded) to the table,
// creating the table when it is missing or empty. An existing table is trusted: only its record
// count is raised and the record added at its end, so the records before it are never rewritten.
// When the table can be neither opened nor created nothing is written.
void AnswerTableAppend(const Str& answer, const Str& fileName);

}  // namespace zov
