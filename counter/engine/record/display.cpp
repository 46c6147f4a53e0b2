#include "record/display.h"

#include "record/amounts_dates.h"
#include "runtime/numbered_files.h"
#include "runtime/printer.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr std::int32_t kClockColour = 248;
constexpr std::size_t kPromptWidth = 61;

Str BorderChar() {
    const auto& g = G();
    if (g.CustomFrame != 0) return Str(1, static_cast<char>(g.FrameFillChar));
    if (g.ScreenStyle == -1) return Str(1, '\xB3');
    return "|";
}

}  // namespace

std::int32_t FrameInnerWidth() {
    const auto left = G().ScreenLeftColumn;
    if (left == 1) return 78;
    if (left == 3) return 74;
    return 64;
}

Str FrameLineText() {
    const Str border = BorderChar();
    return border + Str(static_cast<std::size_t>(FrameInnerWidth()),
                        static_cast<char>(G().FrameFillChar)) +
           border;
}

void DrawFramedLine(std::int32_t colour, Str& text, std::int32_t row, std::int32_t columnOffset) {
    const auto& g = G();
    if (g.EntryScreenFlag != 0) {
        const std::int32_t screenRow = row + g.ScreenTopRow;
        if (static_cast<std::int32_t>(text.size()) < FrameInnerWidth() + 2)
            ScrPrintAt(FrameLineText(), screenRow, g.ScreenLeftColumn, g.FrameColour);
        if (!text.empty())
            ScrPrintAt(text, screenRow, g.ScreenLeftColumn + columnOffset,
                       colour == -1 ? g.TextColour : colour);
    }
    if (colour == -1) text.clear();
}

void DrawClock(std::int32_t column) {
    auto& g = G();
    if (column != 0) {
        g.ClockColumn = column;
        return;
    }
    if (g.ScreenStyle >= 0 || g.ClockColumn == 0 || g.NoWriteMode != 0 || g.EntryScreenFlag == 0)
        return;
    const std::int32_t row = g.ScreenTopRow + 1;
    ScrPrintAt(DateTextLocal(), row, g.ScreenLeftColumn + 1, kClockColour);
    ScrPrintAt(RtTimeText(), row, g.ClockColumn, kClockColour);
}

Str PromptLineText() {
    const Str& prompt = G().CardholderName;
    if (prompt.empty()) return "";
    Str line = prompt + " ";
    line.resize(kPromptWidth, ' ');
    return line;
}

void PrintFileToPrinter(const Str& name) {
    Str path = G().ProgramDirectory + name;
    std::int32_t mode = kOpenReadBinary, number = FileFreeNumber(), status = 0;
    if (number <= 0) return;
    FileOpen(path, mode, number, status);
    if (status != 0) return;
    std::int32_t printMode = -1;
    while (FileEof(number) == 0) {
        Str one;
        FileInputChars(one, 1, number);
        if (one.empty()) break;
        std::int32_t printStatus = 0;
        PrinterOutput(printMode, one, printStatus);
    }
    FileClose(number);
}

void QueueTypeAhead(const Str& text) { (void)text; }

void KeyboardInputStub(Str& target, const Str& defaultText, std::int32_t row, std::int32_t column,
                       std::int32_t length) {
    (void)target, (void)defaultText, (void)row, (void)column, (void)length;
}

void ListHeading(std::int32_t& count) {
    Str frame;
    DrawFramedLine(G().FrameColour, frame, 1, 1);
    (void)count;
}

}  // namespace zov
