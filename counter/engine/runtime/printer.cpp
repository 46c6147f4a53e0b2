#include "runtime/printer.h"

#include <cstdio>
#include <memory>

#include "printer/printer.h"
#include "runtime/numbered_files.h"
#include "runtime/runtime_hooks.h"

namespace zov {

struct PrinterSpool {
    std::unique_ptr<printer::Sink> sink;
};

namespace {

constexpr std::int32_t kDeviceNotReadyMessage = 9;
constexpr std::int32_t kDeviceIoError = 57;

// The printer-port readiness test of the character-screen program: always ready.
std::int32_t PrinterPortReady() { return 1; }

bool PrinterOpen() {
    const EngineGlobals& g = G();
    return g.PrinterSpoolJob != nullptr || g.PrinterFileNumber != 0;
}

void ClosePrinter() {
    EngineGlobals& g = G();
    if (g.PrinterSpoolJob) {
        if (!g.PrinterSpoolJob->sink->close())
            hooks::ShowStatus("Print job not accepted by the spooler");
        g.PrinterSpoolJob.reset();
    }
    if (g.PrinterFileNumber != 0) FileClose(g.PrinterFileNumber);
}

void OpenPrinter(std::int32_t& mode, const Str& name, std::int32_t& status) {
    EngineGlobals& g = G();
    if (auto queue = printer::spooler_queue(name)) {
        ClosePrinter();
        auto sink = printer::open_spooler(*queue);
        if (sink) g.PrinterSpoolJob = std::make_shared<PrinterSpool>(PrinterSpool{std::move(sink)});
    } else {
        if (g.PrinterSpoolJob) ClosePrinter();
        Str fileName = name;
        std::int32_t openMode = kOpenAppend, openStatus = 0;
        FileOpen(fileName, openMode, g.PrinterFileNumber, openStatus);
        if (openStatus != 0) FileClose(g.PrinterFileNumber);
    }
    if (PrinterOpen()) {
        status = -1;
    } else {
        status = 0;
        mode = 0;
    }
}

// One attempt to write; a failure is left in RtErrorFlag as a device I/O error. Each write is
// flushed, so that a printer that refuses the text is noticed at this write.
void WriteOnce(const Str& text, bool lineEnd) {
    EngineGlobals& g = G();
    bool ok = false;
    if (g.PrinterSpoolJob) {
        ok = g.PrinterSpoolJob->sink->write(lineEnd ? text + "\r\n" : text);
    } else if (std::FILE* stream = FileStream(g.PrinterFileNumber)) {
        // The text and its line end meet in the stream's buffer: one write at the flush.
        ok = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
        if (lineEnd && ok) ok = std::fwrite("\r\n", 1, 2, stream) == 2;
        ok = std::fflush(stream) == 0 && ok;
        std::clearerr(stream);
    }
    if (!ok) g.RtErrorFlag = kDeviceIoError;
}

}  // namespace

void PrinterOutput(std::int32_t& mode, const Str& text, std::int32_t& status) {
    EngineGlobals& g = G();
    if (mode == 1) {
        OpenPrinter(mode, text, status);
        return;
    }
    if (mode == 0) {
        ClosePrinter();
        return;
    }
    if (!PrinterOpen() || PrinterPortReady() == 0) {
        status = -1;
        return;
    }
    const bool lineEnd = status != 0;
    for (;;) {
        WriteOnce(text, lineEnd);
        if (ErrTakeFlag() == 0) {
            g.PrinterFailureCount = 0;
            status = 0;
            return;
        }
        ++g.PrinterFailureCount;
        if (g.PrinterFailureCount <= 2) continue;
        hooks::AskYesNo(kDeviceNotReadyMessage, 0, g.PrinterRetryAnswer);
        if (g.PrinterRetryAnswer == 0) {
            status = -1;
            return;
        }
    }
}

}  // namespace zov
