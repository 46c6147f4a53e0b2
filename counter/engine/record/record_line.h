#pragma once
// The engine's one current record and its line form. The record is the code field (WorkString
// after a read) and fields 0 to 26 (FieldValueArray); the six extension values keep fields 21 to
// 26 between records. A record travels as a main line of 22 double-quoted values joined by commas
// (the code, then fields 0 to 20) and, when asked for, a continuation line of 6 values
// (ExtensionValue1 to ExtensionValue6). The same form carries requests, answers, data-file lines
// and set-file lines, and files written by earlier installations must keep reading the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/engine_globals.h"

namespace zov {

// Modes of ReadRecord.
inline constexpr std::int32_t kReadReplace = 0;        // clear the record, then fill it
inline constexpr std::int32_t kReadCompare = 1;        // compare only; the mode becomes -1 or 0
inline constexpr std::int32_t kReadContinuation = -1;  // main line and continuation line
inline constexpr std::int32_t kReadPlainLine = 2;  // ReadScrambledRecord: leave the line unparsed

// Composes the current record. File number -1 puts the answer-string form into WorkString (a
// double quote, the main line and, with the extension flag, the continuation line and a closing
// quote); any other number writes the main line, and with the flag the continuation line, as
// quoted lines to that open numbered file, unless NoWriteMode is set. A nonzero scramble option
// together with the extension flag stores fields 2 and 3 of longer than 10 characters of a "C"
// or "D" record as "eE" and their scrambled form. A double quote, carriage return or line feed
// inside a value is written as "~", so that the line always reads back as the same fields.
void WriteRecord(std::int32_t& fileNumber, std::int32_t& extensionFlag,
                 std::int32_t& scrambleOption);

// Reads one record line, from WorkString when the file number is 0, else the next line of that
// open numbered file (an empty line at its end). A line that is neither quoted nor holds a comma
// is a scrambled whole line and is unscrambled first. Mode 0 replaces the record; mode 1
// compares the line with the record and leaves -1 (equal) or 0 in the mode; mode -1 also reads
// the continuation line from a file and refreshes the extension values; every mode but 0 and 1
// unscrambles "eE" fields 2 and 3.
void ReadRecord(std::int32_t& fileNumber, std::int32_t& mode);
// ReadRecord of file number 0 in mode -1 (a record's two lines joined, in WorkString), with the
// same result. cut: 0, or what a read of the same bytes left in it; takes what this read leaves,
// with which a later read of those bytes may skip finding their separators again.
void ReadJoinedRecord(std::uint64_t& cut);

// The number of the last ReadRecord (each call gets the next one).
std::uint64_t RecordReadNumber();
// For a caller that copies records it leaves unchanged: when read number readNumber was the last
// ReadRecord, took a main and a continuation line from a file, and WriteRecord with the
// extension flag and no scrambling would give those lines back byte for byte, writes them as
// they were read to the open numbered file (nothing under NoWriteMode) and gives true; else
// writes nothing and gives false. The record must not have changed since the read.
bool WriteRecordAsRead(std::int32_t& fileNumber, std::uint64_t readNumber);
// A look at the next record of an open file, taking its two lines as ReadRecord in mode -1
// would but filling no field: for a copy that writes most records back as they were read. The
// texts point into the glanced lines and hold until the next glance.
struct RecordGlance {
    std::string_view code, flags;  // the code and field 24, as the read would leave them
    bool field0Empty = true;
    bool scramblingChanges = false;  // as ScramblingChangesRecord would tell of the record
    long start = -1;                 // where the record begins; -1 when nothing was read
};
// Reads the record's two lines; true when WriteRecordAsRead after a ReadRecord of them would
// write them back, and the glance holds what that read would leave in the code, field 0, field 24
// and fields 2 and 3. Counts as a read for RecordReadNumber until ReturnToGlancedRecord.
bool GlanceRecord(std::int32_t& fileNumber, RecordGlance& glance);
// While on, ReadScrambledRecord keeps what a glance would find in each record it reads with its
// continuation line, for the glances of a copy of the same file that follows: the glances after
// the keeping is turned off are compared, one after another, with the kept records in their
// order, and one whose lines are a kept record's byte for byte takes its facts without cutting
// the lines again. Turning it on drops what was kept; DropKeptGlances ends its use (the memory
// of a batch of the usual size stays for the next keeping).
void KeepGlancesOfReads(bool on);
void DropKeptGlances();
// The bytes of the kept records' room that are not wiped: none once DropKeptGlances is done.
std::size_t KeptGlanceBytesUnwiped();
// Writes the glanced lines as they were read to the open numbered file (nothing under
// NoWriteMode).
void WriteGlancedRecord(std::int32_t& fileNumber);
// Puts the file back at the start of the glanced record, so that ReadRecord reads it in full.
void ReturnToGlancedRecord(std::int32_t fileNumber, const RecordGlance& glance);
// Whether WriteRecord's scrambling (with the extension flag) would write the current record
// otherwise than it writes it plain: a "C" or "D" record with a field 2 or 3 long enough to be
// scrambled.
bool ScramblingChangesRecord();

// Reads the next non-empty line of the named file (kept open between calls; another name starts
// that file, an empty name closes it), unscrambles it, in mode -1 joins the following line, and
// unless the mode is 2 parses it as ReadRecord from WorkString does. Mode 2 leaves the plain line
// in WorkString. The status becomes 0, or -1 at the end of the file (in mode -1, the status of
// the continuation line's read).
void ReadScrambledRecord(Str& fileName, std::int32_t& mode, std::int32_t& status);

// Appends the current record to the named data file (extension flag passed to WriteRecord,
// scrambling off). With the extension flag, a name ending in "000" has the overflow file ending
// in "001": when the data file cannot be opened the record goes there; otherwise the overflow
// file's lines are first moved, in order, to the end of the data file and the overflow file is
// deleted. A file this creates is readable by its owner only. Returns 0 when the record was
// written (or NoWriteMode withheld it), -1 when neither file could be opened.
std::int32_t FileAppendRecord(Str& fileName, std::int32_t& extensionFlag);

// FileAppendRecord without the continuation line and without the overflow file.
std::int32_t AppendRecordToFile(Str& fileName);

// The path on this system of the file open under the number; empty when none is open.
Str NumberedFilePath(std::int32_t fileNumber);

}  // namespace zov
