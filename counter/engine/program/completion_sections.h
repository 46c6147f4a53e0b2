#pragma once
// The sections of the completion step, shared by its source files. Each section does its part
// and says which one runs next; Section::Return ends the call.
#include <vector>

#include "program/completion_codes.h"
#include "program/completion_state.h"

namespace zov::completion {

enum class Section {
    Return,
    Default,
    Send,             // entry H: through program "A" and the host
    ModuleResult,     // entry Q
    ErrorCompletion,  // a positive result class becomes the reply's message
    Completion,       // entry R
    Finish,           // entry T
    HostDecision,     // entry A
    Reply,            // entry N
    Interpret,        // entry X
    NoReply,
    Debit,
    OutcomeMessage,
    NotApproved,
    Receipt,
    OutcomeDisplay,
    Tail,
    AfterOutcome,
    Store,
    Utility,
};

void Queue(EngineGlobals& g, const Str& steps);
void SetReply(EngineGlobals& g, const Str& text);
Str Field(const EngineGlobals& g, std::size_t n);

// The store option read by letter (MerchantField12Mode: S -2, B -1, no letter 0, yes letter 1,
// L 2): S, B or the yes letter; L or the yes letter.
bool StoreOptionSBYes(const EngineGlobals& g);
bool StoreOptionLYes(const EngineGlobals& g);

// Nonzero when the outcome line goes to standard output instead of the message line.
std::int32_t PrintStreamRule(const EngineGlobals& g, const CompletionModuleState& s);

// Writes lines (quoted when asked), each followed by lineEnd, to the work file and puts it in
// target's place in one durable step; target stays as it was when anything fails.
bool ReplaceWithLines(const Str& work, const Str& target, const std::vector<Str>& lines,
                      bool quoted, const Str& lineEnd = "\n");

Section HostDecision(EngineGlobals& g, CompletionModuleState& s);
Section Reply(EngineGlobals& g, CompletionModuleState& s);
Section Interpret(EngineGlobals& g, CompletionModuleState& s);
Section NoReply(EngineGlobals& g, CompletionModuleState& s);
Section Debit(EngineGlobals& g, CompletionModuleState& s);
Section OutcomeMessage(EngineGlobals& g, CompletionModuleState& s);
Section NotApproved(EngineGlobals& g, CompletionModuleState& s);
Section Receipt(EngineGlobals& g, CompletionModuleState& s);
Section OutcomeDisplay(EngineGlobals& g, CompletionModuleState& s);
Section Tail(EngineGlobals& g, CompletionModuleState& s);
Section AfterOutcome(EngineGlobals& g, CompletionModuleState& s);
// The file a stored record goes to; empty when the installation names none.
Str StoreTarget(const EngineGlobals& g, const CompletionModuleState& s);
Section Store(EngineGlobals& g, CompletionModuleState& s);
Section Utility(EngineGlobals& g, CompletionModuleState& s);

}  // namespace zov::completion
