#include "program/inbound_steps.h"

#include <cctype>
#include <memory>

#include "hostmsg/inbound_request.h"
#include "hostmsg/local_replies.h"
#include "hostmsg/reply_interpret.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/file_date_fields.h"
#include "record/record_line.h"
#include "runtime/fatal.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"
#include "setfile/set_file_load.h"

namespace zov {

InboundStepsState& InboundSteps() {
    auto& g = G();
    if (!g.InboundStepsModule) g.InboundStepsModule = std::make_shared<InboundStepsState>();
    return *g.InboundStepsModule;
}

bool PlainInboundName(const Str& name) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (!std::isalnum(c)) return false;
    return true;
}

namespace {

Str Received() {
    auto& g = G();
    return StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
}

// Hands OutgoingText to the host-message step and comes back with sub-code letter.
void Queue(Str outgoing, char letter, bool blankPrefix) {
    auto& g = G();
    if (blankPrefix) {
        outgoing = " " + outgoing;
        g.MessageKind = 1;
    }
    g.SendText = outgoing;
    g.OutgoingLength = StrLen(outgoing);
    g.ProgramChain = Str("C I") + letter + g.ProgramChain;
    g.StepChainFlag = 0;
}

// A file name inside a record from the host line may only name a plain file of the data
// directory.
void ConfineFileNames() {
    auto& g = G();
    for (const char* code : {"FIL", "FIl", "HRD"}) {
        const std::int32_t i = CodeListIndex(code);
        if (i < 0 || i >= 27) continue;
        Str& value = g.FieldValueArray[static_cast<std::size_t>(i)];
        Str base = value;
        const std::int32_t point = StrFind(base, ".");
        if (point > 0) base = StrLeft(base, point - 1) + StrMidFrom(base, point + 1);
        if (!value.empty() && (!PlainInboundName(base) || StrFind(StrMidFrom(value, point + 1), ".") > 0))
            value.clear();
        else if (!value.empty())
            value = g.DataDirectory + value;
    }
}

void Start(InboundStepsState& s);

void Answer(InboundStepsState& s);

void Tail(InboundStepsState& s) {
    auto& g = G();
    if (s.error != 0) {
        g.ExtensionValue3 = MsgText(kMsgInboundInvalid);
        g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
        g.HostApproved = 0;
        Answer(s);
        return;
    }
    if (g.CardHasHost == 0 || g.InboundResponseMode != 0) {
        Start(s);
        return;
    }
    g.ProgramChain = "TnIS" + g.ProgramChain;
    g.StepChainFlag = -1;
    g.StepChainFlagB = 0;
}

void Store(InboundStepsState& s) {
    auto& g = G();
    if (g.MessageKind != 9) {
        Str name = g.InboundFileName;
        std::int32_t number = 0, mode = kOpenAppend, status = 0;
        FileOpen(name, mode, number, status);
        if (status == 0) {
            RestrictFileToOwner(NumberedFilePath(number));
            std::int32_t extension = 0, scramble = 0;
            WriteRecord(number, extension, scramble);
            FileSyncClose(number);
        }
    }
    g.DrawingFlag = 0;
    Tail(s);
}

void Intake(InboundStepsState& s) {
    auto& g = G();
    s.savedText = s.rawCopy = Received();
    const Str code = StrMid(s.rawCopy, 17, 4);
    if (code != "    ") {
        // The code names a set file: four letters or digits, nothing that could leave its folder.
        if (StrLen(code) != 4 || !PlainInboundName(code)) {
            s.error = 3;
        } else {
            Str name = "~" + code + "~";
            LoadSetFile(name);
            if (name == "\"") s.error = 3;
        }
    }
    if (s.error == 0) {
        const InboundParse parsed = ParseInboundRequest(s.answerLinesName);
        s.error = parsed.error;
        s.entryType = parsed.entryType;
        s.answerLinesName = parsed.answerLinesName;
        if (s.error == 0) ConfineFileNames();
        if (s.error == 0 && g.InboundResponseMode != 0) {
            Str reply = parsed.accountText;
            ParseProcessorResponse(reply);
            g.MessageKind = 4;
            Queue(" " + reply, '9', false);
            return;
        }
    }
    // A text that did not parse is answered, not stored: the record in hand is the one before.
    if (s.error != 0) {
        Tail(s);
        return;
    }
    Store(s);
}

void Check(InboundStepsState& s) {
    auto& g = G();
    if (Received() == MsgText(kMsgInboundCancelled) || g.MessageKind == 9) {
        g.ProgramChain = "2T" + g.ProgramChain;
        return;
    }
    Intake(s);
}

void Start(InboundStepsState& s) {
    auto& g = G();
    s.error = 0;
    s.replyFileMode = 0;
    s.savedText.clear();
    g.CardTypeSlot = 0;
    g.CardHasHost = 0;
    g.MessageKind = 2;
    Str outgoing(1, '\x05');
    if (g.InboundResponseMode != 0) {
        g.MessageKind = 4;
        outgoing.clear();
    }
    if (g.MessageKind == 2 && g.TrainingMode != 0) {
        if (s.optionDStarted != 0) RtFatalError(0);
        s.optionDStarted = -1;
        g.ExtensionValue3 = MsgText(kMsgInboundOptionDText);
        g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
        g.CardHasHost = -1;
        Check(s);
        return;
    }
    Queue(outgoing, '7', false);
}

Str AnswerLinesPath(const InboundStepsState& s) { return G().DataDirectory + s.answerLinesName; }

void Answer(InboundStepsState& s) {
    auto& g = G();
    if (s.replyFileMode == 0 && Received() == "OK" && StrLen(s.answerLinesName) > 4 &&
        PlainInboundName(s.answerLinesName) && FileExists(AnswerLinesPath(s)) != 0) {
        Str path = AnswerLinesPath(s);
        std::int32_t mode = kOpenRead, status = 0;
        s.replyFile = 0;
        FileOpen(path, mode, s.replyFile, status);
        if (status == 0) {
            s.replyFileMode = -1;
            g.WorkString.clear();
            s.savedText = Received();
        }
    }
    if (s.replyFileMode != 0) {
        if (FileEof(s.replyFile) == 0) {
            Str line;
            FileReadLine(line, 4096, FileStream(s.replyFile));
            StrStripEol(line);
            if (line.empty()) line = " ";
            Queue(line, 'S', true);
            return;
        }
        FileClose(s.replyFile);
        s.replyFile = 0;
        s.replyFileMode = 0;
        g.ExtensionValue3 = s.savedText;
        g.ExtensionValue3Length = StrLen(s.savedText);
        DeleteFileRetry(AnswerLinesPath(s));
    }
    if (g.AccountFieldIndex >= 0 && s.error == 0) {
        std::int32_t result = -2;
        Str extra;
        InterpretHostResponse(s.answerText, result, extra);
    } else {
        s.answerText = Received();
    }
    Str out;
    if (s.rawCopy.empty() || g.ExchangeKind != 0) {
        out = Str(g.HostApproved != 0 ? "Y" : "N") + s.answerText;
    } else {
        out = StrMid(s.rawCopy, 24, 13) + "999" + Str(7, ' ') + DateToMMDDYY(g.TodayText);
        const Str fs = g.FieldSeparatorText;
        if (g.HostApproved != 0) {
            const Str stamp = StrLeft("000" + StrLeft(s.answerText, 10), 10);
            for (std::size_t i = 0; i < stamp.size() && 13 + i < out.size(); ++i) out[13 + i] = stamp[i];
            out += MsgText(kMsgInboundApproved) + " " + s.answerText;
        } else {
            out += s.answerText;
        }
        out += fs + g.FieldValueArray[0] + fs + fs + fs;
        if ((g.FormKind == 2 || g.FormKind == 7) && g.HostApproved != 0) {
            Str reply = g.ExtensionValue3;
            for (auto& c : reply)
                if (!fs.empty() && c == fs[0]) c = '~';
            g.ExtensionValue3 = reply;
            out += g.ExtensionValue1 + g.ExtensionValue2 + g.ExtensionValue6 + g.ExtensionValue4 +
                   "~" + s.rawCopy;
        }
    }
    Queue(out, ' ', true);
}

}  // namespace

void InboundRequestStep() {
    auto& g = G();
    auto& s = InboundSteps();
    switch (static_cast<char>(g.ChainSubCode)) {
        case 'S':
            if (g.WorkString == "ST") {
                g.ProgramChain = "CEIT" + g.ProgramChain;
                return;
            }
            Answer(s);
            return;
        case 'T': Answer(s); return;
        case '7': Check(s); return;
        case '8': Intake(s); return;
        case '9':
            if (StrFind("BC", s.entryType) == 0 || s.entryType.empty()) {
                g.ProgramChain = "CEIB" + g.ProgramChain;
                return;
            }
            Store(s);
            return;
        case 'B': Store(s); return;
        case 'L':
            s.error = 99;
            Tail(s);
            return;
        default: Start(s); return;
    }
}

}  // namespace zov
