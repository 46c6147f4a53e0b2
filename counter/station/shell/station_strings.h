#pragma once
// The station's texts: strings of the resource library "vandrell.dll" by number, the few the
// program carries itself, and the message boxes that show them.
#include <initializer_list>
#include <string>

#include "win32/message_box.h"
#include "win32/text_format.h"

namespace station {

// The name under which the resource library is loaded.
inline constexpr const char* kResourceModuleName = "vandrell.dll";

// String n of the resource library; for the ids the program carries itself (10, 11446,
// 15000-15005, 15013, 57344) its own text when the library lacks it; else empty.
std::string S(unsigned id);

// String n formatted printf-style with the arguments.
std::string SFormat(unsigned id, std::initializer_list<win32::FormatArg> args);

// A modal message box captioned with the application title; the answer of the box.
int StationMessageBox(const std::string& text, unsigned style = win32::kMbOk);
// Message n (string n, formatted), with the exclamation icon unless the style names another.
int ShowMessage(unsigned id, unsigned style = win32::kMbOk | win32::kMbIconWarning,
                std::initializer_list<win32::FormatArg> args = {});

}  // namespace station
