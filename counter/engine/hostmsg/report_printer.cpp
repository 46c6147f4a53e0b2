#include "hostmsg/report_printer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/keyboard.h"
#include "runtime/printer.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr std::int32_t kPrinterOpen = 1, kPrinterWrite = -1;
constexpr std::int32_t kMinimumWidth = 20;  // a configured width must be above this
constexpr std::int32_t kPauseTicks = 5;

// The line on the screen, and the line packed into ExtensionValue5: out of the printer's path,
// which a listing takes for every line.
[[gnu::noinline]] void ScreenReportLine(const Str& text, std::int32_t& lineCounter) {
    auto& g = G();
    Str line = StrLeft(text, kReportWidth);
    line.resize(static_cast<std::size_t>(kReportWidth), ' ');
    ScrPrintAt(line, lineCounter, 1, g.TextColour);
    ++lineCounter;
}

[[gnu::noinline]] void PackedReportLine(const Str& text, std::int32_t& lineCounter) {
    const Str line = StrLeft(text, kPackedLineLimit);
    Str& packed = G().ExtensionValue5;
    packed += static_cast<char>(StrLen(line));
    packed += static_cast<char>(lineCounter & 0xFF);
    packed += '\x03';
    packed += '\0';
    packed += line;
    lineCounter += 2;
}

}  // namespace

void OpenReportPrinter(std::int32_t& width, std::int32_t& status) {
    const auto& g = G();
    Str name = g.PrinterSetting;
    width = kReportWidth;
    const std::int32_t blank = StrFindText(name, " ");
    if (g.ScreenStyle != 0 && blank > 0) {
        const std::int32_t configured = StrValInt(StrMidFrom(name, blank + 1));
        if (configured > kMinimumWidth) width = configured;
        name = StrLeft(name, blank - 1);
    }
    // The printer channel answers -1 for an open printer; callers here want -1 for a failure.
    std::int32_t mode = kPrinterOpen, opened = 0;
    PrinterOutput(mode, name, opened);
    status = opened == -1 ? 0 : -1;
}

void PrintReportLine(Str& text, std::int32_t packingFlag, std::int32_t& lineCounter,
                     std::int32_t indent, std::int32_t width, std::int32_t& state) {
    auto& g = G();
    if (state == kCentreNextLine) {
        // The blanks are made for the page, not for whatever width a setting asks.
        const std::int32_t page = std::max(std::min(width, kWidestReportPage), 0);
        if (page > StrLen(text)) {
            text.insert(0, static_cast<std::size_t>((page - StrLen(text)) / 2), ' ');
            state = 0;
        } else {
            text.resize(static_cast<std::size_t>(page));
        }
    }
    if (packingFlag == 0 && g.ReportToPrinter == 0) {
        ScreenReportLine(text, lineCounter);
    } else if (packingFlag == 0) {
        if (indent > 0 && !text.empty()) text.insert(0, static_cast<std::size_t>(indent), ' ');
        state = kLineOnPrinter;
        std::int32_t mode = kPrinterWrite;
        // In 64 bits: the configured width may be as large as a setting can say.
        const auto shown = static_cast<std::int32_t>(
            std::min<std::int64_t>(std::int64_t{width} + indent, INT32_MAX));
        // The line is emptied below anyway: cut and trimmed where it stands, without copies.
        if (shown < 1)
            text.clear();
        else if (shown < StrLen(text))
            text.resize(static_cast<std::size_t>(shown));
        std::size_t kept = text.size();
        // A listing line ends in a run of blanks: eight at a time, then StrRTrim's blanks one
        // by one.
        constexpr std::uint64_t kEightBlanks = 0x2020202020202020ULL;
        for (std::uint64_t eight = 0; kept >= 8; kept -= 8) {
            std::memcpy(&eight, text.data() + kept - 8, sizeof eight);
            if (eight != kEightBlanks) break;
        }
        while (kept > 0 &&
               (text[kept - 1] == ' ' || text[kept - 1] == '\t' || text[kept - 1] == '\n'))
            --kept;
        text.resize(kept);
        // The line end goes with the text, in one write to the stream.
        text.append("\r\n");
        std::int32_t status = 0;  // no line end of the channel's own
        PrinterOutput(mode, text, status);
        state = status;
        if (g.PrinterKind == kPausingPrinterKind) RtWaitTicks(kPauseTicks);
        ++lineCounter;
    } else if (!text.empty()) {
        PackedReportLine(text, lineCounter);
    }
    text.clear();
}

void SendWideTextCodes(std::int32_t enableFlag, std::int32_t& status) {
    if (G().PrinterKind == 0 || enableFlag == 0) return;
    status = 0;
    std::int32_t mode = kPrinterWrite;
    PrinterOutput(mode, "\x12\x0e", status);
}

}  // namespace zov
