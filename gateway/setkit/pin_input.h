#pragma once
// The merchant's PIN as the kit's programs read it: its room taken at once, so that reading
// never moves it and leaves a copy behind, and wiped however its owner's scope ends.
#include <string>

namespace setkit {

struct PinText {
    std::string text;
    PinText();
    ~PinText();
    PinText(const PinText&) = delete;
    PinText& operator=(const PinText&) = delete;
    void Wipe();
};

// One line of standard input, its line end cut. The prompt, when given, goes to standard error;
// on a terminal the line is not echoed. False when the input ended before a line (a cancel).
bool ReadPinLine(PinText& pin, const char* prompt);

}  // namespace setkit
