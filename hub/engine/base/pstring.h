#pragma once
// Length-prefixed strings (a length byte, then up to 255 characters, no terminator), the number
// parser and formatters the plug-in scripts rely on, the date and time fields the engine stamps,
// and the small checks of the records. All work in place on the caller's buffers; a
// length-prefixed buffer is 256 bytes unless a slot size is given.
#include <cstddef>
#include <cstdint>

#include "base/types.h"

namespace orlen {

void PStrCopy(const Byte* source, Byte* destination);
void PStrCopyMax(Byte* destination, const Byte* source, int max);
// Appends what fits in a slot of slotSize bytes (at most slotSize - 1 characters).
void PStrAppend(Byte* destination, const Byte* source, int slotSize = 256);
// True when it refused (the two lengths together above 253).
bool PStrAppendChecked(Byte* destination, const Byte* source);
void PStrAppendQuote(Byte* destination);
void PStrAppendNumber(Byte* destination, std::int16_t n);
void NumToPStr(Byte* destination, int n);
void NumToPStrOrHashes(Byte* destination, int n);
// alignment 0 left, 2 right; a number wider than width keeps its first width digits.
void NumToPStrPadded(Byte* destination, int n, int width, int alignment, Byte fill);
void PStrPad(Byte* string, int width, int alignment, Byte fill);
bool PStrEqual(const Byte* a, const Byte* b, bool exact);
int PStrCompare(const Byte* a, const Byte* b, bool exact);
void PStrTrim(Byte* string);
void PStrDelete(Byte* string, int position, int count);
void PStrKeepDigits(Byte* string, bool keepMinus);
void PStrRemoveLetters(Byte* string);
void PStrBlankNonPrintable(Byte* string);
void ToPrintableChars(const Byte* source, Byte* destination, int n);
bool PStrIsAllDigits(const Byte* string);
void CStrToPStr(const char* source, Byte* destination);
void PStrToCStr(const Byte* source, char* destination);
void CStrToPStrInPlace(char* buffer);
void PStrToCStrInPlace(Byte* buffer);
void CStrCopyN(char* destination, const char* source, std::size_t n);
// A text starts a scan, null continues the saved one; null when the scan is done.
char* NextField(char* text, const char* delimiters);
long RoundUpToMultiple(long a, long b);
void XorBytes(Byte* buffer, const Byte* mask, std::size_t n);
char HexDigit(int n);
bool LuhnCheck(const char* digits, int length);
// "%.4f" into a 24-byte length-prefixed buffer.
void FormatDecimal4(double value, Byte* out);

// Reads a signed 32-bit number; consumed gets the characters used (may be null).
std::int32_t ParseNumber(const char* text, int base, int* consumed);
std::int32_t PStrToNumber(Byte* string, int* consumed);
std::int32_t PStrToNumberBase(Byte* string, int base, int* consumed);
}  // namespace orlen
