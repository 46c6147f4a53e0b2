#include "runtime/keyboard.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "runtime/fatal.h"
#include "runtime/numbered_files.h"
#include "runtime/runtime_hooks.h"
#include "runtime/str_runtime.h"
#include "runtime/timer.h"
#include "win32/clock.h"

namespace zov {
namespace {

constexpr char kEsc = 27;
constexpr char kControlX = 24;
constexpr std::int32_t kOneSecond = 18;

// A script that is not open reads as one that has ended, so that a key read always returns.
bool ScriptAtEnd(std::int32_t file) { return FileStream(file) == nullptr || FileEof(file) != 0; }

void FailScriptRead() {
    char text[64];
    std::snprintf(text, sizeof text, "I/O error occured. Program File=ZQCOMOPN Line=%d\n", 353);
    G().PendingIoErrorText = text;
    RtFatalError(9);
}

// One key of the keystroke script. The end of the script is an endless stream of Esc keys,
// also when it comes in the middle of a key (after a comment line or the extended-key byte).
Str PlayScriptKey() {
    EngineGlobals& g = G();
    const std::int32_t file = g.KeyScriptFile;
    Str key;
    do {
        if (ScriptAtEnd(file)) return Str(1, kEsc);
        Str byte;
        FileInputChars(byte, 1, file);
        key += byte;
        const int c = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
        if (g.KeyScriptLineState == 0 && c == '#') {
            Str rest;
            if (FileReadLine(rest, 4096, FileStream(file)) == 0) FailScriptRead();
            key.clear();
            continue;
        }
        if (c == 10) {
            key.clear();
            g.KeyScriptLineState = 0;
        } else if (c == 13) {
            g.KeyScriptLineState = 0;
        } else {
            g.KeyScriptLineState = 1;
            if (c == 128) key.assign(1, '\0');
        }
        if (c == '|') key.assign(1, kEsc);
    } while (key.empty() || (key.size() == 1 && key[0] == '\0'));
    return key;
}

void RecordKey(const Str& key) {
    std::FILE* stream = FileStream(G().KeyScriptFile);
    if (stream == nullptr || key.empty()) return;
    const Str text = key == Str(1, kEsc) ? Str("|") : key;
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// The key after the look for the caller's cancel (PendingKey holds what it found).
void KeyAfterPoll(Str& key, std::int32_t keyboardOnly) {
    EngineGlobals& g = G();
    key.clear();
    if (keyboardOnly == 0 && g.KeyScriptPlay != 0) {
        key = PlayScriptKey();
        return;
    }
    if (g.PendingKey > 0) {
        key.assign(1, static_cast<char>(g.PendingKey));
    } else if (g.PendingKey < 0) {
        key.assign(1, '\0');
        key += static_cast<char>(-g.PendingKey);
    } else {
        return;
    }
    if (g.KeyScriptFile != 0 && g.KeyScriptPlay == 0) RecordKey(key);
}

}  // namespace

void RtWaitTicks(const std::int32_t& ticks) {
    const std::int32_t count = ticks;
    hooks::RtWaitTicksPumping(count);
}

std::int32_t RtTicksSince(Str& startMark) {
    const std::int64_t now = RtTimerTicks();
    if (startMark.empty()) startMark = StrLTrim(StrFromDouble(static_cast<double>(now)));
    const std::int64_t since = now - StrValInt(startMark);
    return static_cast<std::int32_t>(std::min<std::int64_t>(
        since < 0 ? -since : since, std::numeric_limits<std::int32_t>::max()));
}

Str KbdInkey(Str& key, std::int32_t keyboardOnly) {
    G().PendingKey = hooks::RtCancelPoll();
    KeyAfterPoll(key, keyboardOnly);
    return key;
}

bool KbdEscapeKey(std::int32_t keyboardOnly) {
    EngineGlobals& g = G();
    g.PendingKey = hooks::RtCancelPoll();
    // No cancel and no script: no key, and nothing else happens.
    if (g.PendingKey == 0 && !(keyboardOnly == 0 && g.KeyScriptPlay != 0)) return false;
    Str key;
    KeyAfterPoll(key, keyboardOnly);
    return key.size() == 1 && key[0] == kEsc;
}

void KbdWaitKey(const std::int32_t& tickLimit, Str& key, std::int32_t mode) {
    EngineGlobals& g = G();
    if (mode == 2 && g.AddendumResponseFlag != 0) return;
    Str startMark;
    RtTicksSince(startMark);
    const std::int32_t limit = tickLimit;
    for (;;) {
        key.clear();
        if (mode != 0 && g.EntryScreenFlag != 0) KbdInkey(key, -1);
        if (key.empty()) RtWaitTicks(kOneSecond);
        // The entry-screen clock draws through the screen statements, which show nothing here.
        if (key == Str(1, kControlX) && g.TrainingMode != 0) break;
        if (RtTicksSince(startMark) > limit) break;
        if (key == Str(1, kEsc)) break;
    }
}

void RtDateText(Str& result) {
    const auto now = win32::clock::local_now();
    // "%02d-%02d-%04d" for a clock's values, written by hand: every host message stamps it.
    result = "00-00-0000";
    result[0] = static_cast<char>('0' + now.month / 10 % 10);
    result[1] = static_cast<char>('0' + now.month % 10);
    result[3] = static_cast<char>('0' + now.day / 10 % 10);
    result[4] = static_cast<char>('0' + now.day % 10);
    int year = now.year;
    for (std::size_t k = 10; k-- > 6;) {
        result[k] = static_cast<char>('0' + year % 10);
        year /= 10;
    }
}

void RtCommandText(Str& result) { result = G().InitArguments; }

void TraceFileRotate(Str& name, std::int32_t rotate) {
    const Str oldName = name;
    name += "G";
    if (rotate == 0) return;
    const Str saved = oldName + "O";
    FileKill(saved.c_str());
    FileRename(name.c_str(), saved.c_str());
}

namespace {

// A refused file open waits for the clerk's key before its retry question.
[[maybe_unused]] const bool g_openWaitInPlace = (FileOpenCalls().waitKey = KbdWaitKey, true);

}  // namespace

}  // namespace zov
