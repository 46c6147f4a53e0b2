#pragma once
// The services the engine is written against: a clock in ticks of 1/60 second, the engine heap,
// texts by list number, alerts of four message parts, and a file manager whose calls take a
// length-prefixed name and a folder and return numeric error codes. The rest of the engine uses
// nothing else for time, files and simple messages.
#include <cstdint>
#include <ctime>
#include <string>

#include "base/types.h"

namespace orlen {

// Clock and keys.
std::uint32_t GetTicks();
void GetTimeNow(std::uint32_t* out);
std::uint32_t TimeNow();
// All fields zero when the conversion fails.
void LocalTimeCopy(std::uint32_t time, std::tm* out);
// The local date of a time value: forms 1 and 2 the short date "12/17/97", any other form the
// long date "Wednesday, December 17, 1997". Length-prefixed.
void FormatDatePStr(std::uint32_t time, int form, Byte* out);
// The local time "HH:MM:SS", with seconds whatever the flag says. Length-prefixed.
void FormatTimePStr(std::uint32_t time, bool seconds, Byte* out);
void MakeTime(const std::tm* fields, std::uint32_t* out);
bool IsKeyDown(int virtualKey);
bool IsEscapeKeyDown();
bool IsAltKeyDown();
bool IsOptionKeyDown();
bool IsControlKeyDown();
bool IsShiftKeyDown();

// Memory.
void* MemAllocClear(std::uint16_t size);
void* MemFree(void* block);
// A copy from the engine heap (MemFree frees it); null when out of memory.
Byte* PStrDup(const Byte* string);
bool CanAllocate(std::int32_t, std::int32_t);

// Texts.
void IntToPStr(std::int32_t value, Byte* text);
std::int32_t PStrToNum(const Byte* text, std::int32_t* out);
void PStrToUpper(Byte* text);
void BufToUpper(Byte* buffer, std::size_t length);
bool PStrContainsNoCase(const Byte* text, const Byte* part);
int PStrCompareNoCase(const Byte* a, const Byte* b);
// Entry index (from 1) of the plug-ins' 'STR#' list, else the program's string
// listId + index - 1; empty for index 0 or a missing string.
void LoadIndexedString(Byte* out, int listId, int index);
std::uint32_t NetworkOrder32(std::uint32_t value);

// Alerts of four message parts.
void SetParamText(const Byte* p1, const Byte* p2, const Byte* p3, const Byte* p4);
void SetParamTextFromList(int listId, int i1, int i2, int i3, int i4);
std::string GetParamTextJoined();
void ShowAcknowledgeAlert(int alertId);

// File manager. Handles are file descriptors; results 0, an error number (2 not found, 13 access
// denied: held by another program), -39 end of file, -48 already exists.
inline constexpr int kFmEndOfFile = -39, kFmExists = -48;
enum FmOrigin { kFmFromStart = 0, kFmFromCurrent = 1, kFmFromEnd = 2 };
// The folder and the name with one "/" between them, through the file-name mapping.
std::string MakeFilePath(const char* folder, const Byte* name);
int FmOpen(const Byte* name, const char* folder, int* handle);
// Owner-only; the engine clock's time is kept beside it as its creation time
// (kCreationTimeAttribute), which FileCreationTime reads before the kernel's birth time.
int FmCreate(const Byte* name, const char* folder);
inline constexpr const char* kCreationTimeAttribute = "user.orlen.created";
int FmClose(int handle);
int FmRead(int handle, std::int32_t* count, void* buffer);
// A write the disk cannot hold may leave part of its bytes behind; count tells how many.
// ZOV_FAIL_WRITES_FLAG names a file: while it exists every write stores at most 100 bytes and
// fails with ENOSPC, as on a full disk (for trying a full disk where none can be mounted).
int FmWrite(int handle, std::int32_t* count, const void* data);
// Cuts the file to `length` bytes (a part-written record taken back); 0 or the error number.
int FmSetEOF(int handle, std::int32_t length);
int FmGetEOF(int handle, std::int32_t* length);
int FmGetPos(int handle, std::int32_t* position);
int FmSetPos(int handle, int origin, std::int32_t offset);
bool FmExists(const Byte* name, const char* folder);
int FmDelete(const Byte* name, const char* folder);
int FmRename(const Byte* oldName, const char* folder, const Byte* newName);
// -1: every open file.
int FmFlush(int handle);
int FmPrepareFolder(const char* folder);
// False for 0, 2 and -39; else tells the user and returns true (13 also ends the program).
bool FmCheckError(int result);


// The call values of a host connection that FormatDateTimeFields also fills: call date
// (MMDDYY) and time (HHMMSS) in slots of 7, the "%m/%d/%y" and "%H:%M:%S" texts in slots of 16,
// the Julian date (YYDDD) in a slot of 6.
struct CallDateValues {
    Byte* callDate = nullptr;
    Byte* callTime = nullptr;
    Byte* dateText = nullptr;
    Byte* timeText = nullptr;
    Byte* julianDate = nullptr;
};
void FormatDateTimeFields(std::uint32_t time, Byte* date, Byte* timeOut, CallDateValues* call);
}  // namespace orlen
