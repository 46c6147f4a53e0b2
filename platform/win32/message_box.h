#pragma once
// Every message box of the suite goes to one handler. A program with a window installs a handler
// that shows the box; without one, the box is written to standard error and answered as if its
// default button were pressed.
#include <functional>
#include <string>

#include "window.h"

namespace win32 {

// Box styles: buttons in the low nibble, icon in the next, default button above.
inline constexpr unsigned kMbOk = 0x0, kMbOkCancel = 0x1, kMbAbortRetryIgnore = 0x2,
                          kMbYesNoCancel = 0x3, kMbYesNo = 0x4, kMbRetryCancel = 0x5;
inline constexpr unsigned kMbIconError = 0x10, kMbIconQuestion = 0x20,
                          kMbIconWarning = 0x30, kMbIconInformation = 0x40;
inline constexpr unsigned kMbDefButton2 = 0x100, kMbDefButton3 = 0x200;

// Answers.
inline constexpr int kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5,
                     kIdYes = 6, kIdNo = 7;

struct MessageBoxRequest {
    WindowHandle owner;
    std::string text;
    std::string caption;
    unsigned style;
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Installs the process's handler and returns the previous one; an empty handler restores the
// default.
MessageBoxHandler set_message_box_handler(MessageBoxHandler handler);

int message_box(WindowHandle owner, const std::string& text, const std::string& caption,
                unsigned style);

// The answer of the box's default button.
int default_button_answer(unsigned style);

}  // namespace win32
