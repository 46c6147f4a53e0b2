#pragma once
// Small services that the engine's hooks and the windows of both programs call: the text box on
// the print device, widths, the busy cursor, the save dialog for exported text, the message pump
// while the engine works, address and amount texts. What needs a window goes through UtilityUi,
// which the program with windows sets; without one the defaults do nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "hub_address.h"

namespace orlen {

// A rectangle in the engine's form: top, left, bottom, right.
struct TextRect {
    std::int16_t top = 0, left = 0, bottom = 0, right = 0;
};

// The print device context that receipt and report printing sets before it draws.
class PrintSurface {
  public:
    virtual ~PrintSurface() = default;
    // Lines end in CR LF; alignment 0 left, 1 centred, 2 right.
    virtual void DrawText(const std::string& text, const TextRect& rect, int alignment) = 0;
    virtual int TextWidth(const std::string& text) = 0;
};
// Not owned; null while nothing prints.
void SetPrintSurface(PrintSurface* surface);
PrintSurface* GetPrintSurface();

enum class Cursor { kArrow, kAppStarting };

struct SaveFileRequest {
    std::string proposed;  // the file name offered
    std::string defaultExtension;
    std::string filter;  // "Name|pattern|..." pairs
    bool hideReadOnly = false;
    bool overwritePrompt = false;
    bool pathMustExist = false;
};

class UtilityUi {
  public:
    virtual ~UtilityUi() = default;
    virtual Cursor CurrentCursor() { return Cursor::kArrow; }
    virtual void SetCursor(Cursor) {}
    // The chosen path; false when the user cancelled.
    virtual bool AskSaveFile(const SaveFileRequest&, std::string& /*path*/) { return false; }
    // The toolkit's loop: is a message waiting; run one (false: the program is ending); one
    // round of idle work (true: more to do); the quit message.
    virtual bool HasMessage() { return false; }
    virtual bool RunOneMessage() { return true; }
    virtual bool Idle(int /*count*/) { return false; }
    virtual void PostQuit() {}
};
// Not owned; the do-nothing one when none is set.
void SetUtilityUi(UtilityUi* ui);
UtilityUi& GetUtilityUi();

inline constexpr int kTextBoxLimit = 2016;
inline constexpr std::size_t kTextBoxBuffer = 2048;

// The text as DrawTextBox draws it: line feeds dropped, a carriage return made CR LF, anything
// but letters, digits, punctuation and blanks made a blank, cut at the 2048-byte buffer.
std::string TextBoxText(const std::uint8_t* text, int length);
// Draws on the print surface; a length above 2016 shows "Software print error - stack
// overflow" and draws nothing, as does a length of 0.
void DrawTextBox(const std::uint8_t* text, int length, const TextRect& rect, int alignment);
// A length-prefixed text's width on the print surface (0 without one).
int PStrWidth(const std::uint8_t* text);

void ShowBusyCursor(const void* spare = nullptr);
void RestoreCursor();

// The save dialog for a text file, proposing the length-prefixed name with the extension ".txt";
// the chosen path, or false.
bool AskSaveFileName(const std::uint8_t* name, std::string& path);

// Lets waiting messages run while the engine works; in the hub's engine mode (1) it does
// nothing and answers 1. 0 when no message is left, nonzero when the program is ending.
int PumpMessages(int engineMode);

// The name, or the dotted address when the name is empty, length-prefixed (256 bytes).
void AddressText(const HubAddress& address, std::uint8_t* out);
// "%.2f", zero-terminated, cut to the capacity.
void FormatAmountText(double amount, char* out, std::size_t capacity);

// Diagnostic output: nothing in either program.
void DebugTrace(const char* format, ...);
unsigned long CurrentThreadId();

}  // namespace orlen
