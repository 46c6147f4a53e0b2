#include "port/trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "port/notify.h"
#include "runtime/fatal.h"
#include "runtime/keyboard.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"
#include "win32/file_names.h"

namespace zov {

// The trace's line state, kept between calls. The line is held until it ends so that secrets can
// be taken out of it whole, whichever pieces it was written in.
struct TraceModuleState {
    Str line;  // pieces written since the line was last flushed
    bool lineHasOutput = false;
    std::int32_t column = 0;  // standard-output column, 0 to 79
    std::int32_t previousControl = -1;
    std::int32_t repeatCount = 1;
    std::int32_t fileNumber = 0;  // 15 while the trace file is open
    bool openedOnce = false;
    Str fileName;  // the current trace, fixed at the first opening
    bool busy = false;
    std::int32_t callMode = 0, callHold = 0;  // of the TraceWrite in progress
};

namespace {

constexpr std::int32_t kTraceFileNumber = 15;
constexpr std::size_t kLabelWidth = 36;

constexpr char kControlNames[] =
    "NULSOHSTXETXEOTENQACKBELBS HT LF VT FF CR SO SI DLEDC1DC2DC3DC4NAKSYNETBCANEM SUBESCFS GS RS "
    "US ";

// Every write of the file number, the busy flag or the mode and hold of the last call ends here,
// so that EngineGlobals::TraceAtRest stays true to them.
void NoteRest(const TraceModuleState& s) {
    G().TraceAtRest = s.fileNumber == 0 && !s.busy && s.callMode == 2 && s.callHold == 0;
}

TraceModuleState& State() {
    auto& g = G();
    if (!g.TraceModule) {
        g.TraceModule = std::make_shared<TraceModuleState>();
        NoteRest(*g.TraceModule);
    }
    return *g.TraceModule;
}

bool ToStdout(std::int32_t level) { return level != 0 && level != 2; }
bool ToFile(std::int32_t level) { return level > 1; }

std::FILE*& TraceStream() {
    return G().FileNumberTable[static_cast<std::size_t>(kTraceFileNumber)];
}

[[noreturn]] void FailOpen() {
    char text[96];
    std::snprintf(text, sizeof text, "I/O error occured. Program File=ZQCOMSND Line=%d\n", 605);
    G().PendingIoErrorText = text;
    State().busy = false;
    NoteRest(State());
    RtFatalError(9);
    throw EngineFatalEnd{9};  // RtFatalError ends the request; never returns for this module
}

// Opened for appending, owner-only as every file the engine writes.
void OpenTraceFile(TraceModuleState& s) {
    if (!s.openedOnce) {
        Str name = TraceCurrentFileName();
        name.pop_back();  // TraceFileRotate appends the "G" again
        const std::int32_t rotate = (s.callMode == 2 && s.callHold == 0) ? -1 : 0;
        TraceFileRotate(name, rotate);
        s.fileName = name;
        s.openedOnce = true;
    }
    const std::string path = win32::map_file_name(s.fileName);
    const int fd = FileOpenOwnerOnly(path, O_WRONLY | O_CREAT | O_APPEND);
    if (fd < 0) FailOpen();
    std::FILE* stream = ::fdopen(fd, "a");
    if (stream == nullptr) {
        ::close(fd);
        FailOpen();
    }
    TraceStream() = stream;
    s.fileNumber = kTraceFileNumber;
    NoteRest(s);
}

// Writes what the line holds so far, with its secrets taken out.
void FlushLine(TraceModuleState& s, bool endLine) {
    const std::int32_t level = G().TraceLevel;
    const Str text = TraceMaskSecrets(s.line);
    s.line.clear();
    std::FILE* file = s.fileNumber != 0 ? TraceStream() : nullptr;
    if (ToFile(level) && file != nullptr) {
        std::fwrite(text.data(), 1, text.size(), file);
        if (endLine) std::fwrite("\r\n", 1, 2, file);
    }
    if (ToStdout(level)) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        if (endLine && s.column != 0) {
            std::fwrite("\r\n", 1, 2, stdout);
            s.column = 0;
        }
    }
}

void CloseTraceFile(TraceModuleState& s) {
    if (s.fileNumber == 0) return;
    if (!s.line.empty()) FlushLine(s, false);
    if (std::FILE* stream = TraceStream()) std::fclose(stream);
    TraceStream() = nullptr;
    s.fileNumber = 0;
    NoteRest(s);
}

void Emit(TraceModuleState& s, const Str& piece) {
    const std::int32_t level = G().TraceLevel;
    if (ToStdout(level)) {
        s.column = static_cast<std::int32_t>((s.column + piece.size()) % 80);
        s.lineHasOutput = true;
    }
    if (ToFile(level)) {
        if (s.fileNumber == 0) OpenTraceFile(s);
        s.lineHasOutput = true;
    }
    if (ToStdout(level) || ToFile(level)) s.line += piece;
}

void LineEnd(TraceModuleState& s, std::int32_t endFlag) {
    if (s.repeatCount > 1) Emit(s, "[" + StrFromIntPlain(s.repeatCount) + "]");
    s.repeatCount = 1;
    s.previousControl = -1;
    if (endFlag == -1 && G().TraceLevel != 0 && s.lineHasOutput) {
        FlushLine(s, true);
        s.lineHasOutput = false;
    }
}

void WriteText(TraceModuleState& s, const Str& text) {
    for (unsigned char c : text) {
        if (c >= 32 && c <= 127) {
            LineEnd(s, 0);
            Emit(s, Str(1, static_cast<char>(c)));
            continue;
        }
        if (static_cast<std::int32_t>(c) == s.previousControl) {
            ++s.repeatCount;
            continue;
        }
        LineEnd(s, 0);
        s.previousControl = c;
        Str name;
        if (c < 32) {
            name.assign(kControlNames + 3 * c, 3);
            if (name.back() == ' ') name.pop_back();
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            name = {kHex[c >> 4], kHex[c & 15]};
        }
        Emit(s, "{" + name + "}");
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t DigitRun(const Str& s, std::size_t i) {
    std::size_t n = 0;
    while (i + n < s.size() && IsDigit(s[i + n])) ++n;
    return n;
}

// The length of track data starting at i, or 0: track 1 ("%B" or "B", the account number, "^",
// the name, "^", the rest up to "?") and track 2 (";" optional, the account number, "=", digits,
// "?" optional).
std::size_t TrackAt(const Str& s, std::size_t i) {
    std::size_t p = i;
    if (s[p] == '%') ++p;
    if (p < s.size() && s[p] == 'B') {
        const std::size_t digits = DigitRun(s, p + 1);
        if (digits >= 12 && digits <= 19 && p + 1 + digits < s.size() && s[p + 1 + digits] == '^') {
            std::size_t end = s.find('?', p);
            if (end == Str::npos) end = s.find('{', p);
            return (end == Str::npos ? s.size() : end + (s[end] == '?' ? 1 : 0)) - i;
        }
        return 0;
    }
    p = i;
    if (s[p] == ';') ++p;
    const std::size_t digits = DigitRun(s, p);
    if (digits < 12 || digits > 19 || p + digits >= s.size() || s[p + digits] != '=') return 0;
    if (p == i && i > 0 && IsDigit(s[i - 1])) return 0;
    p += digits + 1;
    p += DigitRun(s, p);
    if (p < s.size() && s[p] == '?') ++p;
    return p - i;
}

// The line with every occurrence of the engine's hidden texts (TraceHiddenTexts) starred out.
Str WithoutHiddenTexts(const Str& line) {
    Str out = line;
    for (const Str& hidden : G().TraceHiddenTexts) {
        if (hidden.empty()) continue;
        for (std::size_t at = out.find(hidden); at != Str::npos; at = out.find(hidden, at))
            out.replace(at, hidden.size(), hidden.size(), '*');
    }
    return out;
}

}  // namespace

Str TraceMaskSecrets(const Str& text) {
    const Str line = WithoutHiddenTexts(text);
    Str out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == '%' || c == 'B' || c == ';' || IsDigit(c)) {
            if (const std::size_t n = TrackAt(line, i)) {
                i += n;
                continue;
            }
        }
        if (IsDigit(c)) {
            const std::size_t n = DigitRun(line, i);
            if (n >= 13) {
                out.append(line, i, 6);
                out.append(n - 10, '*');
                out.append(line, i + n - 4, 4);
            } else {
                out.append(line, i, n);
            }
            i += n;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

Str TraceCurrentFileName() {
    auto& g = G();
    Str base = StrRTrim(g.TraceBaseName);
    if (base.empty()) base = g.ProgramDirectory + "ZQCOM";
    auto& s = State();
    if (s.openedOnce) return s.fileName;
    return base + "DBG";
}

void TraceWrite(Str& label, Str& text, std::int32_t& mode, std::int32_t& row, std::int32_t& column,
                std::int32_t& show, std::int32_t& hold) {
    (void)row;
    auto& s = State();
    if (s.busy) {  // a status line of the file routines while the trace opens its own file
        text.clear();
        return;
    }
    s.busy = true;
    s.callMode = mode;
    s.callHold = hold;
    NoteRest(s);
    const std::int32_t level = G().TraceLevel;
    if (mode <= 2 && !((mode == 0 || mode == 2) && level == 0)) {
        if (mode == 1) NotifyStatus(label);
        if (level != 0 || (hold == 0 && show != 0)) {
            if (!label.empty()) {
                LineEnd(s, -1);
                Emit(s, RtTimeText() + " ");
                Emit(s, label);
            }
            WriteText(s, text);
            if (!label.empty()) LineEnd(s, -1);
        }
    }
    column = s.column;
    text.clear();
    if (mode >= 2 && !(mode == 2 && label.empty())) {
        if ((mode == 2 || mode == 3) && level != 0) LineEnd(s, -1);
        CloseTraceFile(s);
    }
    s.busy = false;
    NoteRest(s);
}

bool TraceStatusLineSilent() {
    // Worked out from the state itself (StatusLineSilent reads the flag the writes keep).
    auto& g = G();
    if (g.TraceLevel != 0) return false;
    const auto& s = g.TraceModule ? *g.TraceModule : State();
    return s.fileNumber == 0 && !s.busy && s.callMode == 2 && s.callHold == 0;
}

void TraceLineEnd(std::int32_t endFlag) { LineEnd(State(), endFlag); }

Str SessionLabelText(std::int32_t labelNumber) {
    if (labelNumber <= 0 || labelNumber > 20) return "";
    Str label = G().SessionLabels[static_cast<std::size_t>(labelNumber)];
    label.resize(kLabelWidth, ' ');
    return label;
}

void SessionShow(std::int32_t labelNumber, const Str& text, std::int32_t mode) {
    Str label = SessionLabelText(labelNumber);
    Str piece = text;
    std::int32_t row = 0, column = 0, hold = 0;
    std::int32_t show = G().HostSessionBlock.ShowFlag;
    TraceWrite(label, piece, mode, row, column, show, hold);
}

void SessionShowText(const Str& text) { SessionShow(0, text, 0); }

void SessionShowPause(std::int32_t pause) { SessionShow(15, StrFromInt(pause), 0); }

void SessionTraceEvent(const Str& label, const Str& text, std::int32_t mode) {
    Str l = label, t = text;
    std::int32_t row = 0, column = 0, hold = 0;
    std::int32_t show = G().HostSessionBlock.ShowFlag;
    TraceWrite(l, t, mode, row, column, show, hold);
}

}  // namespace zov
