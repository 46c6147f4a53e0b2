#include "dispatch/dispatcher.h"

#include <algorithm>
#include <memory>

#include "config/account_check.h"
#include "config/set_file_load.h"
#include "config/transaction_update.h"
#include "devices/customer_device.h"
#include "devices/pin_pad_dialogue.h"
#include "devices/pin_pad_link.h"
#include "dispatch/menu_runner.h"
#include "dispatch/request_pickup.h"
#include "entry/card_type_files.h"
#include "entry/code_lookup.h"
#include "entry/entry_form.h"
#include "entry/field_context.h"
#include "entry/field_entry.h"
#include "entry/field_letters.h"
#include "entry/help_lines.h"
#include "entry/screen_frame.h"
#include "entry/transaction_entry.h"
#include "entry/transaction_match.h"
#include "hostmsg/answer_handoff.h"
#include "hostmsg/answer_publish.h"
#include "hostmsg/prompts_options.h"
#include "hostmsg/receipt.h"
#include "hostmsg/reply_interpret.h"
#include "hostmsg/special_fields.h"
#include "hostmsg/transaction_snapshots.h"
#include "record/amounts_dates.h"
#include "record/answer_files.h"
#include "record/display.h"
#include "record/field_values.h"
#include "record/questions.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "record/status.h"
#include "review/status_listing.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/screen.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

// Where the routine goes next; the letters of the main program's entries and the inner steps.
enum class Step {
    Start,
    D,
    B,
    T,
    E,
    CodeCheck,
    SetUp,
    FieldLoopStart,
    ReEntry,
    ReEntryFromField,
    FieldLoop,
    AfterFields,
    BeforeCompletion,
    Held,
    Gather,
    Completion,
    Reject,
    Refuse,
    RunRecord,
    WriteBack,
    Review,
    AbandonRecord,
    Processed,
    EndOfPass,
    EndOfData,
    RunEnd,
    Finish,
    EndOfRequest,
    EndOfRun,
    Return,
};

// Far more steps than any transaction takes; a routine that keeps going round ends its request.
constexpr int kStepLimit = 10000;

bool StartsWithAny(const Str& code, const char* letters) {
    return !code.empty() && Str(letters).find(code[0]) != Str::npos;
}

bool InList(const Str& code, const char* list) {
    return code.size() == 2 && Str(list).find(code) != Str::npos;
}

bool EntryModeIs(const EngineGlobals& g, const char* letters) {
    return g.CurrentProcessorCode > 0 && g.CurrentProcessorCode < 256 &&
           Str(letters).find(static_cast<char>(g.CurrentProcessorCode)) != Str::npos;
}

void Queue(EngineGlobals& g, const char* steps) { g.ProgramChain = steps + g.ProgramChain; }

// The refusal of a request that cannot be taken: no approval, message 166, and the answer is
// built at the finish from that message.
void Refuse(EngineGlobals& g) {
    g.ApprovedFlag = 0;
    g.ExtensionValue3 = MsgText(kMsgRequestRefused);
    g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
    g.AnswerText.clear();
}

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

// Sums the amount fields in whole cents and shows the total line: message 30, "=", the amount
// prefix and the sum, right-justified in 38 columns, with a debit's extra amount over its start.
Str AmountTotalLine(EngineGlobals& g) {
    Str sum = "0";
    for (std::int32_t i = 0; i < g.FormFieldTotal && i < 21; ++i)
        if (g.FieldTypes[i] == 5) sum = StrSumInt(sum, AmountToCents(g.FieldValueArray[i]));
    Str extra = "0";
    const std::int32_t x = g.SecondAmountFieldIndex;
    if (g.FormKindD != 0 && g.WorkString != "DB" && x >= 0 && x < 21) {
        extra = AmountToCents(g.FieldValueArray[static_cast<std::size_t>(x)]);
        if (extra.empty()) extra = "0";
        sum = StrSumInt(sum, extra);
    }
    const Str shown = AmountDisplay(sum);
    if (g.FormKindD != 0 && g.FormFieldTotal >= 0 && g.FormFieldTotal < 27)
        g.FieldValueArray[g.FormFieldTotal] = shown;
    Str line =
        StrRight(Str(38, ' ') + MsgText(kMsgTotalWord) + "=" + g.AmountPrefixText + shown, 38);
    if (StrCompareNum(extra, "0") != 0) {
        const Str head = "(" + MsgText(kMsgExtraWord) + "=" + AmountDisplay(extra) + ")";
        line.replace(0, std::min<std::size_t>(20, head.size()), head, 0, 20);
    }
    // The prompt line shows the cardholder name's place; the name itself stays.
    const Str name = g.CardholderName;
    g.CardholderName = line;
    ShowPromptLine();
    g.CardholderName = name;
    return line;
}

// An abandoned edit of a run's record: no further pass follows unless the run is closing.
void AbandonRunRecord(DispatchModuleState& s) {
    if (s.closingFlag == 0) s.runPass = 12;
}

void Context(const char* name, std::int32_t mode) {
    Str key = name;
    TransactionSaveQueue(key, mode);
}

// The run's current record goes to the copy file as it was read (a record the run leaves for
// the next one without writing it back would otherwise be missing from the new data file).
void WriteRecordAsRead() {
    EngineGlobals& g = G();
    DataFileRunState& r = RunState();
    if (r.recordPending == 0) return;
    r.recordPending = 0;
    if (r.copyFileNumber == 0) return;
    const Str code = g.WorkString;
    const Str flag = g.ExtensionValue4;
    const auto fields = g.FieldValueArray;
    g.WorkString = r.recordCode;
    for (std::size_t i = 0; i < r.fileFields.size(); ++i) g.FieldValueArray[i] = r.fileFields[i];
    std::int32_t scramble = 0, extra = r.answerFileRun;
    WriteRecord(r.copyFileNumber, extra, scramble);
    g.WorkString = code;
    g.ExtensionValue4 = flag;
    g.FieldValueArray = fields;
}

