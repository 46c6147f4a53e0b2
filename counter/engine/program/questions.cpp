#include "program/questions.h"

#include <cstdio>

#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr char kEsc[] = "\x1b";

bool MessagesToStandardOutput(std::int32_t waitFlag) {
    const auto& g = G();
    bool oddTrace = g.TraceLevel > 0 && g.TraceLevel % 2 == 1;
    return oddTrace || waitFlag == 1 || g.DrawingFlag < 0;
}

}  // namespace

void ShowMessage(const Str& text, std::int32_t waitFlag, std::int32_t mode) {
    const auto& g = G();
    if (g.EntryScreenFlag == 0 || g.MessagesOff != 0) return;
    Str message = text;
    if (mode == 1) message += " " + MsgText(73);
    // Without standard output the line would go to the screen frame and a wait flag would sound
    // the tone: neither exists in the library.
    if (MessagesToStandardOutput(waitFlag)) std::printf("%s\n", message.c_str());
}

void ShowMessageNum(std::int32_t n, std::int32_t waitFlag, std::int32_t mode) {
    ShowMessage(MsgText(n), waitFlag, mode);
}

void AskYesNo(std::int32_t n, std::int32_t yesBarred, std::int32_t& answer) {
    auto& g = G();
    Str question = n < 0 ? MsgText(146) + StrFromInt(-n) + " Retry" : MsgText(n);
    g.RtMessageText = question;
    answer = kAnswerNone;
    if (g.AuxDeviceMode == 1 || g.MessagesOff != 0 || g.MenuSettleFlag != 0 ||
        g.EntryScreenFlag == 0)
        return;

    question += "?(" + StrLeft(g.AnswerKeys, 1) + "/" + StrMid(g.AnswerKeys, 2, 1) + ")  ";
    g.RtMessageText = question;
    if (n == 18 || g.DrawingFlag < 0)
        std::printf("%s", question.c_str());
    else
        ShowMessage(question, -1, 0);

    const Str keys = g.AnswerKeys + kEsc;
    for (;;) {
        Str key;
        KbdInkey(key, 0);
        if (key.empty()) break;  // no one at the keys
        key = StrUpper(key);
        std::int32_t position = StrFind(keys, key);
        bool taken =
            position > 0 && !(position == 1 && yesBarred != 0) && (position <= 3 || n == 165);
        if (taken) {
            answer = position - 3;
            break;
        }
        // An Esc that this question does not take still ends it: the keystroke script and the
        // caller's cancel give Esc for ever.
        if (key == kEsc) break;
    }
    ShowMessage(Str(), 0, 0);
}

}  // namespace zov
