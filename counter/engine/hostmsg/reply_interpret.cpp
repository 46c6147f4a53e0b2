#include "hostmsg/reply_interpret.h"

#include "hostmsg/classify.h"
#include "hostmsg/reply_layouts.h"
#include "program/field_values.h"
#include "program/status.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {

void InterpretHostResponse(Str& replyText, std::int32_t& resultClass, Str& extraData) {
    const EngineGlobals& g = G();
    ReplyWork w;
    w.resultClass = resultClass;
    w.requestCode = StrLeft(g.WorkString, 2);
    w.R = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
    Str extra = extraData;

    const bool interpreted = !(StrLeft(w.requestCode, 1) == "U" && extraData != "~");
    bool classifiedHere = false;
    if (interpreted) {
        if (w.resultClass == -2) {
            classifiedHere = true;
            ClassifyHostResponse(w.resultClass);
        }
        extra.clear();
        w.settlement = StrFindInText("St ST SX SF", w.requestCode) > 0;
        const std::int32_t table = w.settlement ? 1 : 0;
        w.slotX = StrLeft(StrStore3x2A(g.CardTypeSlot, table, 0), 1) == "X";
        w.code = static_cast<char>(g.CurrentProcessorCode);
        w.approved = w.resultClass != 0;

        std::int32_t special = -1;
        CheckSpecialReply(special);
        bool done = special != 0;
        const Str word = MsgText(35);
        if (!done && w.approved) {
            w.A = word + g.SpaceText;
            // A bare approval: the approval word, a blank and at most six characters.
            if (StrFind(w.R, w.A) == 1 && StrLen(w.R) <= StrLen(w.A) + 6) {
                w.R = StrMidFrom(w.R, StrLen(w.A) + 1);
                done = true;
            }
        }
        if (!done) {
            if (g.FormKindD != 0 && w.requestCode == "Db" && w.code != 'Q') {
                if (g.TrainingMode != 0)
                    w.R = Str(11, ' ') + MsgText(579);
                else if (w.code == 'M')
                    w.R = StrMid(w.R, 17, 16);
            } else if (!(StrFindInText("CiClCpCrCsCvCt", w.requestCode) > 0 &&
                         StrFindInText("oP*r", Str(1, w.code)) == 0)) {
                ApplyReplyLayout(w);
            }
            if (w.resultClass == -1 && !word.empty()) {
                const std::int32_t p = StrFind(w.R, word);
                const std::int32_t q = p + StrLen(word) + 1;
                if (p != 0 && StrLen(w.R) > q + 4) w.R = StrLTrim(StrMidFrom(w.R, q));
            }
            AddAvsLetter(w);
            for (char& c : w.R)
                if (c == '\x1c') c = ' ';
            extra = w.E;
            if (classifiedHere) {
                const Str first = StrLeft(g.ExtensionValue3, 1);
                const char code = static_cast<char>(g.CurrentProcessorCode);
                if ((code == '4' && first == "0" && !w.settlement) ||
                    ((code == 'b' || code == 'N') && first == "2"))
                    w.resultClass = 0;
            }
        }
    }
    if (!StatusLineSilent())
        ShowStatus("ps2000:" + extra + "|" + w.R + "|" + StrFromInt(w.resultClass) +
                   StrFromInt(g.CardTypeSlot));
    replyText = w.R;
    extraData = extra;
    resultClass = w.resultClass;
}

}  // namespace zov
