#include "entry/help_lines.h"

#include <algorithm>
#include <vector>

#include "entry/entry_screen.h"
#include "hostmsg/transaction_snapshots.h"
#include "record/file_date_fields.h"
#include "record/record_line.h"
#include "record/screen_frame.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr char kCr = 13;
constexpr char kEsc = 27;
constexpr std::int32_t kTypedColour = 248;

void EndReading() {
    Str none, line;
    std::int32_t status = 0;
    FileReadNextLine(none, status, line);
}

// The help text of a help-file line: what lies between the first comma directly followed by a
// double quote and the line's last character; the whole line when there is no such pair.
Str HelpTextOf(const Str& line) {
    const std::size_t pair = line.find(",\"");
    if (pair == Str::npos) return line;
    const std::size_t start = pair + 2;
    if (line.size() < start + 1) return {};
    return line.substr(start, line.size() - 1 - start);
}

void ShowHelpLines(Str& topic) {
    EngineGlobals& g = G();
    const std::int32_t firstRow = g.ScreenRow;
    if (StrLen(topic) > 3) topic = StrRTrim(StrUpper(topic));
    const std::int32_t k = StrLen(topic);
    const bool threeLetters = k == 3;

    Str help;
    if (k > 0) {
        Str name = g.HelpFileName;
        for (;;) {
            Str line;
            std::int32_t status = 0;
            if (name.empty()) {
                status = -1;
            } else {
                FileReadNextLine(name, status, line);
            }
            // A last line without a line end comes together with the end status.
            if (status == 0 || !line.empty()) {
                const Str compared = threeLetters ? line : StrUpper(line);
                if (StrMid(compared, 2, k) == topic) {
                    help = HelpTextOf(line);
                    break;
                }
            }
            if (status != 0) {
                // The end of the file counts as a line holding a blank and the topic.
                help = " " + topic;
                break;
            }
        }
    }

    const std::int32_t bottom = g.SystemKind < 0 ? 24 : 23;
    const std::int32_t lastRow = std::min(firstRow + 2, bottom - g.ScreenTopRow);
    const std::int32_t keptRow = g.MessageRow;
    for (std::int32_t row = firstRow; row <= lastRow; ++row) {
        Str part;
        if (!help.empty()) {
            const std::size_t bar = help.find('|');
            part = help.substr(0, bar);
            help = bar == Str::npos ? Str() : help.substr(bar + 1);
        }
        if (threeLetters && StrLen(part) == 4) part.clear();
        g.MessageRow = row;
        ShowEntryMessage(part, 0, 0);
    }
    g.MessageRow = keptRow;
    EndReading();
    g.ScreenRow = firstRow;
}

// The prompt on the current row and, after it, the text typed so far.
void ShowPrompt(const Str& prompt, const Str& typed) {
    EngineGlobals& g = G();
    const std::int32_t keptColour = g.ScreenColor1, keptRow = g.MessageRow;
    g.ScreenColor1 = g.ScreenColor3;
    g.MessageRow = g.ScreenRow;
    ShowEntryMessage(prompt, 0, 0);
    g.MessageRow = keptRow;
    ScrPrintAt(typed, g.ScreenRow + g.ScreenTopRow, g.ScreenLeftColumn + StrLen(prompt) + 8,
               kTypedColour);
    g.ScreenColor1 = keptColour;
}

// The next key of the picker, upper-cased; empty when no key can come.
Str PickerKey() {
    Str key;
    KbdInkey(key, 0);
    return StrUpper(key);
}

