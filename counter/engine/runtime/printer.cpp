#include "runtime/printer.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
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

// Reserved first for held lines: a listing of a thousand records fits in one reservation. On
// ext4 each reservation tends to land in its own extent, and every extent adds to the cost of
// writing into the file and of removing it later, far more than the blocks themselves.
constexpr off_t kRoomStep = off_t{256} << 10;
// Each further reservation doubles, up to this.
constexpr off_t kRoomStepMost = off_t{1} << 20;

std::int32_t& HoldDepth() {
    static std::int32_t depth = 0;
    return depth;
}

// The room reserved past the end of the printer file for lines that wait in its buffer.
struct HeldRoom {
    std::FILE* stream = nullptr;  // the printer file it was taken for
    bool possible = false;        // a regular file without a size limit
    off_t end = 0;                // the file's length with what waits in the buffer
    off_t reserved = 0;           // room up to here
    off_t step = kRoomStep;       // the next reservation's length
    bool waiting = false;         // lines wait in the buffer
};

HeldRoom& Room() {
    static HeldRoom room;
    return room;
}

// A printer opened, closed or written without a hold starts afresh: its end is read again
// before the next held line.
void ForgetRoom() { Room() = HeldRoom{}; }

HeldRoom& RoomOf(std::FILE* stream) {
    HeldRoom& room = Room();
    if (room.stream == stream) return room;
    room = HeldRoom{};
    room.stream = stream;
    struct stat st {};
    struct rlimit limit {};
    if (::fstat(::fileno(stream), &st) == 0 && S_ISREG(st.st_mode) &&
        ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur == RLIM_INFINITY) {
        room.possible = true;
        room.end = room.reserved = st.st_size;
    }
    return room;
}

// Whether a held line of size bytes may wait in the buffer: there is room for it, or more room
// could be reserved (what waits goes out first, inside the room it had).
bool RoomFor(std::FILE* stream, off_t size) {
    HeldRoom& room = RoomOf(stream);
    if (!room.possible) return false;
    if (room.end + size <= room.reserved) return true;
    if (room.waiting) {
        room.waiting = false;
        if (std::fflush(stream) != 0) {
            std::clearerr(stream);
            ForgetRoom();
            return false;
        }
    }
    const off_t length = std::max(room.step, size);
    if (::fallocate(::fileno(stream), FALLOC_FL_KEEP_SIZE, room.end, length) == 0) {
        room.reserved = room.end + length;
        room.step = std::min(room.step * 2, kRoomStepMost);
        return true;
    }
    if (errno == EOPNOTSUPP || errno == ENOSYS || errno == ENODEV) room.possible = false;
    return false;
}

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
    ForgetRoom();  // what waits is inside its room: the close writes it
    if (g.PrinterFileNumber != 0) FileClose(g.PrinterFileNumber);
}

void OpenPrinter(std::int32_t& mode, const Str& name, std::int32_t& status) {
    EngineGlobals& g = G();
    ForgetRoom();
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
// flushed, so that a printer that refuses the text is noticed at this write, unless it is held
// in room reserved for it, where no write can be refused for want of space.
void WriteOnce(const Str& text, bool lineEnd) {
    EngineGlobals& g = G();
    bool ok = false;
    if (g.PrinterSpoolJob) {
        ok = g.PrinterSpoolJob->sink->write(lineEnd ? text + "\r\n" : text);
    } else if (std::FILE* stream = FileStream(g.PrinterFileNumber)) {
        const auto size = static_cast<off_t>(text.size() + (lineEnd ? 2 : 0));
        const bool held = HoldDepth() > 0 && RoomFor(stream, size);
        bool before = true;  // lines that waited went out, or none did
        if (!held && Room().stream == stream && Room().waiting) {  // out alone, in its room
            before = std::fflush(stream) == 0;
            std::clearerr(stream);
        }
        // The text and its line end meet in the stream's buffer: one write at the flush.
        ok = before && std::fwrite(text.data(), 1, text.size(), stream) == text.size();
        if (lineEnd && ok) ok = std::fwrite("\r\n", 1, 2, stream) == 2;
        if (!held) ok = std::fflush(stream) == 0 && ok;
        std::clearerr(stream);
        if (held && ok) {
            Room().end += size;
            Room().waiting = true;
        } else {
            ForgetRoom();
        }
    }
    if (!ok) g.RtErrorFlag = kDeviceIoError;
}

}  // namespace

bool PrinterHeldLinesOut() {
    HeldRoom& room = Room();
    if (!room.waiting) return true;
    room.waiting = false;
    std::FILE* stream = FileStream(G().PrinterFileNumber);
    if (stream != room.stream) return true;
    // Inside the room reserved for them no write is refused for want of space, but the device
    // may still fail: that is the listing's to hear.
    const bool ok = std::fflush(stream) == 0;
    if (!ok) ForgetRoom();
    std::clearerr(stream);
    return ok;
}

PrinterLineHold::PrinterLineHold() { ++HoldDepth(); }

PrinterLineHold::~PrinterLineHold() { --HoldDepth(); }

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
