// The host message's trailer (what each processor expects behind the body) and the order in
// which header, body and trailer are built.
#include "hostmsg/host_message_rules.h"
#include "hostmsg/host_message_state.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {

namespace {

constexpr char kFs = kFieldSeparator;

const Str kFsText(1, kFs);

bool EndsWithFs(const Str& text) { return !text.empty() && text.back() == kFs; }

// The host code behind the body with its work text, and the entry mode of processor "h" (out of
// line, as every rule with texts of its own below: the common path then needs no room for them).
[[gnu::noinline]] void CodeTrailer(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    Str work = "00";
    if (s.processor == 'K')
        work = FieldByCode("CMj", "") + kFsText + FieldByCode("CMK", "") + kFsText +
               FieldByCode("CMk", "") + kFsText + FieldByCode("APV", "") + kFsText;
    a.MessageText += kFsText + g.HostTxnCode + kFsText + work;
    if (s.processor == 'h')
        a.MessageText += kFsText +
                         (g.Track1Present != 0 ? "81" : (g.Track2Present != 0 ? "02" : "01")) +
                         "242";
}

void ProcessorAtHeader(EngineGlobals& g, HostMessageModuleState& s) {
    const Str& setup = s.a.SlotSetup;
    Str& header = g.SettlementHeaderText;
    if (g.WorkString == "Ct")
        header = StrMidFrom(g.HostTxnCode, 5) + g.ExtensionValue6 + StrMid(setup, 9, 3) + header +
                 StrMid(setup, 14, 12) + "   ";
    header = StrLeft(setup, 8) + StrLeft(g.HostTxnCode, 4) + header;
}

[[gnu::noinline]] void ProcessorEDebitTrailer(EngineGlobals& g, Str& m) {
    const Str& code = g.WorkString;
    if (code == "Db") {
        if (!m.empty()) m.pop_back();
        m += FieldAt(g, 2) + kFsText + "0.00" + kFsText + FieldAt(g, 3) + kFsText;
        return;
    }
    m += kFsText + FieldAt(g, 7) + kFsText + FieldAt(g, 2) + kFsText;
    const Str reply = CurrentReply(g);
    const std::int32_t length = StrLen(reply);
    if (code == "D2" && length > 72)
        m += StrMid(reply, length - 6, 6) + StrMid(reply, 61, 6) + StrMid(reply, 54, 6) + kFsText;
}

[[gnu::noinline]] void Processor7Trailer(EngineGlobals& g, Str& m) {
    if (g.CardTypeSlot == 3 && g.IndustryFoodOrBar == 0) m += kFsText + "01";
    m += kFsText + StrRight(g.ExtensionValue6, 3) + (g.IndustryMailOrder != 0 ? "Y" : " ");
}

[[gnu::noinline]] void ProcessorMDebitTrailer(EngineGlobals& g, HostMessageModuleState& s) {
    const Str& code = g.WorkString;
    const ProcessorFieldArgs& a = s.a;
    Str& m = s.a.MessageText;
    const std::int32_t last = g.FormFieldTotal;
    if (code == "Db") m += FieldAt(g, last + 3) + kFsText + kFsText;
    if (code != "Dt")
        m += kFsText + StrLeft(a.StampYMDhms, 6) + kFsText + StrRight(a.StampYMDhms, 6) +
             Str(5, kFs) + FieldAt(g, last + 4) + kFsText;
}

[[gnu::noinline]] void ProcessorStarTrailer(Str& m) {
    const char* const codes[] = {"CMK", "CMI", "CMJ"};
    const char* const tags[] = {"a", "S", "T"};
    for (int k = 0; k < 3; ++k) {
        const Str value = FieldByCode(codes[k], "");
        if (!value.empty()) m += kFsText + tags[k] + value;
    }
}

[[gnu::noinline]] void ProcessorODebitTrailer(EngineGlobals& g, Str& m) {
    const std::int32_t last = g.FormFieldTotal;
    m += kFsText + "RD" + kFsText + "b" + FieldAt(g, last + 4) + kFsText + "q;" +
         FieldAt(g, last + 3) + "?";
}

// Card type "BE" in class 4 on processors "V" and "T".
[[gnu::noinline]] void CardTypeBETrailer(char p, Str& m) {
    Str work = StrLeft(FieldByCode("cma", "111111"), 14);
    work.resize(14, ' ');
    if (p == 'V') {
        StrMidAssign(work, 11, 4, FieldByCode("cmd", "2222"));
        m += Str(3, kFs) + work + kFsText;
    } else {
        m += kFsText + kFsText + StrLeft(work, 6) + kFsText +
             DateToMMDDYY(FieldByCode("Cmd", "2222222222"));
    }
}

void DropRepeatedFs(Str& m) {
    while (m.size() >= 2 && m.back() == kFs && m[m.size() - 2] == kFs) m.pop_back();
}

// The processor chain: the first rule that fits. Past the first two rules each rule names its
// letters, so the letter picks the rules to try, in the chain's order.
void ProcessorTrailer(EngineGlobals& g, HostMessageModuleState& s) {
    Str& m = s.a.MessageText;
    const char p = s.processor;
    if (p == '@') {
        ProcessorAtHeader(g, s);
        return;
    }
    if (EndsWithFs(m) && ProcessorHas(p, HostRule::TrailerDropsFs)) {
        m.pop_back();
        return;
    }
    const bool debit = g.FormKindD != 0, check = g.FormKindG != 0;
    const std::int32_t kind = g.FormKind;
    switch (p) {
        case 'E':
            if (debit)
                ProcessorEDebitTrailer(g, m);
            else if (kind != 5 && StrLeftView(g.SettlementHeaderText, 2) == "CH")
                m += kFs;
            break;
        case '7':
            if (!check) Processor7Trailer(g, m);
            break;
        case 'P':
            if (g.WorkString == "Cd") m.append(16, 'F').append("12");
            break;
        case 'M':
            if (debit) {
                ProcessorMDebitTrailer(g, s);
            } else if (g.FormKindC != 0 && kind != 5 && kind != 8 && !EndsWithFs(m) &&
                       ((g.RoleFieldIndexA < 0 && g.SecondReferenceFieldIndex < 0) ||
                        kind == 1)) {
                m += kFs;
            }
            break;
        case 'F':
            if (g.ProcessorLetter1 != 'F') {
                m += kFs;
                if (g.SecondReferenceFieldIndex < 0) m += kFs;
            }
            break;
        case 'x':
            if (kind != 4 && kind != 5) m += kFs;
            m.append("0P").append(11, '0');
            break;
        case '*':
            ProcessorStarTrailer(m);
            break;
        case 'o':
            if (debit) ProcessorODebitTrailer(g, m);
            break;
        case 'V':
        case 'T':
            if (kind == 4 && g.CardTypeCode == "BE") CardTypeBETrailer(p, m);
            break;
        case 'l':
        case 'b':
        case 'q':
            if (check) DropRepeatedFs(m);
            break;
        case 'Q':
            if (g.WorkString != "Db") DropRepeatedFs(m);
            break;
        default:
            break;
    }
}

}  // namespace

void AfterLastField(EngineGlobals& g, HostMessageModuleState& s) {
    ProcessorFieldArgs& a = s.a;
    const char p = s.processor;
    if (ProcessorHas(p, HostRule::TrailerCode) || ((p == 'K' || p == 'f') && g.FormKindC != 0)) {
        CodeTrailer(g, s);
    } else {
        ProcessorTrailer(g, s);
    }
    if (a.MessageText.empty()) a.MessageText = " ";
}

HostSection BuildMessage(EngineGlobals& g, HostMessageModuleState& s, bool resume) {
    const bool loop = resume || HeaderAndFirstField(g, s) == BodyStart::Loop;
    if (loop && !MessageBody(g, s, resume)) {
        g.AnswerText = MsgText(22);
        s.result = 0;
        g.ExtensionValue4 = "N";
        return HostSection::LocalAnswer;
    }
    AfterLastField(g, s);
    return HostSection::Finish;
}

}  // namespace zov
