#include "record/questions.h"

#include <cstdio>

#include "record/display.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr char kEsc[] = "\x1b";

bool OddTraceLevel() { return G().TraceLevel > 0 && G().TraceLevel % 2 == 1; }

constexpr std::int32_t kPlainMessageColour = 252;
constexpr std::size_t kLongMessage = 65;

}  // namespace

void ShowMessage(const Str& text, std::int32_t waitFlag, std::int32_t mode) {
    auto& g = G();
    if (g.EntryScreenFlag == 0 || g.MessagesOff != 0) return;
    const std::int32_t colour = g.CustomColours != 0 ? g.FrameColour : kPlainMessageColour;
    Str message = text;
    if (mode == 1) message += " " + MsgText(73);
    const std::int32_t offset = message.size() >= kLongMessage ? 1 : (g.CustomFrame != 0 ? 15 : 5);
    if (OddTraceLevel() || waitFlag == 1 || g.DrawingFlag < 0)
        std::printf("%s\n", message.c_str());
    else
        DrawFramedLine(colour, message, g.MessageRow, offset);
    if (waitFlag != 0) RtAlertTone(0);
    message.clear();
    if (mode == 1) KeyboardInputStub(message, Str(), g.MessageRow, offset, 0);
    // A line drawn in the frame stays until it is drawn again empty.
    if (!OddTraceLevel() && mode != 0 && g.DrawingFlag >= 0)
        DrawFramedLine(colour, message, g.MessageRow, offset);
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

std::int32_t AskClerk(std::int32_t n) {
    std::int32_t answer = 0;
    AskYesNo(n, 0, answer);
    if (answer == kAnswerYes) return kClerkYes;
    if (answer == kAnswerNo) return kClerkNo;
    return answer;
}

void ShowPromptLine() {
    auto& g = G();
    g.MessageRow -= 1;
    ShowMessage(PromptLineText(), 0, 0);
    g.MessageRow += 1;
}

}  // namespace zov
