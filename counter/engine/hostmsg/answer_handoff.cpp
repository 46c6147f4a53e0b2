#include "hostmsg/answer_handoff.h"

#include <filesystem>
#include <system_error>

#include "hostmsg/capture_check.h"
#include "hostmsg/reply_interpret.h"
#include "record/answer_table.h"
#include "record/display.h"
#include "record/field_values.h"
#include "record/file_names.h"
#include "record/record_line.h"
#include "record/status.h"
#include "runtime/file_copy.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"
#include "win32/file_names.h"
#include "win32/request_files.h"

namespace zov {
namespace {

constexpr char kPartSeparator[] = "\",\"";

// The parts after the answer in the quoted answer line.
Str AnswerLineTail(const EngineGlobals& g, const Str& savedStatus) {
    const Str processor = g.ProcessorLetter;
    if (StrLeft(g.WorkString, 2) == "C6" && (processor == "9" || processor == "A"))
        return kPartSeparator + ("~" + g.ExtensionValue1 + g.ExtensionValue2 + g.BatchNumberText +
                                 g.ExtensionValue4 + "~" + savedStatus);
    const std::int32_t slot = g.CardTypeSlot;
    const bool trackData = g.Track1Present != 0 || g.Track2Present != 0;
    // The slot prefix of the card-track data has no source in this build yet: it stays empty.
    const Str prefix;
    const Str first = StrStore3x2A(slot, 2, 0);
    if (!first.empty())
        return kPartSeparator + prefix + kPartSeparator + first + kPartSeparator +
               StrStore3x2A(slot, 2, 1);
    if (trackData) return kPartSeparator + prefix;
    return Str();
}

// The name as the file runtime resolves it (relative names lie in the data directory).
Str ResolvedName(const Str& name) {
    Str resolved = name;
    ExpandMessageText(resolved, 0, kDirData);
    return resolved;
}

}  // namespace

Str BeginAnswerFile(const Str& answerName) {
    const Str answer = ResolvedName(answerName);
    const Str work = answer + "~";
    const std::filesystem::path from = win32::map_file_name(answer),
                                to = win32::map_file_name(work);
    std::error_code ec;
    std::filesystem::remove(to, ec);
    if (std::filesystem::exists(from, ec)) {
        std::filesystem::copy_file(from, to, ec);
        if (ec) return Str();
    }
    return work;
}

void EndAnswerFile(const Str& workName, const Str& answerName) {
    if (workName.empty()) return;
    std::error_code ec;
    const std::string work = win32::map_file_name(workName);
    if (!std::filesystem::exists(work, ec)) return;
    // The program that put the request reads the answer, perhaps as another user of the group.
    if (!win32::share_request_file(work) || !FileReplace(workName, ResolvedName(answerName))) {
        std::filesystem::remove(win32::map_file_name(workName), ec);
        ShowStatus("ANSWER NOT WRITTEN:" + answerName);
    }
}

Str AnswerVerdictLetter(std::int32_t approved) {
    if (approved == 0) return "N";
    std::int32_t special = 0;
    ReplyNotCaptured(special);
    if (special == -1) return "P";
    return G().SecondApprovalFlag != 0 ? "Q" : "Y";
}

void DeliverAnswer(std::int32_t& code, std::int32_t& flag) {
    EngineGlobals& g = G();
    if (StrLen(g.AnswerText) < 2 && code < 1) {
        Str extra;
        InterpretHostResponse(g.AnswerText, code, extra);
    }
    if (code == 2) code = 0;
    const Str letter = AnswerVerdictLetter(code);
    const char first = g.AnswerText.empty() ? '\0' : g.AnswerText[0];
    if (!((first == 'Y' || first == 'N') && StrLeft(g.WorkString, 1) == "P"))
        g.AnswerText = letter + StrRTrim(g.AnswerText);

    const bool typeAhead = g.SwitchGPos != 0 && g.SwitchGPos != 2 && g.SwitchGPos != 4 &&
                           flag == 0 && g.KeyboardField0Mode != -1 && g.KeyboardField0Mode < 2;
    const std::int32_t mode = (flag != 0 && g.ExchangeKind == -1) ? 2 : g.ExchangeKind;
    if (g.AnswerFileName.empty()) return;

    std::int32_t number = 0;
    Str work;
    if (!typeAhead) {
        work = BeginAnswerFile(g.AnswerFileName);
        Str name = work;
        std::int32_t openMode = kOpenAppend, status = 0;
        if (!work.empty()) FileOpen(name, openMode, number, status);
        if (work.empty() || status != 0) number = 0;
        if (mode == 0) {
            if (number != 0) {
                std::int32_t extension = -1, scramble = 0;
                WriteRecord(number, extension, scramble);
                FileClose(number);
                EndAnswerFile(work, g.AnswerFileName);
            }
            return;
        }
    }

    const Str savedStatus = g.ExtensionValue3;
    const std::int32_t savedLength = g.ExtensionValue3Length;
    g.ExtensionValue3 = g.AnswerText;
    g.ExtensionValue3Length = StrLen(g.AnswerText);
    const Str processor = g.CardTypeSlot >= 0 && g.CardTypeSlot < 12
                              ? Str(1, static_cast<char>(g.SettleProcessorLetters[g.CardTypeSlot]))
                              : Str();
    ShowStatus("keystuff " + g.AnswerText + "|" + processor + "|" + g.WorkString +
               StrFromInt(code) + StrFromInt(typeAhead ? -1 : 0) + StrFromInt(g.MenuRunFlag));

    if (mode == 9) {
        // The hardware hand-off of the unattended mode has no counterpart here.
    } else if (typeAhead) {
        QueueTypeAhead(g.AnswerText);
    } else if (mode >= 3) {
        FileClose(number);
        if (!work.empty()) AnswerTableAppend(g.AnswerText, work);
    } else if (number != 0) {
        if (mode == 1 || mode == 2) {
            std::int32_t extension = mode == 2 ? -1 : 0, scramble = 0;
            WriteRecord(number, extension, scramble);
        }
        if (mode == 1 || mode < 0) {
            if (StrLen(g.ExtensionValue3) < 7)
                g.ExtensionValue3 += Str(7 - g.ExtensionValue3.size(), ' ');
            g.ExtensionValue3 += AnswerLineTail(g, savedStatus);
            std::int32_t quote = -1;
            FilePrintLine(number, g.ExtensionValue3, quote);
        }
    }
    g.ExtensionValue3 = savedStatus;
    g.ExtensionValue3Length = savedLength;
    FileClose(number);
    EndAnswerFile(work, g.AnswerFileName);
}

void CopyScratchFileTo(const Str& name) { CopyTextFile(kScratchFileName, name); }

}  // namespace zov
