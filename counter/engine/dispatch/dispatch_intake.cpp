// The dispatcher's intake: the entry letters that start somewhere of their own, the menu, the top
// of a transaction, the request's code check and the transaction's set-up.
#include <algorithm>

#include "config/code_lookup.h"
#include "config/entry_form.h"
#include "devices/customer_device.h"
#include "devices/pin_pad_link.h"
#include "dispatch/data_file_runs.h"
#include "dispatch/dispatch_steps.h"
#include "dispatch/menu_runner.h"
#include "dispatch/request_pickup.h"
#include "entry/field_entry.h"
#include "entry/field_letters.h"
#include "entry/help_lines.h"
#include "entry/transaction_entry.h"
#include "record/amounts_dates.h"
#include "record/field_values.h"
#include "record/record_helpers.h"
#include "record/status.h"
#include "runtime/messages.h"
#include "runtime/screen.h"
#include "setfile/set_file_load.h"

namespace zov::dispatch {
namespace {

// A field of the request longer than its entry form allows: no clerk could have typed it, and
// the host message and the data file have no room for it. The account and expiry fields may
// carry a swiped track behind the value, and a field without a length has no limit.
bool FieldTooLong(const EngineGlobals& g) {
    const std::int32_t total = std::min<std::int32_t>(g.FormFieldTotal, 21);
    for (std::int32_t i = 0; i < total; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (i == g.AccountFieldIndex || i == g.ExpiryFieldIndex || g.FieldTypes[at] == 9) continue;
        if (g.FieldMaxLengths[at] > 0 && StrLen(g.FieldValueArray[at]) > g.FieldMaxLengths[at])
            return true;
    }
    return false;
}

// The code the station's menu gives when no request is in hand.
void MenuCode(EngineGlobals& g) {
    std::int32_t choice = g.MenuChoice == 0 || g.MenuChoice == 8 ? 1 : g.MenuChoice;
    std::int32_t menu = choice, item = 1;
    if (choice > 100) {
        menu = choice / 100;
        item = choice % 100;
    }
    std::int32_t mode = 9999;
    Str text = MenuItemText(mode, menu, item);
    if (text.empty()) {
        mode = 9999;
        text = MenuItemText(mode, menu, 1);
    }
    g.WorkString = StrMid(text, 3, 2);
}

}  // namespace

Step EntryP(Frame& f) {
    EngineGlobals& g = f.g;
    g.CurrentProcessorCode = 0;
    RunState().recordApproved = -1;
    g.ApprovedFlag = -1;
    g.ExtensionValue3 = MsgText(kMsgPinReset);
    g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
    g.AnswerText.clear();
    return Step::T;
}

Step EntryX(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    Str topic = "CMx";
    HelpScreen(topic);
    g.CurrentField = CodeListIndex("CMxCMX");
    s.savedCode = g.WorkString;
    g.WorkString = "TU";
    s.cmxEdit = -1;
    return Step::ReEntryFromField;
}

Step Start(Frame& f) {
    if (f.g.MenuChoice == 11) {
        Queue(f.g, "m ");
        return Step::Return;
    }
    return Step::D;
}

Step EntryD(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    if (!EntryModeIs(g, "xD")) {
        const Str queued = g.ProgramChain;
        MenuRunner(s.menuSelection, s.menuPrevious);
        if (g.ProgramChain != queued) return Step::Return;  // the runner queued a step
        if (s.menuSelection < 0) return Step::EndOfRequest;
        if (s.menuPrevious < 0) {  // the main menu was cancelled
            Queue(g, "U ");
            return Step::Return;
        }
    }
    s.selectionText = MsgText(kMsgSelectionText);
    if (g.CurrentProcessorCode == 'B')
        s.selectionText += "0";
    else if (g.IndustryFoodOrBar == 0)
        s.selectionText += "P";
    return Step::B;
}

Step EntryB(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    DataFileRunState& r = RunState();
    s.handedOver = 0;  // a request that ended while processing left it set
    SetRunFlags(r);
    s.fileRun = r.autoRun != 0 || r.listRun != 0 ? -1 : 0;
    if (s.fileRun != 0) {
        // The files of a run that ended without its end step are let go; the data file stays as
        // it was.
        CloseRunFiles(s.runFileNumber, false);
        s.runExtraLine = r.answerFileRun;
        s.passState = r.rereadRun != 0 ? 1 : -1;
        r.runCode = g.WorkString;
        r.runCodeNumber = g.TxnCodeNumber;
        r.foundRecord = 0;
        r.recordPending = 0;
        r.passOpened = 0;
        r.runOpened = 0;
        r.keyBuffer.clear();
        r.passFlag = 0;
        g.CardRangeFlag = 0;
        HeldLimit() = 0;
        // A list run offers stored transactions: held "P" records before the first one it takes
        // are none of them.
        if (r.listRun != 0) s.scratchSkip = -1;
    }
    if (g.CurrentProcessorCode == 'c') {
        s.runLimit = 7;
        s.closingFlag = -1;
    } else {
        s.runLimit = 1;
        s.closingFlag = 0;
    }
    s.runPass = s.runLimit;
    SetTxnDateTime();
    return Step::T;
}

Step EntryT(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    RtPoolError(10);
    if (g.AuxDeviceActive != 0) {
        Str command;
        std::int32_t mode = 0;
        PinPadExchange(command, mode);
    }
    if (g.DeviceType == 2 || g.DeviceType == 4) {
        std::int32_t mode = 1, counter = 0;
        Str text;
        CustomerDevice(mode, counter, text);
    }
    if (g.HoldRecordsOption != 0 && s.scratchCreated == 0) {
        CreateEmptyFile(MsgText(kMsgScratchFile));
        s.scratchCreated = -1;
        s.heldCount = 0;
        HeldLimit() = 0;
    }
    const std::int32_t connect = g.OptionsField5Mode;
    if ((connect <= 0 || connect == 3) && g.ExchangeKind != 9 && g.SwitchGPos != 2 &&
        s.hostStepStarted == 0) {
        Queue(g, "CE1E");
        return Step::Return;
    }
    return Step::E;
}

Step EntryE(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    s.hostStepStarted = -1;
    // The host step leaves its processor's letter where the mode letter was: a processor "D" or
    // "d" must not send its finished transaction to the intake.
    const bool processed = s.handedOver != 0 || !EntryModeIs(g, "dD");
    s.handedOver = 0;
    if (processed && s.fileRun == 0) {
        // The transaction has been processed.
        if (g.EndOfRequestOption != 0) return Step::EndOfRequest;
        if (g.SwitchGPos != 0 || g.MenuRunFlag != 0) return Step::Finish;
        return Step::D;
    }
    g.ExtensionValue3.clear();
    g.ExtensionValue3Length = 0;
    g.SecondApprovalFlag = 0;
    s.savedCodeNumber = g.TxnCodeNumber;
    if (s.fileRun != 0) return Step::RunRecord;
    switch (RequestFilePickup()) {
        case PickupNext::SetUp:
            return Step::SetUp;
        case PickupNext::MenuCode:
            MenuCode(g);
            return Step::CodeCheck;
        case PickupNext::CodeCheck:
            return Step::CodeCheck;
        case PickupNext::HandOver: {
            Str selector = "X";
            LoadSetFile(selector);
            g.WorkString = g.RequestPath;
            Queue(g, "mA");
            return Step::Return;
        }
    }
    return Step::E;
}

Step CodeCheck(Frame& f) {
    EngineGlobals& g = f.g;
    DispatchModuleState& s = f.s;
    const Str code = g.WorkString;
    if (code.size() >= 2 && code[1] == '~') {
        const std::size_t at = Str("CDG").find(code[0]);
        g.CardTypeSlot = at == Str::npos ? 3 : 4 + static_cast<std::int32_t>(at);
        Queue(g, "CS1P");
        return Step::Return;
    }
    g.CurrentProcessorCode = 'x';
    std::int32_t number = s.savedCodeValue;
    TxnCodeLookup(s.codeIndex, number);
    if (s.codeIndex == 0) {
        // Not approved, whatever the request before it was.
        g.ApprovedFlag = 0;
        s.engineRefused = 1;
        return Step::Reject;
    }
    std::int32_t mode = kFormByCode;
    EntryFormRun(mode);
    if (FieldTooLong(g)) return Step::Refuse;
    const std::int32_t e = g.ExpiryFieldIndex;
    if (e >= 0 && e < 21 && g.DateOrder == -2)
        g.FieldValueArray[e] = SwapExpiryPairs(g.FieldValueArray[e]);

    Str selector = "X";
    LoadSetFile(selector);
    if (!selector.empty() && selector[0] == '"') return Step::Refuse;
    const std::int32_t a = g.AmountFieldIndex;
    if (g.WorkString.rfind("R", 0) != 0 && s.screenFlag == 0 && a >= 0 && a < 21 &&
        g.FieldValueArray[a].empty()) {
        // The engine's own menus would let the clerk fill it; a request must bring it.
        return Step::Refuse;
    }
    return Step::SetUp;
}

Step SetUp(Frame& f) {
    DispatchModuleState& s = f.s;
    std::int32_t result = 0;
    s.scratchCreated = 0;  // the next top of a transaction starts a new scratch file
    s.setUp.selectionText = s.selectionText;
    s.setUp.storedRecord = s.fileRun != 0 && RunState().recordPending != 0 ? -1 : 0;
    TransactionEntryStep(result, s.setUp);
    s.setUp.storedRecord = 0;
    switch (result) {
        case 1:
            return Step::EndOfRun;
        case 2:
            return Step::T;
        case 3:
            return Step::BeforeCompletion;
        case 5:
            return Step::Gather;
        case 6:
            return Step::Held;
        case 4:
            return s.fileRun != 0 ? Step::AbandonRecord : Step::EndOfRun;
        case 7:
        case 8:
            // Without a run there is no record to write back or review.
            return s.fileRun == 0 ? Step::EndOfRun : result == 7 ? Step::WriteBack : Step::Review;
        default:
            return Step::FieldLoopStart;
    }
}

}  // namespace zov::dispatch