// One page of the table from the current row to row 19; false at the end of the file.
bool ShowPickerPage(Str& tableName, bool extendable, Str& entries) {
    EngineGlobals& g = G();
    std::int32_t row = 0;
    ScreenHeader(row, Str(1, kHelpListViewer));
    g.ScreenRow = row;
    if (extendable) g.ScreenRow -= 1;
    ShowEntryMessage(MsgText(kMsgPickerHeading), 0, 0);
    g.ScreenRow += 1;
    if (extendable) {
        ShowEntryMessage(MsgText(kMsgPickerAdd), 0, 0);
        g.ScreenRow += 1;
    }
    entries.clear();
    bool more = true;
    Str record;
    for (; g.ScreenRow <= 19; ++g.ScreenRow) {
        if (more) {
            Str line;
            std::int32_t status = 0;
            FileReadNextLine(tableName, status, line);
            // A last line without a line end comes together with the end status.
            const bool got = status == 0 || !line.empty();
            if (status != 0) more = false;
            if (got) {
                g.WorkString = line;
                std::int32_t file = 0, mode = 0;
                ReadRecord(file, mode);
                Str shown = " " + Str(1, static_cast<char>(g.ScreenRow + 60)) + Str(55, ' ');
                const Str code = g.WorkString;
                const std::int32_t k = StrLen(code) < 15 ? 14 : StrLen(code);
                auto put = [&shown](std::int32_t column, const Str& text) {
                    for (std::size_t i = 0; i < text.size(); ++i) {
                        const std::size_t at = static_cast<std::size_t>(column - 1) + i;
                        if (at >= shown.size()) break;
                        shown[at] = text[i];
                    }
                };
                put(5, code);
                put(k + 1, g.FieldValueArray[0]);
                put(k + 21, g.FieldValueArray[1]);
                DrawEntryLine(shown, g.ScreenRow, 0);
                record = code;
                Str skipped;
                for (int i = 1; i <= 20; ++i) {
                    if (g.FieldValueArray[i].empty()) {
                        skipped += kCr;
                    } else {
                        record += skipped + Str(1, kCr) + g.FieldValueArray[i];
                        skipped.clear();
                    }
                }
                g.WorkString = record;
                entries += record + Str(1, kHelpListViewer);
                continue;
            }
        }
        DrawEntryLine(Str(), g.ScreenRow, 0);
        entries += record + Str(1, kHelpListViewer);
    }
    std::int32_t frameRow = g.ScreenRow, frameMode = -1, titleRow = 0, titleColumn = 0, none = 0;
    EntryScreenFrame(frameRow, frameMode, titleRow, titleColumn, none);
    g.ScreenRow += 1;
    return more;
}

Str EntryOfLetter(const Str& entries, std::int32_t n) {
    std::size_t start = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::size_t end = entries.find(kHelpListViewer, start);
        if (end == Str::npos) return {};
        if (i == n) return entries.substr(start, end - start);
        start = end + 1;
    }
    return {};
}

void TablePicker(Str& text) {
    EngineGlobals& g = G();
    const std::int32_t firstRow = g.ScreenRow;
    ScrSaveRestore(4);
    Str key = "HP";
    std::int32_t saveMode = kSaveSnapshot;
    TransactionSaveQueue(key, saveMode);
    Str tableName = text.substr(1);
    text.clear();
    std::int32_t kind = 0;
    FindTableFile(tableName, kind);
    auto finish = [&]() {
        ScrSaveRestore(5);
        EndReading();
        g.ScreenRow = firstRow;
        Str restoreKey = "HP";
        std::int32_t restoreMode = kRestoreAndFree;
        TransactionSaveQueue(restoreKey, restoreMode);
    };
    if (kind == -1) {
        finish();
        return;
    }
    const bool extendable = kind == 0;

    Str entries, typed;
    bool more = ShowPickerPage(tableName, extendable, entries);
    std::int32_t adding = 0;
    for (;;) {
        ShowPrompt(
            adding == 0 ? MsgText(kMsgPickerPrompt) : MsgText(kMsgPickerAdd) + StrFromInt(adding),
            typed);
        const Str k = PickerKey();
        // No key can come: the picker ends as on Esc.
        if (k.empty() || k[0] == kEsc) {
            text.clear();
            break;
        }
        if (adding != 0 && !more) {
            typed.clear();
            EndReading();
            more = true;
        }
        const char c = k[0];
        if (c == kCr) {
            if (adding == 0) {
                more = ShowPickerPage(tableName, extendable, entries);
                if (!more) EndReading();
                continue;
            }
            if (adding == 1) {
                for (auto& value : g.FieldValueArray) value.clear();
                g.WorkString = typed;
                typed.clear();
                g.ScreenRow += 1;
                adding = 2;
                continue;
            }
            Str fields;
            for (char t : typed) fields += t == '|' ? Str("\",\"") : Str(1, t);
            g.FieldValueArray[0] = fields;
            g.FieldValueArray[1].clear();
            g.FieldValueArray[2].clear();
            std::int32_t extension = 0;
            FileAppendRecord(tableName, extension);
            text = g.WorkString + Str(1, kCr);
            break;
        }
        if (adding == 0) {
            if (c == '0' && extendable) {
                adding = 1;
            } else if (c >= 'A' && c <= 'U') {
                const Str entry = EntryOfLetter(entries, c - 'A' + 1);
                if (!entry.empty()) {
                    text = entry + Str(1, kCr);
                    break;
                }
            }
            continue;
        }
        if (c == 8) {
            if (!typed.empty()) typed.pop_back();
        } else if ((c >= ' ' && c <= 'Z') || (c == '|' && adding == 2)) {
            typed += c;
        }
    }
    finish();
}

