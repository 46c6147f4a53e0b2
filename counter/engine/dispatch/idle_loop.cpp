#include "dispatch/idle_loop.h"

#include <memory>

#include "config/station_requests.h"
#include "devices/pin_pad_link.h"
#include "entry/auto_settle.h"
#include "hostmsg/merchant_schedule.h"
#include "hostmsg/transaction_snapshots.h"
#include "record/amounts_dates.h"
#include "record/answer_files.h"
#include "record/file_date_fields.h"
#include "record/questions.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"
#include "runtime/timer.h"

namespace zov {
namespace {

constexpr char kEscKey[] = "\x1b";
// A key wait that no key and no clock can end is left after this many rounds.
constexpr int kWaitRoundLimit = 100000;

enum class Next { Return, LoopPoint, DriveMode, EntryC, EntryR, EntryP, EntryA };

void Queue(EngineGlobals& g, const char* steps) { g.ProgramChain = steps + g.ProgramChain; }

bool SettlementDue(EngineGlobals& g) {
    std::int32_t flag = 0;
    MerchantRotation(flag);
    if (flag == 0) return false;
    g.MenuSettleFlag = -1;
    ShowMessageNum(kMsgSettleDue, -1, 0);
    return true;
}

Next LoopPoint(EngineGlobals& g, IdleModuleState& s) {
    (void)s;
    if (DateTextLocal() != g.TodayText) AutoSettleCheck();
    if (g.PollOption != 0 && g.PendingContextCount == 0) {
        Queue(g, "CPmP");
        return Next::Return;
    }
    return Next::EntryP;
}

Next EntryP(EngineGlobals& g, IdleModuleState& s) {
    s.name.clear();
    g.AnswerText.clear();
    s.status = 0;
    if (g.PendingContextCount > 0) {
        s.status = 3;
        TransactionSaveQueue(s.name, s.status);
        if (s.status == -2) g.PendingContextCount = 0;
    }
    if (s.name.empty() && s.status == 0) {
        std::int32_t lastFile = 0;
        StationRequestScan(s.name, lastFile);
        if (!s.name.empty()) {
            if (g.ExchangeKind != 9) g.WorkString = s.name;
            return Next::EntryA;
        }
    }
    if (!s.name.empty() || s.status == -1 || g.PendingContextCount > 0) {
        char letter = 'R';
        if (s.status == -1) {
            letter = 'T';
        } else if (!s.name.empty()) {
            letter = 'A';
            --g.PendingContextCount;
        }
        g.ProgramChain = Str("A") + letter + "TAm " + g.ProgramChain;
        return Next::Return;
    }
    if (SettlementDue(g)) {
        Queue(g, "S mr");
        return Next::Return;
    }
    return Next::DriveMode;
}

Next DriveModeDecision(EngineGlobals& g, IdleModuleState& s) {
    if (g.ExchangeKind != 9 && g.SwitchGPos != 0) {
        Queue(g, "u ");
        if (s.idleState != -1) {
            if (RtTicksSince(s.timer) > s.timeout || s.timeout < 20 || g.StationCount == 1) {
                Queue(g, "CE");
                s.idleState = -1;
            } else {
                s.idleState = 1;
            }
        }
        return Next::Return;
    }
    if (s.idleState != -1 && RtTicksSince(s.timer) < s.timeout && g.StationCount > 1 &&
        g.TrainingMode == 0 && s.timeout >= 20) {
        KbdWaitKey(g.PromptWaitTicks, s.key, g.EntryScreenFlag);
        if (s.key == kEscKey) {
            s.timer.clear();
            RtTicksSince(s.timer);
        }
        return Next::LoopPoint;
    }
    if (g.PollOption == 0 && s.idleState != -1) {
        Queue(g, "CEmC");
        s.idleState = -1;
        return Next::Return;
    }
    return Next::EntryC;
}

Next EntryC(EngineGlobals& g) {
    if (g.ExchangeKind != 9 && (g.SwitchGPos != 0 || g.PromptWaitTicks == 0)) {
        Queue(g, g.SwitchGPos == 2 && g.OptionsField5Mode > 0 ? "u " : "U ");
        return Next::Return;
    }
    ShowPromptMessage(kMsgIdleWaiting, 0);
    if (SettlementDue(g)) {
        Queue(g, "S mR");
        return Next::Return;
    }
    return Next::EntryR;
}

Next EntryR(EngineGlobals& g, IdleModuleState& s) {
    g.MenuSettleFlag = 0;
    const std::int32_t shown = g.EntryScreenFlag;
    if (g.KeyboardMode != 'B') g.EntryScreenFlag = -1;
    KbdWaitKey(g.PromptWaitTicks, s.key, g.EntryScreenFlag);
    g.EntryScreenFlag = shown;
    if (s.key == kEscKey) {
        Queue(g, "U ");
        return Next::Return;
    }
    return Next::LoopPoint;
}

Next EntryA(EngineGlobals& g, IdleModuleState& s) {
    g.ExtensionValue4.clear();
    if (g.ExchangeKind != 9) {
        g.RequestPath = g.WorkString;
        g.WorkString.clear();
        g.FieldValueArray.fill(Str());
        g.AnswerFileName = ResponseFileName(g.RequestPath);
        if (g.KeyboardField0Mode != 3) {
            DeleteFileRetry(g.AnswerFileName);
            g.AnswerFileName = StrLeft(g.AnswerFileName, StrLen(g.AnswerFileName) - 3) +
                               MsgText(kMsgAnswerExtension);
        }
    } else {
        g.RequestPath = s.name;
        g.AnswerFileName = s.name;
    }
    s.idleState = 0;
    g.CurrentProcessorCode = 'D';
    Queue(g, g.ExchangeKind == 9 ? "1Bm " : "2Om ");
    return Next::Return;
}

}  // namespace

IdleModuleState& IdleState() {
    EngineGlobals& g = G();
    if (!g.IdleModule) g.IdleModule = std::make_shared<IdleModuleState>();
    return *g.IdleModule;
}

std::int32_t IdleTimeout() {
    const EngineGlobals& g = G();
    if (g.ProcessorLetter == "4") return 330;
    if (g.ProcessorLetter == "M" || g.ProcessorLetter == "m") return 19;
    if (g.IdleTimeSetting != 0) return g.IdleTimeSetting;
    return g.PromptWaitTicks + (g.PromptWaitTicks == 72 ? 0 : g.PromptWaitTicks2);
}

void IdleLoop() {
    EngineGlobals& g = G();
    IdleModuleState& s = IdleState();
    Next next = Next::LoopPoint;
    switch (static_cast<char>(g.ChainSubCode)) {
        case 'P':
            next = Next::EntryP;
            break;
        case 'A':
            next = Next::EntryA;
            break;
        case 'C':
            next = Next::EntryC;
            break;
        case 'R':
            next = Next::EntryR;
            break;
        case 'r':
            g.MenuSettleFlag = 0;
            next = Next::DriveMode;
            break;
        default:
            if (s.idleState != 1) {
                s.timeout = IdleTimeout();
                s.timer.clear();
                RtTicksSince(s.timer);
            }
            s.status = 0;
            break;
    }
    for (int round = 0; next != Next::Return; ++round) {
        if (round > kWaitRoundLimit) {
            Queue(g, "U ");
            return;
        }
        switch (next) {
            case Next::LoopPoint:
                next = LoopPoint(g, s);
                break;
            case Next::EntryP:
                next = EntryP(g, s);
                break;
            case Next::DriveMode:
                next = DriveModeDecision(g, s);
                break;
            case Next::EntryC:
                next = EntryC(g);
                break;
            case Next::EntryR:
                next = EntryR(g, s);
                break;
            case Next::EntryA:
                next = EntryA(g, s);
                break;
            case Next::Return:
                break;
        }
    }
}

}  // namespace zov
