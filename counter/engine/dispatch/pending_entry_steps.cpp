#include "dispatch/pending_entry_steps.h"

#include "config/set_file_load.h"
#include "dispatch/answer_handoff.h"
#include "entry/entry_form.h"
#include "program/questions.h"
#include "program/record_line.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {

// Stands in until the host-message area provides it; writes as its callers expect.
void PublishAnswer(Str& text, std::int32_t& approved) {
    EngineGlobals& g = G();
    g.AnswerText = AnswerVerdictLetter(approved) + text;
    const bool callerDriven = (g.SwitchGPos != 0 || g.MenuRunFlag != 0) &&
                              g.KeyboardField0Mode != 0 && g.KeyboardField0Mode != 1;
    if ((!callerDriven && g.ExchangeKind != 9) || g.AnswerFileName.empty()) return;
    const Str keptReply = g.ExtensionValue3;
    const std::int32_t keptLength = g.ExtensionValue3Length;
    if (g.ExchangeKind == 9) {
        // The hardware hand-off of the unattended mode has no counterpart here.
    } else if (g.ExchangeKind >= 3) {
        const Str work = BeginAnswerFile(g.AnswerFileName);
        if (!work.empty()) AnswerTableAppend(g.AnswerText, work);
        EndAnswerFile(work, g.AnswerFileName);
    } else {
        std::int32_t mode = kOpenAppend, number = 0, status = 0;
        const Str work = BeginAnswerFile(g.AnswerFileName);
        Str name = work;
        if (!work.empty()) FileOpen(name, mode, number, status);
        if (!work.empty() && status == 0) {
            if (g.ExchangeKind == 2) {
                g.ExtensionValue3 = g.AnswerText;
                g.ExtensionValue3Length = StrLen(g.AnswerText);
            }
            if (g.ExchangeKind != -1) {
                std::int32_t extension = g.ExchangeKind == 1 ? 0 : -1, scramble = 0;
                WriteRecord(number, extension, scramble);
            }
            if (g.ExchangeKind != 0 && g.ExchangeKind != 2) {
                if (StrLen(text) < 6) text += Str(6 - text.size(), ' ');
                std::int32_t quote = -1;
                FilePrintLine(number, (approved != 0 ? "Y" : "N") + text, quote);
            }
            FileClose(number);
            EndAnswerFile(work, g.AnswerFileName);
        }
    }
    g.ExtensionValue3 = keptReply;
    g.ExtensionValue3Length = keptLength;
}

// Stands in until the host response interpretation exists.
void InterpretHostResponse(Str& replyText, std::int32_t&, Str&) {
    const EngineGlobals& g = G();
    replyText = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
}

// Stands in until the capture check exists.
void ReplyNotCaptured(std::int32_t& result) { result = 0; }

// Stands in until the merchant rotation schedule exists.
// Stands in until the review area provides it.
void CopyTextFile(const Str& a, const Str& b) {
    Str from = a, to = b;
    std::int32_t readMode = kOpenRead, writeMode = kOpenWrite, in = 0, out = 0, status = 0;
    FileOpen(from, readMode, in, status);
    if (status != 0) return;
    FileOpen(to, writeMode, out, status);
    if (status == 0) {
        Str line;
        while (FileEof(in) == 0) {
            std::int32_t mode = 1, quote = 0;
            FileReadItem(in, line, mode);
            FilePrintLine(out, line, quote);
        }
        FileClose(out);
    }
    FileClose(in);
}

// Stands in until the review area provides it.
void CreateEmptyFile(const Str& name) {
    Str path = name;
    std::int32_t mode = kOpenWrite, number = 0, status = 0;
    FileOpen(path, mode, number, status);
    if (status == 0) FileClose(number);
}

// Stands in until the run's record selection exists.
void SelectRunRecord(const Str&, std::int32_t& scratchFlag, std::int32_t& taken,
                     std::int32_t& approved, std::int32_t& dataFileNumber,
                     std::int32_t& answerFileFlag, Str& recordCode, std::int32_t& codeValue) {
    EngineGlobals& g = G();
    scratchFlag = 0;
    codeValue = 0;
    std::int32_t mode = answerFileFlag != 0 ? kReadContinuation : kReadReplace;
    ReadRecord(dataFileNumber, mode);
    recordCode = g.WorkString;
    taken = recordCode.empty() ? 0 : -1;
    approved = StrLeft(g.ExtensionValue4, 1) == "N" ? 0 : -1;
    std::int32_t formMode = kFormByCode;
    if (taken != 0) EntryFormRun(formMode);
}

// Stands in until the card classifier sets the flag itself.
void CardHoldRange() {
    EngineGlobals& g = G();
    const std::int32_t slot = g.CardTypeSlot, option = g.HoldRecordsOption;
    if (option == 0) {
        g.CardRangeFlag = 0;
        return;
    }
    const bool held = (option == -1 && (slot == 0 || slot == 1)) || (option == 1 && slot == 0);
    g.CardRangeFlag = held ? 1 : -1;
}

// Stands in until the receipt builder exists.
void BuildReceipt(const Str&) {}

// Stands in until the status text listing exists.
void ListStatusText() {}

}  // namespace zov