// A record the run does not take goes to the copy file through RewriteFileRecord without edits,
// whatever flags its selection left (an unclassified record counts as approved, which the review
// modes would store as changed).
void WriteRecordUntaken(DataFileRunState& r) {
    if (r.rereadRun != 0) return;
    std::int32_t write = r.copyRun != 0 && r.copyFileNumber != 0 ? -1 : 0, keep = 0, approved = 0,
                 amountFlag = 0, result = 0, deleted = 0, second = 0;
    RewriteFileRecord(write, r.copyFileNumber, r.answerFileRun, keep, approved, amountFlag, result,
                      deleted, second);
}

// The next pass of the run, or none.
bool NextPass(DispatchModuleState& s) {
    const EngineGlobals& g = G();
    const DataFileRunState& r = RunState();
    // Mode "R" reads the same file whatever the pass: it has the one.
    if (s.runPass >= 12 || r.appendRun != 0 || g.CurrentProcessorCode == 'L' ||
        g.CurrentProcessorCode == 'R' || s.closingFlag != 0)
        return false;
    if (g.CurrentProcessorCode != 'H' || r.passFlag == 0)
        s.runPass = s.runPass == 5 ? 8 : s.runPass + 1;
    s.passState = -1;
    return true;
}

// Queues the processing of the run's current record ("2 1T", "2 1H" or "2H").
void QueueRunProcessing(EngineGlobals& g, DataFileRunState& r) {
    Str command;
    std::int32_t mode = 0;
    PinPadExchange(command, mode);
    if (g.ExchangeKind == 9) {
        Queue(g, "2 1T");
    } else if (g.ProcessorLetter == "d") {
        r.autoRun = -1;
        r.listRun = -1;
        Queue(g, "2 1H");
    } else {
        Queue(g, "2H");
    }
}

}  // namespace

DispatchModuleState& DispatchState() {
    EngineGlobals& g = G();
    if (!g.DispatchModule) g.DispatchModule = std::make_shared<DispatchModuleState>();
    return *g.DispatchModule;
}

std::int32_t& HeldLimit() { return DispatchState().setUp.currentRepeat; }

void AppendToScratchFile(std::int32_t& skipFlag, std::int32_t&) {
    if (skipFlag != 0) {
        skipFlag = 0;
        return;
    }
    Str name = MsgText(kMsgScratchFile);
    std::int32_t mode = kOpenAppend, number = 0, status = 0;
    FileOpen(name, mode, number, status);
    if (status != 0) return;
    const DispatchModuleState& s = DispatchState();
    std::int32_t extension = s.fileRun != 0 ? RunState().answerFileRun : 0, scramble = 0;
    WriteRecord(number, extension, scramble);
    FileClose(number);
}

