#include "hostmsg/processor_p.h"

#include <memory>

#include "hostmsg/sequence_numbers.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {

struct ProcessorPState {
    Str collected;  // data blocks of a multi-part reply, until its last part
};

namespace {

StoredAnswerStep gStoredAnswerStep = nullptr;  // the walk puts its step in place

ProcessorPState& State() {
    auto& module = G().ProcessorPModule;
    if (!module) module = std::make_shared<ProcessorPState>();
    return *module;
}

Str PadTo(const Str& text, std::int32_t width) {
    return StrLen(text) >= width ? text : text + Str(width - StrLen(text), ' ');
}

Str CurrentTimeKey() {
    Str now = RtTimeText();
    return TimeToKey(now);
}

// Declines by the reply's character 12: the message that explains it.
struct DeclineText {
    char letter;
    std::int32_t message;
};
constexpr DeclineText kDeclineTexts[] = {{'C', 608}, {'E', 717}, {'G', 661}, {'H', 660},
                                         {'M', 670}, {'O', 686}, {'P', 688}, {'R', 635},
                                         {'U', 714}, {'2', 618}, {'3', 658}, {'6', 662}};

std::int32_t DeclineMessage(char c, const Str& code, bool settleRequest) {
    if (c == 'B') return code == "A0" ? 113 : 718;
    if (c == '7') return settleRequest ? 610 : (code == "04" ? 185 : 659);
    for (const DeclineText& d : kDeclineTexts) {
        if (d.letter == c) return d.message;
    }
    return 0;
}

void AmountField(std::int32_t& index, std::int32_t& done, Str& text, const Str& amount) {
    EngineGlobals& g = G();
    if (index != g.AmountFieldIndex) return;
    if (g.CardTypeName == "SEARS") text = " 888" + StrMidFrom(text, 2);
    if (g.FormKindC != 0) text = PadTo(text, 38) + "C";
    text += StrZeroPadSigned(amount, 7);
    if (g.FormKind == 5 && StrLen(g.ExtensionValue3) > 19)
        g.ExtensionValue6 = StrMid(g.ExtensionValue3, 6, 6);
    if (index + 1 >= 0 && index + 1 < 21 && g.FieldCodes[index + 1][0] == "SEQ") {
        index += 1;
        if (!g.FieldValueArray[index].empty()) g.ExtensionValue6 = g.FieldValueArray[index];
    }
    if (g.CardTypeSlot < 5 && g.ResponseFieldIndex != -1) index = g.ResponseFieldIndex - 1;
    done = -1;
}

void Approval(std::int32_t& result, std::int32_t listed, std::int32_t ctFlag,
              std::int32_t replyLength, const Str& reply) {
    const Str c = replyLength == 1 ? StrLeft(reply, 1) : StrMid(reply, 12, 1);
    if (c == "X" || c == "A" || (c == "O" && (listed != 0 || ctFlag != 0))) result = -1;
}

void ReplyText(std::int32_t resultClass, std::int32_t& avsPosition, std::int32_t settleRequest,
               const Str& reply, Str& text, Str& extra, const Str& requestCode) {
    EngineGlobals& g = G();
    const Str code = StrMid(reply, 2, 2);
    const Str c = StrMid(reply, 12, 1);
    std::int32_t message = 0;
    if (resultClass != 0) {
        if (c == "O") {
            if (settleRequest != 0) {
                message = 184;
                text.clear();
            }
        } else if (requestCode == "Ci") {
            text = StrMid(reply, 13, 6) + g.SpaceText + MsgText(683) + StrMid(reply, 17, 5) +
                   g.ExtensionSep + StrMid(text, 22, 2) + g.SpaceText + StrMid(text, 15, 2);
        } else if (extra != "Cd") {
            text = StrMid(reply, 13, 6);
        }
        if (code == "09" && g.FormKindG != 0) message = 719;
        if (message != 0) text += MsgText(message);
    } else {
        message = DeclineMessage(c.empty() ? '\0' : c[0], code, settleRequest != 0);
        text = message != 0 ? MsgText(message) : "CODE " + c;
        text += g.SpaceText + code;
    }
    extra.clear();
    avsPosition = 0;
}

void SettlementHeader(std::int32_t count, std::int32_t& length, std::int32_t netTotal,
                      const Str& shortText, const Str& leadText, Str& record,
                      const Str& netTotalText) {
    EngineGlobals& g = G();
    const Str text = MsgText(g.ScreenStyle < 0 ? 471 : 472);
    if (g.IndustryFoodOrBar == 0) {
        record = StrRight(leadText, 2) + shortText + "ZQS" + PadTo(text, 16);
        return;
    }
    if (gStoredAnswerStep) gStoredAnswerStep(1);
    const Str recordDate = DateToMMDDYY(g.ExtensionValue1);
    Str recordTime = g.ExtensionValue2;
    recordTime = TimeToKey(recordTime);
    if (gStoredAnswerStep) gStoredAnswerStep(0);
    record = StrRight(leadText, 2) + StrLeft(recordDate, 6) + StrLeft(recordTime, 4) +
             StrLeft(DateToMMDDYY(g.TodayText), 6) + StrLeft(CurrentTimeKey(), 4) +
             StrZeroPadInt((count + 1) / 2 + 2, 4) + "0256" + StrZeroPadInt(count, 4) +
             (netTotal < 0 ? "-" : " ") + StrZeroPadSigned(netTotalText, 8) + " 01001ZQS" +
             PadTo(text, 17);
    length = 250;
}

void MultiPartReply(std::int32_t& replyLength, std::int32_t& step, Str& reply, const Str& series,
                    Str& followUp) {
    EngineGlobals& g = G();
    ProcessorPState& state = State();
    step = 0;
    if (StrMid(reply, 12, 1) != "A") return;
    if (StrMid(reply, 33, 16) != Str(16, 'E')) {
        step = 1;
        const std::int32_t n = 16 * StrValInt(StrMid(reply, 31, 2));
        state.collected += StrMid(reply + Str(16, ' '), 49, n);
        followUp = g.SpaceText + StrMid(reply, 13, 2) + StrMid(reply, 33, 16) + "12";
        reply.clear();
        g.AnswerText.clear();
        replyLength = 0;
        Str number = series, companion;
        std::int32_t peek = kSequencePeek;
        NextSequenceNumber(number, companion, peek);
        g.ExtensionValue6 = number;
        return;
    }
    reply = StrLeft(reply, 48) + state.collected + StrMid(reply, 49, replyLength - 48);
    replyLength += StrLen(state.collected);
    state.collected.clear();
}

void RequestHeader(std::int32_t phase, std::int32_t kind, std::int32_t& length, Str& message,
                   Str& header, Str& bodyAndFlags) {
    EngineGlobals& g = G();
    const std::int32_t slot = g.CardTypeSlot;
    const Str setting2 = StrStore5x12(2, slot);
    header = StrLeft(bodyAndFlags + Str(23, ' '), 23);
    StrMidAssign(header, 16, 8, StrMid(setting2, 5, 8));
    const Str now = CurrentTimeKey();
    bodyAndFlags = DateToMMDDYY(g.TodayText);

    if (phase != 0 && g.IndustryFoodOrBar != 0) {
        Str d = "2";
        if (phase == -1) {
            d = "1";
            header = StrRight(header, 8) + StrLeft(header, 15);
        } else {
            header.clear();
            if (phase == 2) d = "3";
        }
        header = "TDCCY00" + d + " " + header;
        return;
    }
    Str body;
    if (kind == 6) {
        header = StrMid(message, 19, 39);
        body = g.SpaceText + StrMid(message, 58, 45);
    } else {
        header = g.ExtensionValue6 + bodyAndFlags + StrLeft(now, 4) + header;
        body = StrLeft(message, length);
        if (g.WorkString == "C5") body += (slot > 6 ? "V" : g.SpaceText) + "1";
    }
    body += "1001";
    if (StrFindInText("44 62 94 96", g.HostTxnCode) == 0) body += g.FieldSeparatorText;
    message = body;
    length = StrLen(message);

    Str flags = "N0N0";
    const Str& txn = g.WorkString;
    if (phase != 0) {
        flags[1] = '1';
        flags[3] = '1';
    } else if (txn == "C5" && g.HostTxnCode != "30") {
        flags[3] = slot > 6 ? '4' : '8';
    } else if (StrLeft(txn, 1) == "G" && StrLen(txn) == 2 && txn[1] >= '1' && txn[1] <= '5') {
        flags[3] = '9';
    } else if ((txn == "C1" || txn == "C3" || txn == "C6") && StrLen(StrStore5x12(3, slot)) > 22 &&
               slot > 6) {
        flags[3] = '2';
    }
    bodyAndFlags = flags;
    header = StrLeft(setting2, 4) + "Z01 " + flags + g.HostTxnCode + header;
    StrMidAssign(header, 8, 1, "M");
}

}  // namespace

void SetStoredAnswerStep(StoredAnswerStep step) { gStoredAnswerStep = step; }

void ProcessorPMessages(std::int32_t action, std::int32_t& a2, std::int32_t& a3, std::int32_t& a4,
                        std::int32_t& a5, Str& a6, Str& a7, Str& a8, Str& a9) {
    switch (action) {
        case 1:
            AmountField(a2, a3, a8, a9);
            break;
        case 2:
            Approval(a2, a3, a4, a5, a6);
            break;
        case 3:
            ReplyText(a2, a3, a5, a6, a7, a8, a9);
            break;
        case 4:
            if (a2 != 0) a6 = " 0014000099A" + a6 + "VI" + Str(20, ' ');
            break;
        case 5:
            SettlementHeader(a3, a4, a5, a6, a7, a8, a9);
            break;
        case 9:
            MultiPartReply(a4, a5, a6, a7, a9);
            break;
        case 11:
            RequestHeader(a2, a3, a4, a6, a7, a8);
            break;
        default:
            break;
    }
}

}  // namespace zov
