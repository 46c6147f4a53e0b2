#include "hostmsg/answer_publish.h"

#include "hostmsg/answer_handoff.h"
#include "hostmsg/prompts_options.h"
#include "record/amounts_dates.h"
#include "record/answer_files.h"
#include "record/answer_table.h"
#include "record/file_date_fields.h"
#include "record/file_names.h"
#include "record/questions.h"
#include "record/record_line.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

// The answer appended to the answer file (ExchangeKind below 3), beside it first so that the
// requesting program never reads half an answer.
void AppendAnswer(Str& text, std::int32_t approved) {
    EngineGlobals& g = G();
    const Str work = BeginAnswerFile(g.AnswerFileName);
    if (work.empty()) return;
    Str name = work;
    std::int32_t mode = kOpenAppend, number = 0, status = 0;
    FileOpen(name, mode, number, status);
    if (status != 0) return;
    const std::int32_t kind = g.ExchangeKind;
    if (kind == 2) {
        g.ExtensionValue3 = text;
        g.ExtensionValue3Length = StrLen(text);
    }
    if (kind != -1) {
        std::int32_t extension = kind == 1 ? 0 : -1, scramble = 0;
        WriteRecord(number, extension, scramble);
    }
    if (kind == 1 || kind == -1) {
        if (StrLen(text) < 6) text += Str(static_cast<std::size_t>(6 - StrLen(text)), ' ');
        std::int32_t quote = -1;
        FilePrintLine(number, (approved != 0 ? "Y" : "N") + text, quote);
    }
    FileClose(number);
    EndAnswerFile(work, g.AnswerFileName);
}

Str Resolved(const Str& name) {
    Str path = name;
    ExpandMessageText(path, 0, kDirData);
    return path;
}

}  // namespace

void PublishAnswer(Str& text, std::int32_t& approved) {
    EngineGlobals& g = G();
    g.AnswerText = AnswerVerdictLetter(approved) + text;
    const bool fileRequest = (g.SwitchGPos != 0 || g.MenuRunFlag != 0) && g.KeyboardField0Mode >= 2;
    if ((!fileRequest && g.ExchangeKind != 9) || g.AnswerFileName.empty()) return;
    const Str keptReply = g.ExtensionValue3;
    const std::int32_t keptLength = g.ExtensionValue3Length;
    if (g.ExchangeKind == 9) {
        // The unattended hand-off writes nothing here.
    } else if (g.ExchangeKind >= 3) {
        const Str work = BeginAnswerFile(g.AnswerFileName);
        if (!work.empty()) AnswerTableAppend(g.AnswerText, work);
        EndAnswerFile(work, g.AnswerFileName);
    } else {
        AppendAnswer(text, approved);
    }
    g.ExtensionValue3 = keptReply;
    g.ExtensionValue3Length = keptLength;
}

void RetireRequestFile(std::int32_t& flag) {
    if (flag == 0) return;
    EngineGlobals& g = G();
    const std::int32_t mode = g.KeyboardField0Mode;
    if (!g.RequestPath.empty()) {
        const Str request = Resolved(g.RequestPath);
        // The request holds the card: its copy is the engine's alone, whoever wrote it.
        if (!FileReplaceOwnerOnly(request, Resolved("-492"))) DeleteFileRetry(request);
    }
    const bool keepAnswer = ((mode == 0 || mode == 1) && g.MenuRunFlag != 0) || mode == 3;
    if (!keepAnswer && !g.AnswerFileName.empty())
        FileReplace(Resolved(g.AnswerFileName), Resolved(ResponseFileName(g.AnswerFileName)));
    g.RequestPath.clear();
    g.AnswerFileName.clear();
    if (g.QueuedRecordCount == 0) flag = 0;
}

void PrepareRecordRequest(std::int32_t& value, std::int32_t& done) {
    EngineGlobals& g = G();
    const std::int32_t kept = value;
    if (done == 0) {
        SelectRequestType(value);
        done = -1;
    }
    const std::int32_t e = g.ExpiryFieldIndex;
    if (g.DateOrder == -2 && e >= 0 && e < 27) {
        Str& expiry = g.FieldValueArray[static_cast<std::size_t>(e)];
        if (StrLen(expiry) > 3) expiry = SwapExpiryPairs(expiry);
    }
    value = kept;
}

void ShowIfMessagesOn(const Str& text) {
    EngineGlobals& g = G();
    if (g.EntryScreenFlag == 0 || g.MessagesSuppressed != 0) return;
    g.MessageRow += 1;
    const bool plain = g.AuxDeviceMode == 1 || (g.DisplaySwitchA == 0 && g.DisplaySwitchB != 0) ||
                       g.DisplaySwitchC != 0;
    ShowMessage(text, -1, plain ? 0 : 1);
}

}  // namespace zov