void DispatchRequest() {
    EngineGlobals& g = G();
    DispatchModuleState& s = DispatchState();

    Step step = Step::Start;
    switch (static_cast<char>(g.ChainSubCode)) {
        case 'D':
            step = Step::D;
            break;
        case 'B':
            step = Step::B;
            break;
        case 'T':
            step = Step::T;
            break;
        case 'E':
            step = Step::E;
            break;
        case 'S':
            step = Step::FieldLoop;
            break;
        case 'A':
            step = Step::Reject;
            break;
        case 'H':
            step = Step::RunEnd;
            break;
        case 'P':
            g.CurrentProcessorCode = 0;
            RunState().recordApproved = -1;
            g.ApprovedFlag = -1;
            g.ExtensionValue3 = MsgText(kMsgPinReset);
            g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
            g.AnswerText.clear();
            step = Step::T;
            break;
        case 'X': {
            Str topic = "CMx";
            HelpScreen(topic);
            g.CurrentField = CodeListIndex("CMxCMX");
            s.savedCode = g.WorkString;
            g.WorkString = "TU";
            s.cmxEdit = -1;
            step = Step::ReEntryFromField;
            break;
        }
        default:
            break;
    }

    for (int guard = 0; step != Step::Return; ++guard) {
        if (guard > kStepLimit) {
            // A keyboard loop with nothing to take: end the request rather than spin.
            Queue(g, "U ");
            return;
        }
        switch (step) {
            case Step::Start:
                if (g.MenuChoice == 11) {
                    Queue(g, "m ");
                    return;
                }
                step = Step::D;
                break;

            case Step::D:
                if (!EntryModeIs(g, "xD")) {
                    const Str queued = g.ProgramChain;
                    MenuRunner(s.menuSelection, s.menuPrevious);
                    if (g.ProgramChain != queued) return;  // the runner queued a step
                    if (s.menuSelection < 0) {
                        step = Step::EndOfRequest;
                        break;
                    }
                    if (s.menuPrevious < 0) {  // the main menu was cancelled
                        Queue(g, "U ");
                        return;
                    }
                }
                s.selectionText = MsgText(kMsgSelectionText);
                if (g.CurrentProcessorCode == 'B')
                    s.selectionText += "0";
                else if (g.IndustryFoodOrBar == 0)
                    s.selectionText += "P";
                step = Step::B;
                break;

            case Step::B: {
                DataFileRunState& r = RunState();
                s.handedOver = 0;  // a request that ended while processing left it set
                SetRunFlags(r);
                s.fileRun = r.autoRun != 0 || r.listRun != 0 ? -1 : 0;
                if (s.fileRun != 0) {
                    // The files of a run that ended without its end step are let go; the data
                    // file stays as it was.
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
                    // A list run offers stored transactions: held "P" records before the first
                    // one it takes are none of them.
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
                step = Step::T;
                break;
            }

            case Step::T: {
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
                const std::int32_t connect = g.SessionOption;
                if ((connect <= 0 || connect == 3) && g.ExchangeKind != 9 && g.SwitchGPos != 2 &&
                    s.hostStepStarted == 0) {
                    Queue(g, "CE1E");
                    return;
                }
                step = Step::E;
                break;
            }

            case Step::E: {
                s.hostStepStarted = -1;
                // The host step leaves its processor's letter where the mode letter was: a
                // processor "D" or "d" must not send its finished transaction to the intake.
                const bool processed = s.handedOver != 0 || !EntryModeIs(g, "dD");
                s.handedOver = 0;
                if (processed && s.fileRun == 0) {
                    // The transaction has been processed.
                    if (g.EndOfRequestOption != 0)
                        step = Step::EndOfRequest;
                    else if (g.SwitchGPos != 0 || g.MenuRunFlag != 0)
                        step = Step::Finish;
                    else
                        step = Step::D;
                    break;
                }
                g.ExtensionValue3.clear();
                g.ExtensionValue3Length = 0;
                g.SecondApprovalFlag = 0;
                s.savedCodeNumber = g.TxnCodeNumber;
                if (s.fileRun != 0) {
                    step = Step::RunRecord;
                    break;
                }
                switch (RequestFilePickup()) {
                    case PickupNext::SetUp:
                        step = Step::SetUp;
                        break;
                    case PickupNext::MenuCode:
                        MenuCode(g);
                        step = Step::CodeCheck;
                        break;
                    case PickupNext::CodeCheck:
                        step = Step::CodeCheck;
                        break;
                    case PickupNext::HandOver: {
                        Str selector = "X";
                        LoadSetFile(selector);
                        g.WorkString = g.RequestPath;
                        Queue(g, "mA");
                        return;
                    }
                }
                break;
            }

            case Step::CodeCheck: {
                const Str code = g.WorkString;
                if (code.size() >= 2 && code[1] == '~') {
                    const std::size_t at = Str("CDG").find(code[0]);
                    g.CardTypeSlot = at == Str::npos ? 3 : 4 + static_cast<std::int32_t>(at);
                    Queue(g, "CS1P");
                    return;
                }
                g.CurrentProcessorCode = 'x';
                std::int32_t number = s.savedCodeValue;
                TxnCodeLookup(s.codeIndex, number);
                if (s.codeIndex == 0) {
                    s.engineRefused = 1;
                    step = Step::Reject;
                    break;
                }
                std::int32_t mode = kFormByCode;
                EntryFormRun(mode);
                if (FieldTooLong(g)) {
                    step = Step::Refuse;
                    break;
                }
                const std::int32_t e = g.ExpiryFieldIndex;
                if (e >= 0 && e < 21 && g.ExpiryOrderOption == -2)
                    g.FieldValueArray[e] = SwapExpiryPairs(g.FieldValueArray[e]);

                Str selector = "X";
                LoadSetFile(selector);
                if (!selector.empty() && selector[0] == '"') {
                    step = Step::Refuse;
                    break;
                }
                const std::int32_t a = g.AmountFieldIndex;
                if (g.WorkString.rfind("R", 0) != 0 && s.screenFlag == 0 && a >= 0 && a < 21 &&
                    g.FieldValueArray[a].empty()) {
                    // The engine's own menus would let the clerk fill it; a request must bring it.
                    step = Step::Refuse;
                    break;
                }
                step = Step::SetUp;
                break;
            }

            case Step::SetUp: {
                std::int32_t result = 0;
                s.scratchCreated = 0;  // the next top of a transaction starts a new scratch file
                s.setUp.selectionText = s.selectionText;
                s.setUp.storedRecord = s.fileRun != 0 && RunState().recordPending != 0 ? -1 : 0;
                TransactionEntryStep(result, s.setUp);
                s.setUp.storedRecord = 0;
                switch (result) {
                    case 1:
                        step = Step::EndOfRun;
                        break;
                    case 2:
                        step = Step::T;
                        break;
                    case 3:
                        step = Step::BeforeCompletion;
                        break;
                    case 5:
                        step = Step::Gather;
                        break;
                    case 6:
                        step = Step::Held;
                        break;
                    case 4:
                        step = s.fileRun != 0 ? Step::AbandonRecord : Step::EndOfRun;
                        break;
                    case 7:
                    case 8:
                        // Without a run there is no record to write back or review.
                        step = s.fileRun == 0 ? Step::EndOfRun
                               : result == 7  ? Step::WriteBack
                                              : Step::Review;
                        break;
                    default:
                        step = Step::FieldLoopStart;
                        break;
                }
                break;
            }

            case Step::FieldLoopStart: {
                if (g.FormFieldTotal >= 0 && g.FormFieldTotal < 27)
                    g.FieldValueArray[g.FormFieldTotal] = Str(g.FormFieldTotal, ' ');
                s.suppliedFields = 0;
                g.CurrentField = g.FirstEntryField;
                if (s.cmxEdit != 0) {
                    // The "CMx" edit has chosen its field.
                } else if (s.reEntryFlag != 0 && g.SwitchGPos == 0) {
                    g.CurrentField = g.ResponseFieldIndex;
                    CardTypeLines(Str());
                } else {
                    const Str& code = g.WorkString;
                    if (g.ExchangeKind == 9 ||
                        ((code == "D1" || g.AccountFieldIndex != -1) &&
                         (g.SwitchGPos != 0 || g.MenuRunFlag != 0) && code.rfind("R", 0) != 0))
                        s.suppliedFields = -1;
                }
                s.entry.action = -2;
                step = Step::FieldLoop;
                break;
            }

            case Step::ReEntry:
                if (g.HoldRecordsOption != 0) {
                    step = Step::T;
                    break;
                }
                CardTypeLines(Str());
                if (g.FormKindD != 0) g.AccountFieldIndex = -1;
                g.CurrentField = g.FieldCount - 1;
                if (g.CurrentField != g.ResponseFieldIndex) {
                    Str none;
                    std::int32_t cleared = 0;
                    NextApplicableField(-1, 0, none, none, none, cleared, 0, 0);
                }
                step = Step::ReEntryFromField;
                break;

            case Step::ReEntryFromField: {
                if (g.CurrentField >= 0 && g.CurrentField < 21)
                    SetRecordField(0, g.CurrentField, g.FieldValueArray[g.CurrentField]);
                std::int32_t flag = 0;
                PinPadArm(flag);
                Str track2 = g.Track2Text;
                FieldEntryLetters(g.CurrentField, s.entry.modeText1, s.entry.modeText2,
                                  s.entry.modeText3, track2);
                if (g.SwitchGPos != 0 && s.suppliedFields != 0) {
                    step = Step::Refuse;
                    break;
                }
                s.entry.action = -2;
                step = Step::FieldLoop;
                break;
            }

            case Step::FieldLoop: {
                if (g.CurrentField >= g.FieldCount) {
                    step = Step::AfterFields;
                    break;
                }
                s.entry.skipInput = s.suppliedFields;
                FieldEntry(s.entry);
                const std::int32_t action = s.entry.action;
                s.entry.action = 0;
                switch (action) {
                    case 1:
                        step = Step::SetUp;
                        break;
                    case 2:
                        step = Step::EndOfRun;
                        break;
                    case 3: {
                        // The entry step reports every accepted field with 3; only while a
                        // list run offers its records does it start the automatic run.
                        DataFileRunState& r = RunState();
                        if (s.fileRun == 0 || r.listRun == 0) {
                            Str none;
                            std::int32_t cleared = 0;
                            NextApplicableField(1, -1, none, none, none, cleared, -1, -1);
                            g.EntryCursor = 0;  // typing starts at the front of the new field
                            break;
                        }
                        // The automatic run: this record is the model of the records it enters.
                        r.listRun = 0;
                        r.autoRun = -1;
                        for (std::size_t i = 0; i < r.modelRecord.size(); ++i)
                            r.modelRecord[i] = g.FieldValueArray[i];
                        g.WorkString = r.runCode;
                        s.passState = r.rereadRun != 0 ? 1 : -1;
                        step = Step::T;
                        break;
                    }
                    case 4:
                        // Without a file run the abandoned entry refuses the request.
                        if (s.fileRun != 0) {
                            step = Step::AbandonRecord;
                        } else {
                            step = Step::Reject;
                        }
                        break;
                    case 5:
                        step = Step::EndOfRequest;
                        break;
                    case 6:
                        step = Step::Held;
                        break;
                    case 7:
                        if (g.ProgramChain.rfind("m ", 0) != 0) Queue(g, "P ");
                        return;
                    case 8:
                    case 9:
                        return;
                    case 10:
                        Queue(g, "CE1S");
                        return;
                    case 11:
                        if (s.cmxEdit != 0) {
                            if (g.CurrentField >= 0 && g.CurrentField < 21)
                                g.FieldValueArray[g.CurrentField].clear();
                            step = Step::Completion;
                        } else {
                            if (s.reEntryFlag != 1 && !s.savedCode.empty())
                                g.WorkString = s.savedCode;
                            s.reEntryFlag = 0;
                            step = Step::B;
                        }
                        break;
                    default:
                        break;  // the field is done: the next one
                }
                break;
            }

            case Step::AfterFields: {
                if ((g.IndustryGasKind != 0 || g.FormKindD != 0) && g.FormKind >= 1 &&
                    g.FormKind != 6)
                    s.totalLine = AmountTotalLine(g);
                if (s.fileRun != 0) {
                    const Str confirm = FieldByCode("CMy", s.referenceText);
                    if ((InList(g.WorkString, "BC FR FT GS IC RE SB SD SO UU") &&
                         s.referenceText != g.FieldValueArray[0]) ||
                        confirm != s.referenceText) {
                        step = Step::EndOfRun;
                        break;
                    }
                }
                step = Step::BeforeCompletion;
                break;
            }

            case Step::BeforeCompletion: {
                if (s.fileRun != 0) {
                    if (g.CardRangeFlag == 1)
                        step = Step::Held;
                    else if (RunState().recordApproved != 0 &&
                             (EntryModeIs(g, "OXYC") || RunState().secondFlag != 0 || g.FormKindC == 0))
                        step = Step::WriteBack;
                    else
                        step = Step::Review;
                    break;
                }
                const Str& code = g.WorkString;
                const std::int32_t slot = g.CardTypeSlot;
                const bool processorP =
                    slot >= 0 && slot < 12 && g.SettleProcessorLetters[slot] == 'P';
                if (StrLen(g.FieldValueArray[5]) == 6 && processorP && g.FormKind == 5) {
                    g.BatchNumberText = g.FieldValueArray[5];
                    step = Step::Completion;
                    break;
                }
                if ((g.ExchangeKind != 9 && g.ReceiptTextOption == 0 && EntryModeIs(g, "OXY")) ||
                    (EntryModeIs(g, "dD") && g.FormKind == 8) ||
                    (g.FormKind == 5 && code != "CH")) {
                    std::int32_t result = -1;
                    TransactionFileUpdate(result, code);
                }
                step = g.SecondApprovalFlag == 0 &&
                               (StartsWithAny(code, "P") || g.CardRangeFlag == 1) && code != "C6"
                           ? Step::Held
                           : Step::Completion;
                break;
            }

            case Step::Held: {
                std::int32_t answer = -1;
                if (s.heldCount >= HeldLimit()) {
                    if (s.heldCount < 99 && g.CardRangeFlag == 1) {
                        answer = AskClerk(kMsgHoldMore);
                        if (s.fileRun == 0 && answer == -2) {
                            if (s.closingFlag == 0) s.runPass = 12;
                            step = Step::EndOfRun;
                            break;
                        }
                    } else {
                        answer = 0;
                    }
                }
                if (answer != -1) {
                    step = Step::Gather;
                    break;
                }
                std::int32_t unused = 0;
                AppendToScratchFile(s.scratchSkip, unused);
                for (Str& field : g.FieldValueArray) field.clear();
                if (!StartsWithAny(g.WorkString, "P")) {
                    const std::int32_t slot = g.CardTypeSlot;
                    g.WorkString = "P" + Str(1, static_cast<char>('0' + slot));
                    std::int32_t mode = kFormByCodeDrawn;
                    EntryFormRun(mode);
                    g.CardTypeSlot = slot;
                }
                if (s.heldCount < HeldLimit()) {
                    // Outside a data-file run no file is open and the set-up takes the next
                    // transaction as it comes; file number 0 would read the code text instead.
                    if (s.runFileNumber > 0) {
                        std::int32_t readMode = s.runExtraLine != 0 ? -1 : 0;
                        ReadRecord(s.runFileNumber, readMode);
                    }
                } else if (s.fileRun != 0) {
                    s.passState = 2;
                }
                ++s.heldCount;
                step = Step::SetUp;
                break;
            }

            case Step::Gather: {
                if (g.CardRangeFlag == 1) {
                    if (HeldLimit() > 0 || s.heldCount > 0) {
                        std::int32_t unused = 0;
                        AppendToScratchFile(s.scratchSkip, unused);
                        Str name = MsgText(kMsgScratchFile);
                        std::int32_t mode = kOpenRead, number = 0, status = 0;
                        FileOpen(name, mode, number, status);
                        if (status == 0) {
                            std::int32_t readMode = s.fileRun != 0 && RunState().answerFileRun != 0
                                                        ? kReadContinuation
                                                        : kReadReplace;
                            ReadRecord(number, readMode);
                            FileClose(number);
                        }
                        std::int32_t formMode = kFormByCodeDrawn;
                        EntryFormRun(formMode);
                        const std::int32_t c = g.AccountFieldIndex;
                        if (c >= 0 && c < 21) {
                            Str account = g.FieldValueArray[static_cast<std::size_t>(c)];
                            AccountNumberCheck(account);
                        }
                        g.TxnCodeNumber = s.savedCodeNumber;
                        for (g.CurrentField = 0;
                             g.CurrentField < g.FormFieldTotal - 1 && g.CurrentField < 21;
                             ++g.CurrentField)
                            SetRecordField(0, g.CurrentField, g.FieldValueArray[g.CurrentField]);
                    }
                    const std::int32_t last = g.FormFieldTotal - 1;
                    if (last >= 0 && last < 27) g.FieldValueArray[last] = StrFromInt(s.heldCount);
                }
                step = s.fileRun != 0 ? Step::Review : Step::Completion;
                break;
            }

            case Step::Completion: {
                const Str code = g.WorkString;
                if (s.cmxEdit != 0) {
                    std::int32_t result = -1;
                    TransactionFileUpdate(result, code);
                    s.cmxEdit = 0;  // the edit ends with its transaction, not with the next one
                }
                const bool pin =
                    (StartsWithAny(code, "D") && !InList(code, "DkDfDsDtDv") && g.FormKindD != 0) ||
                    (StartsWithAny(code, "E") && code != "Et" && g.FormKindE != 0) ||
                    (g.IndustryGasKind != 0 && g.FormKindC != 0 && g.AuxDeviceActive != 0);
                if (pin) {
                    Str options;
                    std::int32_t failure = 0;
                    PinPadCardAndPin(options, failure);
                    if (failure != 0) {
                        g.ApprovedFlag = 0;
                        g.AnswerText = "N";
                        g.ExtensionValue3 = "ABORT";
                        g.ExtensionValue3Length = 5;
                        if (g.FieldCount == 0) {
                            step = Step::EndOfRun;
                        } else if (s.screenFlag == 0 || failure == 1) {
                            step = Step::T;
                        } else if (failure == 2) {
                            step = Step::Reject;
                        } else if (failure == 3) {
                            g.RejectText = MsgText(kMsgPinRefused);
                            g.RejectTextLen = StrLen(g.RejectText);
                            g.AccountFieldIndex = -1;
                            step = Step::Reject;
                        }
                        if (step != Step::Completion) break;
                    }
                }
                if (g.FormKind == 5 && g.FormKindD != 0) {
                    std::int32_t result = -1;
                    TransactionFileUpdate(result, code);
                    if (result == 0) {
                        g.ApprovedFlag = 0;
                        g.ExtensionValue3 = MsgText(kMsgNotPosted);
                        g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
                        g.AnswerText.clear();
                        ShowMessage(g.ExtensionValue3, -1, 0);
                        step = Step::T;
                        break;
                    }
                }
                Str command;
                std::int32_t mode = 0;
                PinPadExchange(command, mode);
                Queue(g, "2 ");
                g.ApprovedFlag = 0;
                s.hostStepStarted = 0;
                s.handedOver = -1;
                return;
            }

            case Step::Reject:
                g.AnswerText = "N" + StrLeft(g.RejectText, g.RejectTextLen);
                if (g.SwitchGPos != 0 || (s.suppliedFields != 0 && g.MenuRunFlag != 0)) {
                    step = Step::Finish;
                    break;
                }
                if (g.DeviceType == 2 || g.DeviceType == 4) {
                    std::int32_t mode = kDeviceSend, counter = 0;
                    Str text(1, '\n');
                    CustomerDevice(mode, counter, text);
                }
                {
                    const std::int32_t approval = CodeListIndex("Apv");
                    const bool referral = StrFind(g.ExtensionValue3, MsgText(kMsgReferral)) > 0;
                    const bool field17No = g.MerchantField17Flag == 0;
                    if ((EntryModeIs(g, "OBXYCT") && (approval == -1 || !referral)) ||
                        (g.PurchaseCardMode != 0 && field17No) || g.FieldCount < 2) {
                        CardTypeLines(Str());
                        if (!g.ExtensionValue3.empty()) {
                            Str key;
                            KeyboardInputStub(key, Str(), 0, 0, 1);
                        }
                        step = g.FieldCount >= 2 ? Step::B : Step::EndOfRun;
                        break;
                    }
                    if (approval != -1) {
                        s.reEntryFlag = 1;
                        g.ExtensionValue3 = s.keptStatusText;
                        g.ExtensionValue3Length = StrLen(g.ExtensionValue3);
                        DataFileRunState& r = RunState();
                        if (s.fileRun == 0) {
                            if (!s.savedCode.empty()) g.WorkString = s.savedCode;
                        } else {
                            if (!r.runCode.empty()) g.WorkString = r.runCode;
                            r.recordCode = g.WorkString;
                        }
                        if (s.fileRun != 0 && EntryModeIs(g, "XY")) {
                            // Re-entered, the record comes back through the processed step.
                            r.autoRun = -1;
                            r.listRun = 0;
                            s.passState = 0;
                            r.resultFlag = -1;
                        }
                    } else if ((g.FormKind == 1 || g.FormKind == 2 || g.FormKind >= 7) &&
                               !field17No && referral) {
                        s.reEntryFlag = -1;
                        s.savedCode = g.WorkString;
                        g.WorkString = "C5";
                        std::int32_t mode = kFormByCodeDrawn;
                        EntryFormRun(mode);
                        std::int32_t number = -1;
                        TxnCodeLookup(s.codeIndex, number);
                        if (s.codeIndex > 0) {
                            step = Step::SetUp;
                            break;
                        }
                        g.WorkString = s.savedCode;
                        mode = kFormByCodeDrawn;
                        EntryFormRun(mode);
                    }
                }
                step = Step::ReEntry;
                break;

            case Step::Refuse:
                Refuse(g);
                s.engineRefused = 1;
                step = Step::T;
                break;

            case Step::EndOfRun:
                if (s.fileRun != 0) CloseRunFiles(s.runFileNumber, false);
                s.fileRun = 0;
                g.CurrentProcessorCode = -1;
                if (g.ExchangeKind == 9 || g.SwitchGPos == 0) {
                    step = Step::T;
                    break;
                }
                step = Step::EndOfRequest;
                break;

            case Step::Finish: {
                g.TxnCodeNumber = s.savedCodeNumber;
                const Str letter = AnswerVerdictLetter(g.ApprovedFlag);
                if (StrLen(StrLTrim(g.AnswerText)) < 2 && s.engineRefused != 0) {
                    // The refusal message is the engine's own: read as a host reply it would
                    // gain an address-verification word.
                    g.AnswerText = letter + StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
                } else if (StrLen(StrLTrim(g.AnswerText)) < 2) {
                    Str reply, extra;
                    std::int32_t resultClass = g.ApprovedFlag != 0 ? -1 : 0;
                    InterpretHostResponse(reply, resultClass, extra);
                    g.AnswerText = letter + reply;
                }
                const Str counted = StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
                Str result;
                // The host's own reply carries no verdict letter for the hand-over to take off.
                const bool bareReply = g.ExchangeKind == 0 && g.KeyboardField0Mode >= 2;
                if (bareReply)
                    result = counted;
                else if (g.ExchangeKind != 0 && g.ReceiptTextOption != 0)
                    result = letter + counted;
                else
                    result = g.AnswerText;
                s.statusLine = "keystuff1 " + StrFromInt(g.SwitchGPos) +
                               StrFromInt(g.KeyboardField0Mode) + result + "|" + g.ExtensionValue3 +
                               "|" + g.AnswerText + "|";
                ShowStatus(s.statusLine);
                if (!result.empty() && g.ExchangeKind != 9 && g.KeyboardField0Mode < 2 &&
                    g.KeyboardField0Mode != -1) {
                    QueueTypeAhead(result);
                } else if (g.SwitchGPos != 0) {
                    Str text = bareReply ? result : StrMidFrom(result, 2);
                    PublishAnswer(text, g.ApprovedFlag);
                }
                s.keptStatusText = g.ExtensionValue3;
                s.engineRefused = 0;
                g.ExtensionValue3.clear();
                g.ExtensionValue3Length = 0;
                g.SecondApprovalFlag = 0;
                step = Step::EndOfRequest;
                break;
            }

            case Step::EndOfRequest:
                s.engineRefused = 0;
                if ((g.SwitchGPos != 0 || g.EndOfRequestOption != 0) && g.ExchangeKind != 9) {
                    Queue(g, g.SwitchGPos == 2 && g.SessionOption > 0 ? "u " : "U ");
                } else if (g.ProgramChain.rfind("m ", 0) != 0) {
                    Queue(g, "P ");
                }
                return;

            case Step::RunRecord: {
                DataFileRunState& r = RunState();
                WriteRecordAsRead();
                // A reread run goes on reading the file it has open; its first pass has none yet.
                const bool firstRead = s.passState == 1 && r.rereadRun != 0 &&
                                       s.runFileNumber == 0 && r.passOpened == 0;
                if (s.passState == -1 || firstRead) {
                    if (!OpenRunPass(s.runPass, s.runFileNumber)) {
                        step = Step::EndOfPass;
                        break;
                    }
                    s.passState = 1;
                }
                if (s.runFileNumber == 0 || FileEof(s.runFileNumber) != 0) {
                    r.copyComplete = -1;
                    step = r.autoRun != 0 && g.CurrentProcessorCode != 'R' &&
                                   r.keyBuffer.find('\x1b') == Str::npos && r.foundRecord == 0
                               ? Step::EndOfData
                               : Step::EndOfPass;
                    break;
                }
                guard = 0;  // a run goes round once per record: a long file is no endless loop
                std::int32_t taken = 0, codeValue = 0;
                // Records the selection reads and passes over stay in the file, in their place.
                const auto keepPassedOver = [&r, &g] {
                    for (std::size_t i = 0; i < r.fileFields.size(); ++i)
                        r.fileFields[i] = g.FieldValueArray[i];
                    WriteRecordUntaken(r);
                };
                ReadMatchingRecord(s.selectionText, s.scratchSkip, taken, r.recordApproved,
                                   s.runFileNumber, r.answerFileRun, r.recordCode, codeValue,
                                   keepPassedOver);
                for (std::size_t i = 0; i < r.fileFields.size(); ++i)
                    r.fileFields[i] = g.FieldValueArray[i];
                r.resultFlag = 0;
                r.recordTaken = taken;
                if (r.recordCode.empty()) break;  // an empty line, or the end of the file
                if (taken != 0) ++r.takenCount;

                if (taken == 0) {
                    r.keyBuffer.clear();
                    step = Step::WriteBack;
                    break;
                }
                std::int32_t formMode = kFormByCode;
                EntryFormRun(formMode);
                r.recordPending = -1;
                if (r.autoRun != 0) {
                    r.foundRecord = -1;
                    if (g.CurrentProcessorCode == 'R') {
                        Context("BP", kSaveSnapshot);
                        Str key;
                        std::int32_t row = 99, printer = g.ReportToPrinter;
                        ListStatusText(key, row, printer);
                        row = -1;
                        ListStatusText(key, row, printer);
                        Context("BP", kRestoreAndFree);
                    }
                    step = Step::WriteBack;
                    break;
                }
                const std::int32_t c = g.AccountFieldIndex;
                if (c >= 0 && c < 21) {
                    Str account = g.FieldValueArray[static_cast<std::size_t>(c)];
                    AccountNumberCheck(account);
                }
                step = Step::SetUp;
                break;
            }

            case Step::WriteBack: {
                DataFileRunState& r = RunState();
                g.WorkString = r.recordCode;
                if (r.rereadRun == 0) {
                    if (r.recordTaken == 0) {
                        WriteRecordUntaken(r);
                    } else if (s.reEntryFlag != 1) {
                        std::int32_t write = r.copyRun != 0 && r.copyFileNumber != 0 ? -1 : 0;
                        RewriteFileRecord(write, r.copyFileNumber, r.answerFileRun, r.keepStored,
                                          r.recordApproved, r.amountFlag, r.resultFlag,
                                          r.deletedFlag, r.secondFlag);
                        r.recordPending = 0;
                    }
                    // Held records are copied once, after the record they went on with.
                    if (g.FormKind < 7 && g.CardRangeFlag == 1) {
                        if (r.copyRun != 0 && s.heldCount > 0) CopyHeldRecords(r.answerFileRun);
                        s.heldCount = 0;
                    }
                }
                if (r.resultFlag != 0) {
                    step = Step::Processed;
                } else if (r.keyBuffer.find('\x1b') != Str::npos) {
                    AbandonRunRecord(s);
                    step = Step::EndOfPass;
                } else {
                    step = Step::T;
                }
                break;
            }

            case Step::Review: {
                DataFileRunState& r = RunState();
                r.keyBuffer.clear();
                const bool review =
                    !EntryModeIs(g, "OXYTC") && r.appendRun == 0 && g.FormKindC != 0 &&
                    (r.deletedFlag == 0 ||
                     (r.secondFlag != 0 && (r.resultFlag == 0 || r.recordApproved == 0)));
                if (!review) {
                    step = Step::WriteBack;
                    break;
                }
                const Str code = g.WorkString;
                std::int32_t answer = 0;
                if (code.size() >= 2 && static_cast<unsigned char>(code[1]) > 96) {
                    ShowPromptMessage(kMsgPressKey, 0);
                    Str key;
                    KeyboardInputStub(key, Str(), 0, 0, 1);
                } else {
                    const std::int32_t a = g.AmountFieldIndex;
                    if (g.CurrentProcessorCode == 'C' && a >= 0 && a < 21) {
                        const std::int32_t order = StrCompareNum(
                            AmountToCents(g.FieldValueArray[static_cast<std::size_t>(a)]),
                            StrMidFrom(g.ExtensionValue4, 2));
                        if (order != 0) {
                            const Str name = g.CardholderName;
                            g.CardholderName =
                                MsgText(kMsgAmountDiffers) +
                                MsgText(order < 0 ? kMsgAmountSmaller : kMsgAmountLarger);
                            ShowPromptLine();
                            g.CardholderName = name;
                        }
                    }
                    for (;;) {
                        const Str letter = StrLeft(g.ExtensionValue4, 1);
                        answer = AskClerk(letter == "N" ? kMsgSendAgain : kMsgReceiptAgain);
                        if (answer != -1) break;
                        if (letter == "N") {
                            s.passState = -1;
                            g.BatchNumberText.clear();
                            WriteRecordAsRead();
                            if (!(r.rereadRun != 0 || r.copyRun == 0 ||
                                  (g.ReceiptTextOption != 0 && EntryModeIs(g, "YOcXTC")))) {
                                // The rest of the file goes to the copy, the held "P"
                                // records that follow to a new scratch file.
                                CopyRemainingLines(s.runFileNumber, g.CardRangeFlag == 1);
                                r.copyComplete = -1;
                                if (g.ExchangeKind != 9) CloseRunFiles(s.runFileNumber, true);
                            }
                            QueueRunProcessing(g, r);
                            return;
                        }
                        BuildReceipt(letter == "A" ? Str("R") : letter);
                    }
                }
                if (answer == 2 || answer == -2) r.keyBuffer = "\x1b";
                step = Step::WriteBack;
                break;
            }

            case Step::AbandonRecord: {
                DataFileRunState& r = RunState();
                g.WorkString = r.recordCode;
                for (std::size_t i = 0; i < r.fileFields.size(); ++i)
                    g.FieldValueArray[i] = r.fileFields[i];
                g.ApprovedFlag = 0;
                // Each flag its own variable: the routine sets the amount flag, which must not
                // turn into an approved, deleted or second flag of the record.
                std::int32_t write = r.copyRun != 0 && r.copyFileNumber != 0 ? -1 : 0, keep = 0,
                             approved = 0, amountFlag = 0, result = 0, deleted = 0, second = 0;
                RewriteFileRecord(write, r.copyFileNumber, r.answerFileRun, keep, approved,
                                  amountFlag, result, deleted, second);
                r.recordPending = 0;
                AbandonRunRecord(s);
                step = Step::T;
                break;
            }

            case Step::Processed: {
                DataFileRunState& r = RunState();
                const std::int32_t count = g.FormFieldTotal;
                const std::int32_t a = g.AmountFieldIndex;
                if (r.secondFlag != 0) {
                    if (count + 1 <= 26)
                        g.FieldValueArray[static_cast<std::size_t>(count + 1)] =
                            StrLeft(g.ExtensionValue3, g.ExtensionValue3Length);
                    if (a >= 0 && a < 21 && count + 2 <= 26)
                        g.FieldValueArray[static_cast<std::size_t>(count + 2)] =
                            r.fileFields[static_cast<std::size_t>(a)];
                } else if (count > 0 && g.ReceiptTextOption == 0 && s.closingFlag == 0) {
                    std::int32_t approval = g.ResponseFieldIndex;
                    if (approval == -1) {
                        const std::int32_t last = count - 1;
                        if (last < 21 &&
                            g.FieldTypes[static_cast<std::size_t>(last)] == kFieldTypeLabel &&
                            g.FieldCodes[static_cast<std::size_t>(last)][0] != "CMz") {
                            approval = last;
                        } else if (count <= 20) {
                            approval = count;
                            ++g.FormFieldTotal;
                        }
                    }
                    // The interpretation's class becomes the record's approved mark.
                    Str reply, extra;
                    InterpretHostResponse(reply, r.recordApproved, extra);
                    if (approval >= 0 && approval <= 20)
                        g.FieldValueArray[static_cast<std::size_t>(approval)] = StrLeft(reply, 6);
                }
                if ((EntryModeIs(g, "OXYCT") && g.ReceiptTextOption != 0) || r.copyRun != 0)
                    r.listRun = -1;
                QueueRunProcessing(g, r);
                return;
            }

            case Step::EndOfPass: {
                DataFileRunState& r = RunState();
                WriteRecordAsRead();
                // The copy must hold the whole file before it may take the file's place.
                if (r.copyFileNumber != 0 && s.runFileNumber != 0) {
                    CopyRemainingLines(s.runFileNumber);
                    r.copyComplete = -1;
                }
                const bool opened = r.passOpened != 0;
                if (opened) r.runOpened = -1;
                CloseRunFiles(s.runFileNumber, opened);
                if (NextPass(s)) {
                    step = Step::T;
                    break;
                }
                // A run of several passes ends as a run that read a file when any pass did.
                if (r.runOpened == 0) {
                    ShowMessageNum(kMsgNoRunData, -1, 0);
                    step = Step::EndOfRun;
                    break;
                }
                if (!(r.autoRun != 0 && r.foundRecord != 0)) ShowMessageNum(kMsgNotPosted, -1, 0);
                // The run ends here rather than starting over at B with its saved code: with the
                // same mode letter it would read the same files again, without end.
                step = Step::RunEnd;
                break;
            }

            case Step::EndOfData: {
                DataFileRunState& r = RunState();
                if (r.passOpened != 0) r.runOpened = -1;
                CloseRunFiles(s.runFileNumber, r.passOpened != 0);
                if (NextPass(s)) {
                    step = Step::T;
                    break;
                }
                std::int32_t answer = 0;
                if (r.mergeRun != 0 && !g.FieldValueArray[0].empty())
                    answer = AskClerk(kMsgMergeNewRecord);
                else
                    ShowMessageNum(kMsgNotPosted, -1, 0);
                if (answer != -1) {
                    step = Step::RunEnd;
                    break;
                }
                r.passOpened = -1;
                r.foundRecord = -1;
                g.WorkString = r.recordCode;
                for (std::size_t i = 0; i < r.modelRecord.size(); ++i)
                    g.FieldValueArray[i] = r.modelRecord[i];
                step = Step::FieldLoopStart;
                break;
            }

            case Step::RunEnd: {
                // Entry H: the run's files are closed and a complete copy takes the data file's
                // place; the records not read yet go to the copy first.
                DataFileRunState& r = RunState();
                if (s.fileRun == 0) {
                    step = Step::EndOfRun;
                    break;
                }
                WriteRecordAsRead();
                if (r.copyFileNumber != 0 && s.runFileNumber != 0) {
                    CopyRemainingLines(s.runFileNumber);
                    r.copyComplete = -1;
                }
                CloseRunFiles(s.runFileNumber, r.passOpened != 0);
                std::int32_t position = s.runPass;
                CardTypeDataFileName(position, r.passFlag);
                g.WorkString = r.runCode;
                std::int32_t mode = kFormByCodeDrawn;
                EntryFormRun(mode);
                g.TxnCodeNumber = r.runCodeNumber;
                step = Step::EndOfRun;
                break;
            }

            case Step::Return:
                return;
        }
    }
}

}  // namespace zov