// The rows of one list line: a line longer than 56 characters breaks before its last blank
// among columns 30 to 55 (after 28 characters when there is none); the rest continues on the
// next row after three blanks.
std::vector<Str> ListRowsOf(Str line) {
    std::vector<Str> out;
    while (line.size() > 56) {
        std::size_t cut = 28;
        for (std::size_t p = 55; p >= 30; --p) {
            if (line[p - 1] == ' ') {
                cut = p - 1;
                break;
            }
        }
        out.push_back(line.substr(0, cut) + Str(56 - cut, ' '));
        line = "   " + line.substr(cut);
    }
    out.push_back(line + Str(56 - line.size(), ' '));
    return out;
}

struct ListState {
    Str fileName;
    Str search;                // the next page starts at the next line holding it
    std::vector<Str> pending;  // rows of a line that did not fit on the page
    bool atEnd = false;
};

// The next line of the list, or, with a search text, the next line that holds it (compared in
// upper case); false at the end of the file.
bool NextListLine(ListState& list, const Str& search, Str& line) {
    while (!list.atEnd) {
        std::int32_t status = 0;
        FileReadNextLine(list.fileName, status, line);
        // A last line without a line end comes together with the end status.
        if (status != 0) list.atEnd = true;
        if (status != 0 && line.empty()) return false;
        if (search.empty() || StrFind(StrUpper(line), search) > 0) return true;
    }
    return false;
}

void ShowListPage(ListState& list) {
    EngineGlobals& g = G();
    std::int32_t row = 0;
    ScreenHeader(row, Str(1, kHelpListViewer));
    // One row up from the header's, as for an extendable table, and no heading.
    g.ScreenRow = row - 1;
    for (; g.ScreenRow <= 19; ++g.ScreenRow) {
        if (list.pending.empty() && !list.atEnd) {
            Str line;
            if (NextListLine(list, list.search, line)) list.pending = ListRowsOf(line);
            list.search.clear();
        }
        if (list.pending.empty()) {
            DrawEntryLine(Str(), g.ScreenRow, 0);
            continue;
        }
        DrawEntryLine(list.pending.front(), g.ScreenRow, 0);
        list.pending.erase(list.pending.begin());
    }
    std::int32_t frameRow = g.ScreenRow, frameMode = -1, titleRow = 0, titleColumn = 0, none = 0;
    EntryScreenFrame(frameRow, frameMode, titleRow, titleColumn, none);
    g.ScreenRow += 1;
}

// The list viewer: pages through the list file, each page from the next line that holds the
// search text. Nothing is appended to the list file on leaving.
void ListViewer(Str& text) {
    EngineGlobals& g = G();
    const std::int32_t firstRow = g.ScreenRow;
    ScrSaveRestore(4);
    ListState list;
    list.fileName = g.SetBasePath + MsgText(kMsgListFile);
    list.search = StrRTrim(StrUpper(text.substr(1)));
    ShowListPage(list);
    Str typed;
    for (;;) {
        ShowPrompt(MsgText(kMsgListPrompt), typed);
        const Str k = PickerKey();
        // No key can come: the viewer ends as on Esc.
        if (k.empty() || k[0] == kEsc) {
            text.clear();
            break;
        }
        if (list.atEnd && list.pending.empty()) {
            typed.clear();
            EndReading();
            list.atEnd = false;
        }
        const char c = k[0];
        if (c == kCr) {
            text = typed;
            list.search = StrRTrim(StrUpper(typed));
            // The rest of a broken line is still the next line when nothing is searched.
            if (!list.search.empty()) list.pending.clear();
            ShowListPage(list);
        } else if (c == 8) {
            if (!typed.empty()) typed.pop_back();
        } else if (c >= ' ' && c <= 'Z') {
            typed += c;
        }
    }
    ScrSaveRestore(5);
    EndReading();
    g.ScreenRow = firstRow;
}

}  // namespace

void HelpScreen(Str& text) {
    EngineGlobals& g = G();
    const char first = text.empty() ? 0 : text[0];
    if (first == kHelpSetFile) {
        g.HelpFileName = text.substr(1) + "HLP";
        return;
    }
    if (first == kHelpPicker) {
        TablePicker(text);
        return;
    }
    if (first == kHelpListViewer) {
        if (g.OptionsField6Mode == 4) return;
        ListViewer(text);
        return;
    }
    ShowHelpLines(text);
}

void HelpScreen(const Str& text) {
    Str copy = text;
    HelpScreen(copy);
}

}  // namespace zov
