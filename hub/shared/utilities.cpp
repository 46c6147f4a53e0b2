#include "shared/utilities.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "shared/program_strings.h"
#include "win32/message_box.h"

namespace orlen {

namespace {

PrintSurface* surface = nullptr;
UtilityUi* utilityUi = nullptr;
Cursor savedCursor = Cursor::kArrow;

constexpr unsigned kStrAppTitle = 57344;

}  // namespace

void SetPrintSurface(PrintSurface* newSurface) { surface = newSurface; }
PrintSurface* GetPrintSurface() { return surface; }

void SetUtilityUi(UtilityUi* ui) { utilityUi = ui; }

UtilityUi& GetUtilityUi() {
    static UtilityUi defaults;
    return utilityUi != nullptr ? *utilityUi : defaults;
}

std::string TextBoxText(const std::uint8_t* text, int length) {
    std::string out;
    for (int i = 0; i < length && out.size() < kTextBoxBuffer; ++i) {
        const unsigned char c = text[i];
        if (c == '\n') continue;
        if (c == '\r') {
            if (out.size() + 2 > kTextBoxBuffer) break;
            out += "\r\n";
            continue;
        }
        const bool shown = c < 0x80 && (std::isalnum(c) || std::ispunct(c) || c == ' ');
        out += shown ? static_cast<char>(c) : ' ';
    }
    return out;
}

void DrawTextBox(const std::uint8_t* text, int length, const TextRect& rect, int alignment) {
    if (length <= 0) return;
    if (length > kTextBoxLimit) {
        win32::message_box(win32::WindowHandle{}, "Software print error - stack overflow",
                           ProgramString(kStrAppTitle), win32::kMbOk);
        return;
    }
    if (surface == nullptr) return;
    surface->DrawText(TextBoxText(text, length), rect, alignment >= 0 && alignment <= 2 ? alignment : 0);
}

int PStrWidth(const std::uint8_t* text) {
    if (surface == nullptr || text == nullptr) return 0;
    return surface->TextWidth(std::string(reinterpret_cast<const char*>(text + 1), text[0]));
}

void ShowBusyCursor(const void* /*spare*/) {
    UtilityUi& ui = GetUtilityUi();
    savedCursor = ui.CurrentCursor();
    ui.SetCursor(Cursor::kAppStarting);
}

void RestoreCursor() { GetUtilityUi().SetCursor(savedCursor); }

bool AskSaveFileName(const std::uint8_t* name, std::string& path) {
    std::string proposed(reinterpret_cast<const char*>(name + 1), name[0]);
    const std::size_t dot = proposed.rfind('.');
    const std::size_t slash = proposed.find_last_of("/\\");
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        proposed.erase(dot);
    proposed += ".txt";
    SaveFileRequest request;
    request.proposed = proposed;
    request.defaultExtension = ".txt";
    request.filter = "All Files (*.*)|*.*|Text Files (*.txt)|*.txt|";
    request.hideReadOnly = true;
    request.overwritePrompt = true;
    // A file that must exist already would refuse every new name: only the folder must.
    request.pathMustExist = true;
    return GetUtilityUi().AskSaveFile(request, path);
}

int PumpMessages(int engineMode) {
    if (engineMode == 1) return 1;
    UtilityUi& ui = GetUtilityUi();
    while (ui.HasMessage()) {
        if (!ui.RunOneMessage()) {
            ui.PostQuit();
            return 1;
        }
        for (int count = 0; ui.Idle(count); ++count) {
        }
    }
    return 0;
}

void AddressText(const HubAddress& address, std::uint8_t* out) {
    std::string text = address.Name();
    if (text.empty()) text = DottedAddress(address.address);
    out[0] = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), 255));
    std::memcpy(out + 1, text.data(), out[0]);
}

void FormatAmountText(double amount, char* out, std::size_t capacity) {
    if (capacity == 0) return;
    std::snprintf(out, capacity, "%.2f", amount);
}

void DebugTrace(const char* /*format*/, ...) {}

unsigned long CurrentThreadId() { return static_cast<unsigned long>(::syscall(SYS_gettid)); }

}  // namespace orlen
