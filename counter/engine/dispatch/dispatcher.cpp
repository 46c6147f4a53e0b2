#include "dispatch/dispatcher.h"

#include <memory>

#include "config/account_check.h"
#include "config/code_lookup.h"
#include "config/entry_form.h"
#include "devices/customer_device.h"
#include "devices/pin_pad_dialogue.h"
#include "devices/pin_pad_link.h"
#include "dispatch/data_file_runs.h"
#include "dispatch/dispatch_steps.h"
#include "dispatch/menu_runner.h"
#include "dispatch/request_pickup.h"
#include "entry/card_type_files.h"
#include "entry/field_entry.h"
#include "entry/field_letters.h"
#include "entry/help_lines.h"
#include "entry/transaction_entry.h"
#include "entry/transaction_match.h"
#include "entry/transaction_update.h"
#include "hostmsg/answer_handoff.h"
#include "hostmsg/answer_publish.h"
#include "hostmsg/prompts_options.h"
#include "hostmsg/receipt.h"
#include "hostmsg/reply_interpret.h"
#include "hostmsg/special_fields.h"
#include "record/answer_files.h"
#include "record/display.h"
#include "record/field_values.h"
#include "record/questions.h"
#include "record/record_helpers.h"
#include "record/record_line.h"
#include "record/screen_frame.h"
#include "record/status.h"
#include "review/status_listing.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"
#include "setfile/set_file_load.h"

namespace zov {
namespace dispatch {
namespace {

// Far more steps than any transaction takes; a routine that keeps going round ends its request.
constexpr int kStepLimit = 10000;

// The step an entry letter starts at.
Step EntryStep(Frame& f) {
    switch (static_cast<char>(f.g.ChainSubCode)) {
        case 'D':
            return Step::D;
        case 'B':
            return Step::B;
        case 'T':
            return Step::T;
        case 'E':
            return Step::E;
        case 'S':
            return Step::FieldLoop;
        case 'A':
            return Step::Reject;
        case 'H':
            return Step::RunEnd;
        case 'P':
            return EntryP(f);
        case 'X':
            return EntryX(f);
        default:
            return Step::Start;
    }
}

Step RunStep(Step step, Frame& f) {
    switch (step) {
        case Step::Start:
            return Start(f);
        case Step::D:
            return EntryD(f);
        case Step::B:
            return EntryB(f);
        case Step::T:
            return EntryT(f);
        case Step::E:
            return EntryE(f);
        case Step::CodeCheck:
            return CodeCheck(f);
        case Step::SetUp:
            return SetUp(f);
        case Step::FieldLoopStart:
            return FieldLoopStart(f);
        case Step::ReEntry:
            return ReEntry(f);
        case Step::ReEntryFromField:
            return ReEntryFromField(f);
        case Step::FieldLoop:
            return FieldLoop(f);
        case Step::AfterFields:
            return AfterFields(f);
        case Step::BeforeCompletion:
            return BeforeCompletion(f);
        case Step::Held:
            return Held(f);
        case Step::Gather:
            return Gather(f);
        case Step::Completion:
            return Completion(f);
        case Step::Reject:
            return Reject(f);
        case Step::Refuse:
            return Refuse(f);
        case Step::RunRecord:
            return RunRecord(f);
        case Step::WriteBack:
            return WriteBack(f);
        case Step::Review:
            return Review(f);
        case Step::AbandonRecord:
            return AbandonRecord(f);
        case Step::Processed:
            return Processed(f);
        case Step::EndOfPass:
            return EndOfPass(f);
        case Step::EndOfData:
            return EndOfData(f);
        case Step::RunEnd:
            return RunEnd(f);
        case Step::Finish:
            return Finish(f);
        case Step::EndOfRequest:
            return EndOfRequest(f);
        case Step::EndOfRun:
            return EndOfRun(f);
        case Step::Return:
            break;
    }
    return Step::Return;
}

}  // namespace
}  // namespace dispatch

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
    using dispatch::Step;
    dispatch::Frame f{G(), DispatchState()};
    for (Step step = dispatch::EntryStep(f); step != Step::Return; ++f.rounds) {
        if (f.rounds > dispatch::kStepLimit) {
            // A keyboard loop with nothing to take: end the request rather than spin.
            dispatch::Queue(f.g, "U ");
            return;
        }
        step = dispatch::RunStep(step, f);
    }
}

}  // namespace zov
