#include "record/answer_files.h"

#include <cctype>
#include <cstdio>

#include "record/amounts_dates.h"
#include "record/file_names.h"
#include "record/record_line.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"
#include "win32/durable_file.h"
#include "win32/file_names.h"

namespace zov {
namespace {

constexpr std::int32_t kMsgAnswerExtension = 502;
constexpr std::int32_t kMsgTableExtension = 512;
constexpr std::int32_t kMsgCounterExtension = 519;
constexpr std::int32_t kMsgCounterTemplate = 355;

struct CounterField {
    std::int32_t start;
    std::int32_t width;
};

// Where each settlement processor keeps its counter in the line.
CounterField CounterFieldOf(char code) {
    const auto& g = G();
    switch (code) {
        case 'E':
            return {1, 6};
        case 'M':
            return {1, 4};
        case 'V':
            return {5, 3};
        case '3':
        case 'm':
            return {6, 3};
        case 'v':
            return {39, 3};
        case 'x':
            return {2, 2};
        case '7':
            if (g.FormKindG != 0 && g.IndustryFoodOrBar != 0) return {20, 3};
            return {2, 3};
        default:
            return {2, 3};
    }
}

Str PadRight(Str text, std::int32_t end, char fill) {
    if (StrLen(text) < end) text.append(static_cast<std::size_t>(end - StrLen(text)), fill);
    return text;
}

// Reads the counter file's one quoted field; false when it is missing or empty.
bool ReadCounterLine(const Str& name, Str& line) {
    // Mostly the counter is there, and one open reads it.
    if (const std::int32_t quick = FileReadPresentField(name, line); quick >= 0) return quick == 1;
    Str openName = name;
    std::int32_t number = 0, mode = kOpenRead, status = 0;
    FileOpen(openName, mode, number, status);
    if (status != 0) return false;
    bool read = false;
    if (FileEof(number) == 0) {
        std::int32_t fieldMode = 0;
        FileReadItem(number, line, fieldMode);
        read = true;
    }
    FileClose(number);
    return read;
}

// The file's bytes; false when it cannot be read.
bool FileBytes(const std::string& path, std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    char buffer[512];
    bytes.clear();
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    const bool read = std::ferror(f) == 0;
    std::fclose(f);
    return read;
}

// Replaces the counter file whole and durably (the folder flushed after the rename too), so that
// no crash nor power cut can bring an older counter back and send a number twice. When a step
// fails the old counter stays, or is put back when it was the folder's flush that failed.
bool StoreCounterLine(const Str& name, const Str& line) {
    Str resolved = name;
    ExpandMessageText(resolved, 0, kDirData);
    const std::string path = win32::map_file_name(resolved);
    std::string old;
    const bool hadOld = FileBytes(path, old);
    if (win32::replace_file_durably(path, "\"" + line + "\"\r\n")) return true;
    std::string now;
    if (hadOld && FileBytes(path, now) && now != old) win32::replace_file_durably(path, old);
    return false;
}

}  // namespace

Str ResponseFileName(const Str& requestPath) {
    const auto& g = G();
    const Str stem = StrLeft(requestPath, StrLen(requestPath) - 3);
    Str extension = MsgText(kMsgAnswerExtension);
    if (g.ExchangeKind < 3) {
        std::size_t cut = requestPath.find_last_of('/');
        if (!g.PathSeparator.empty()) {
            const std::size_t own = requestPath.find_last_of(g.PathSeparator[0]);
            if (own != Str::npos && (cut == Str::npos || own > cut)) cut = own;
        }
        const Str name = cut == Str::npos ? requestPath : requestPath.substr(cut + 1);
        if (StrFindText(name, "vandr") > 0 || StrFindText(name, "req") > 0)
            extension = StrLower(extension);
        return stem + extension;
    }
    Str result = stem + MsgText(kMsgTableExtension);
    const std::int32_t at = StrFind(requestPath, StrLeft(g.SetBaseName, 2) + "REQ");
    if (at > 0) StrMidAssign(result, at + 2, 3, StrLeft(extension, 3));
    return result;
}

Str CounterFileName(std::int32_t slot) {
    const auto& g = G();
    Str letter = StrMid(g.DataFileLetters, slot + 1, 1);
    if (letter.empty() || letter == " ") letter.assign(1, 'C');
    Str name = g.DataFileBase;
    name.append(letter).append(".").append(MsgText(kMsgCounterExtension));
    return name;
}

Str SequenceCounter(Str& line, std::int32_t& slot, std::int32_t& operation) {
    auto& g = G();
    const Str newValue = operation == kCounterSet ? line : Str();
    if (slot == -1) {
        operation = kCounterPeek;
        slot = 0;
        while (slot < StrLen(g.DataFileLetters) &&
               g.DataFileLetters[static_cast<std::size_t>(slot)] == ' ')
            ++slot;
    }
    const bool knownSlot = slot >= 0 && slot < 12;
    const Str name = CounterFileName(slot);
    const char code =
        knownSlot ? static_cast<char>(g.SettleProcessorLetters[static_cast<std::size_t>(slot)]) : 0;
    const CounterField field = CounterFieldOf(code);
    const std::int32_t end = field.start + field.width - 1;
    bool write = operation > 0;

    Str* unsavedFile = knownSlot ? &g.UnsavedCounterFiles[static_cast<std::size_t>(slot)] : nullptr;
    Str* unsavedLine = knownSlot ? &g.UnsavedCounterLines[static_cast<std::size_t>(slot)] : nullptr;
    if (operation != kCounterStoreLine) {
        if (unsavedFile && !unsavedFile->empty() && *unsavedFile == name) {
            // The file still holds an older counter than the one last handed out.
            line = *unsavedLine;
            write = true;
        } else if (!ReadCounterLine(name, line)) {
            line = MsgText(kMsgCounterTemplate);
            if (code == '0' || (code == '7' && g.FormKindG == 0 && g.IndustryFoodOrBar != 0))
                line.append(8, ' ');
            line = PadRight(line, end, ' ');
            StrMidAssign(line, field.start, field.width,
                         StrZeroPad(code == 'm' || code == 'M' ? "100" : "0", field.width));
            write = true;
        }
    }
    if (StrLen(line) < end) {
        line = PadRight(line, end, '0');
        StrMidAssign(line, end, 1, "1");
    }

    Str v = operation == kCounterSet ? StrRight(newValue, field.width)
                                     : StrMid(line, field.start, field.width);
    if (operation != kCounterStoreLine) {
        const bool special = Str("hG7Lnf").find(code) != Str::npos && code != 0;
        if (special && g.FormKindG == 0 && operation != kCounterAdvance) {
            if (operation == kCounterCurrent) v = StrSumInt(v, "-1");
        } else if (operation == kCounterSet) {
            v = StrSumInt(v, "-1");
        } else if (operation != kCounterCurrent) {
            v = StrSumInt(v, "1");
        }
    }
    Str c = StrZeroPad(StrRight(v, field.width), field.width);
    if (code == 'v' && StrValInt(c) == 0 && operation != kCounterSet)
        c = StrZeroPad("1", field.width);
    if (operation == kCounterAdvance || operation == kCounterSet) {
        line = PadRight(line, end, ' ');
        StrMidAssign(line, field.start, field.width, c);
    }

    if (write) {
        const bool stored = StoreCounterLine(name, line);
        if (unsavedFile) {
            *unsavedFile = stored ? Str() : name;
            *unsavedLine = stored ? Str() : line;
        }
        if (!stored) g.RtErrorFlag = -1;
    }
    return c;
}

std::int32_t ScrollKey(std::int32_t keyCode) {
    auto& g = G();
    switch (keyCode) {
        case 115:
            --g.ScrollColumnOffset;
            return 1;
        case 116:
            ++g.ScrollColumnOffset;
            return 1;
        case 117:
            ++g.ScrollRowOffset;
            return 1;
        case 119:
            --g.ScrollRowOffset;
            return 1;
        default:
            return 0;
    }
}

}  // namespace zov
