#pragma once
// The steps of program "1" (dispatch/dispatcher.h). DispatchRequest goes from step to step: each
// does its share of the transaction on the state of the entry and names the step that follows,
// Step::Return to end the entry. Only the dispatcher's own files include this.
#include <cstdint>

#include "dispatch/dispatcher.h"
#include "runtime/engine_globals.h"
#include "runtime/str_runtime.h"

namespace zov::dispatch {

// The letters of the main program's entries and the inner steps.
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

// What the steps of one entry share: the engine's globals, the dispatcher's state between its
// entries, and the steps taken so far (a file run counts them from its latest record).
struct Frame {
    EngineGlobals& g;
    DispatchModuleState& s;
    int rounds = 0;
};

inline bool StartsWithAny(const Str& code, const char* letters) {
    return !code.empty() && Str(letters).find(code[0]) != Str::npos;
}

inline bool InList(const Str& code, const char* list) {
    return code.size() == 2 && Str(list).find(code) != Str::npos;
}

inline bool EntryModeIs(const EngineGlobals& g, const char* letters) {
    return g.CurrentProcessorCode > 0 && g.CurrentProcessorCode < 256 &&
           Str(letters).find(static_cast<char>(g.CurrentProcessorCode)) != Str::npos;
}

inline void Queue(EngineGlobals& g, const char* steps) { g.ProgramChain = steps + g.ProgramChain; }

// Intake: the entry letters, the menu, the top of a transaction, the code check and the set-up
// (dispatch_intake.cpp).
Step EntryP(Frame& f);
Step EntryX(Frame& f);
Step Start(Frame& f);
Step EntryD(Frame& f);
Step EntryB(Frame& f);
Step EntryT(Frame& f);
Step EntryE(Frame& f);
Step CodeCheck(Frame& f);
Step SetUp(Frame& f);

// The entry form's fields, the amount total and the held transactions (dispatch_fields.cpp).
Step FieldLoopStart(Frame& f);
Step ReEntry(Frame& f);
Step ReEntryFromField(Frame& f);
Step FieldLoop(Frame& f);
Step AfterFields(Frame& f);
Step BeforeCompletion(Frame& f);
Step Held(Frame& f);
Step Gather(Frame& f);

// The hand-off to the completion step, the rejection and refusal, and the answer at the finish
// (dispatch_finish.cpp).
Step Completion(Frame& f);
Step Reject(Frame& f);
Step Refuse(Frame& f);
Step EndOfRun(Frame& f);
Step Finish(Frame& f);
Step EndOfRequest(Frame& f);

// A run over a data file, record by record (dispatch_file_run.cpp).
Step RunRecord(Frame& f);
Step WriteBack(Frame& f);
Step Review(Frame& f);
Step AbandonRecord(Frame& f);
Step Processed(Frame& f);
Step EndOfPass(Frame& f);
Step EndOfData(Frame& f);
Step RunEnd(Frame& f);

}  // namespace zov::dispatch
