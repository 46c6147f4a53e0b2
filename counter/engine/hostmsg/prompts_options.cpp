#include "hostmsg/prompts_options.h"

#include <cstddef>
#include <filesystem>
#include <system_error>

#include "config/entry_form.h"
#include "devices/pin_pad_link.h"
#include "record/amounts_dates.h"
#include "record/file_date_fields.h"
#include "record/file_names.h"
#include "record/questions.h"
#include "record/status.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"
#include "win32/file_names.h"

namespace zov {
namespace {

constexpr std::int32_t kSelectionLineLength = 45, kSelectionFieldWidth = 16;
constexpr std::int32_t kSelectionFields = 15;    // request fields 0 to 14
constexpr std::int32_t kSelectionRowOffset = 7;  // below the last entry field
constexpr std::int32_t kSelectionColumnOffset = 2;
constexpr std::int32_t kKeptFields = 12;     // request fields 0 to 11
constexpr std::int32_t kWaitSlice = 1092;    // one minute of ticks

// The status line and, on an entry screen in even output modes, the same text framed.
void ShowSelectionLine(const Str& text) {
    auto& g = G();
    ShowStatus(text);
    if (g.TraceLevel % 2 == 0 && g.EntryScreenFlag != 0) {
        if (g.SelectionLineRow == 0) g.SelectionLineRow = g.DrawingFlag + kSelectionRowOffset;
        ScrPrintAt(text, g.SelectionLineRow + g.ScreenTopRow,
                   g.ScreenLeftColumn + kSelectionColumnOffset, g.TextColour);
    }
}

// The existence check of the runtime, which also resolves the name as every opener does.
bool Exists(Str& resolved) {
    std::int32_t status = 0;
    FileCheckExists(resolved, status);
    return status == 0;
}

bool SameFile(const Str& a, const Str& b) {
    std::error_code error;
    return std::filesystem::equivalent(win32::map_file_name(a), win32::map_file_name(b), error);
}

}  // namespace

Str RequestTypeLine(std::int32_t index) {
    const auto& g = G();
    std::int32_t nameMode = 0;
    Str text = MsgText(kMsgSelectionLine) + StrFromInt(index) + ": " +
               MenuItemText(nameMode, g.FormMenu, g.FormItem) + StrFromInt(g.FormKind);
    for (std::int32_t i = 0; i < kSelectionFields; ++i) {
        if (StrLen(text) >= kSelectionLineLength && g.TraceLevel == 0) break;
        const Str& field = g.FieldValueArray[static_cast<std::size_t>(i)];
        if (!field.empty()) text += ": " + StrLeft(field, kSelectionFieldWidth);
    }
    return text;
}

void SelectRequestType(std::int32_t index) {
    if (index < 0) {
        ShowSelectionLine(Str());
        return;
    }
    std::int32_t mode = kFormByCode;
    EntryFormRun(mode);
    ShowSelectionLine(RequestTypeLine(index));
}

void RenameFileReplace(const Str& oldName, const Str& newName, std::int32_t& status) {
    status = 0;
    bool failed = false;
    if (oldName != newName) {
        // Both names resolved as the existence check resolves them, so that the check, the
        // delete and the rename all mean the same two files.
        Str from = oldName, to = newName;
        ExpandMessageText(to, 0, kDirData);
        // An empty name would resolve to the data directory itself.
        status = !oldName.empty() && Exists(from) ? 0 : -1;
        // Two spellings of one file: replacing it by itself would change nothing. The target is
        // replaced in one step, never deleted first: a crash between the two would lose it.
        if (status == 0 && !SameFile(from, to)) {
            status = FileReplace(from, to) ? 0 : -1;
            failed = status != 0;
        }
    }
    // Nothing to rename is the usual case (no work file was written): only a rename that was
    // tried and failed is traced.
    if (failed && G().TraceLevel != 0)
        ShowStatus(MsgText(kMsgRenameTrace) + oldName + " -> " + newName + StrFromInt(status));
}

void WaitUntilTime(std::int32_t targetMinute, Str& key) {
    key.clear();
    if (G().EntryScreenFlag == 0) return;
    const Str target =
        StrZeroPadInt(targetMinute / 60, 2) + ":" + StrZeroPadInt(targetMinute % 60, 2);
    for (;;) {
        Str now;
        const Str hhmmss = TimeToKey(now);
        const std::int32_t minute =
            60 * StrValInt(StrLeft(hhmmss, 2)) + StrValInt(StrMid(hhmmss, 3, 2));
        std::int32_t left = targetMinute - minute;
        if (left >= -2 && left <= 2) break;
        if (left < -2) left += kMinutesPerDay;
        ShowMessage(MsgText(kMsgPromptPrefix) + " " + target + StrFromInt(left), 0, 0);
        KbdWaitKey(kWaitSlice, key, -1);
        if (!key.empty()) break;
    }
    ShowMessage(Str(), 0, 0);
}

void SaveRestoreTxnFields(std::int32_t mode, Str& lineText, std::int32_t slot, EntryFormMemo* form,
                          bool holdTables) {
    auto& g = G();
    if (mode == 0) {
        for (std::int32_t i = 0; i < kKeptFields; ++i)
            g.SavedTxnFields[static_cast<std::size_t>(i)] =
                g.FieldValueArray[static_cast<std::size_t>(i)];
        g.SavedTxnCodeList = g.FieldCodeList;
        lineText = g.WorkString;
        return;
    }
    StrAssign(g.WorkString, lineText);  // mostly a record code of the same length
    // HostTxnCode stays as it was without being kept: the form build reads the menus, the
    // messages and the keyed store and writes only the form's own values.
    if (form) {
        EntryFormRunByCode(*form, false, holdTables);
    } else {
        std::int32_t formMode = kFormByCode;
        EntryFormRun(formMode);
    }
    // A restore often follows one with nothing changed in between: equal texts stay as they are.
    // Most kept fields of a pass are empty: those are emptied rather than copied, all at once
    // when none was kept.
    std::size_t keptLengths = 0;
    for (const Str& kept : g.SavedTxnFields) keptLengths |= kept.size();
    if (keptLengths == 0) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(kKeptFields); ++i)
            g.FieldValueArray[i].clear();
    } else {
        for (std::size_t i = 0; i < static_cast<std::size_t>(kKeptFields); ++i) {
            Str& field = g.FieldValueArray[i];
            const Str& kept = g.SavedTxnFields[i];
            if (kept.empty())
                field.clear();
            else if (field != kept)
                field = kept;
        }
    }
    if (g.FieldCodeList != g.SavedTxnCodeList) g.FieldCodeList = g.SavedTxnCodeList;
    g.CardTypeSlot = slot;
}

}  // namespace zov
