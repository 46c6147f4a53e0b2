// Storing a request record without a host exchange: the record, and optionally the lines of the
// pending-records file, are appended to the transaction data file; the request is then answered
// at once or handed to program "T".

#include "hostmsg/receipt.h"
#include "program/completion_sections.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov::completion {
namespace {

constexpr std::int32_t kMsgInstalmentExtension = 544, kMsgListFilePart = 513,
                       kMsgPendingRecords = 529;

}  // namespace

Str StoreTarget(const EngineGlobals& g, const CompletionModuleState& s) {
    const Str& code = g.WorkString;
    if (code == "IB") return g.DataFileBase + "Y." + MsgText(kMsgInstalmentExtension);
    if (code == "LB") {
        if (g.EntryScreenFlag != 0) RtWaitTicks(18);
        return g.SetBaseName + MsgText(kMsgListFilePart);
    }
    if (!g.AltRecordFileName.empty() && s.nextStepT == 0 && g.AlternateFileOption != 0)
        return g.AltRecordFileName;
    return g.InboundFileName;
}

namespace {

// Copies every non-empty line but the first of the pending-records file after the record.
void CopyExtraLines(std::int32_t& target) {
    Str name = StrFromIntPlain(kMsgPendingRecords);
    std::int32_t mode = kOpenRead, number = 0, status = 0;
    FileOpen(name, mode, number, status);
    if (status != 0) return;
    bool first = true;
    while (FileEof(number) == 0) {
        Str line;
        std::int32_t whole = 1;
        FileReadItem(number, line, whole);
        if (!first && !line.empty()) {
            std::int32_t quote = 0;
            FilePrintLine(target, line, quote);
        }
        first = false;
    }
    FileClose(number);
}

}  // namespace

Section Store(EngineGlobals& g, CompletionModuleState& s) {
    Str target = StoreTarget(g, s);
    std::int32_t mode = kOpenAppend, number = 0, status = 0;
    if (!target.empty()) FileOpen(target, mode, number, status);
    if (target.empty() || status != 0) {
        g.ReplyStatusWord = kMsgCannotOpen;
        return Section::ErrorCompletion;
    }
    const Str kept = g.WorkString;
    if (!g.WorkString.empty() && g.WorkString[0] >= 'a' && g.WorkString[0] <= 'z')
        g.WorkString[0] = static_cast<char>(g.WorkString[0] & ~0x20);
    std::int32_t extension = 0, scramble = 0;
    WriteRecord(number, extension, scramble);
    g.WorkString = kept;
    if (g.ExtraLinesOption != 0) CopyExtraLines(number);
    if (!FileSyncClose(number)) {
        g.ReplyStatusWord = kMsgCannotOpen;
        return Section::ErrorCompletion;
    }

    if (CodeInSet(Str(1, s.requestInitial), kEmptyAnswerInitials)) {
        g.AnswerText.clear();
        if (s.nextStepT == 0) g.ScreenModeLetter = g.SavedScreenModeLetter;
        return Section::Finish;
    }
    if (!CodeInSet(Str(1, s.requestInitial), kNoOkInitials) && StoreOptionLYes(g)) {
        g.ReplyStatusWord = -1;
        SetReply(g, "OK");
        SetTxnDateTime();
        s.receiptKind = 'A';
        g.BatchNumberText = "TEMP";
        BuildReceipt("A");
        s.receiptBuilt = -1;
        s.printStream = PrintStreamRule(g, s);
    }
    if (g.SwitchGPos == 3) {
        g.WorkString = "BT";
        g.SwitchGPos = 0;
        g.ProgramChain = "T ";
        return Section::Return;
    }
    return Section::Finish;
}

}  // namespace zov::completion
