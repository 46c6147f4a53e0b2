// The interpreter loop of a connection: dispatch, labels, sub-scripts and the error path.
#include <cstring>

#include "base/diag_log.h"
#include "base/engine_state.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "host.h"
#include "line/connection.h"
#include "script/commands.h"
#include "script/script.h"
#include "shared/plugin_file.h"

namespace orlen {

namespace {

struct ScriptState {
    std::uint32_t flags = 0;
    bool errorWaiting = false;
};

ScriptState& State() { return E().Module<ScriptState>(); }

// Words of each instruction without its text, and the byte offset of its text (0: none).
struct Shape {
    std::uint8_t words;
    std::uint8_t textAt;
};
// clang-format off
constexpr Shape kShapes[kOpCount] = {
    {1, 0}, {1, 0}, {2, 0},  {2, 0}, {2, 0}, {1, 2}, {9, 0},  {2, 0}, {3, 6}, {4, 8},  //  0-9
    {1, 2}, {1, 0}, {1, 0},  {1, 0}, {4, 0}, {5, 0}, {6, 0},  {1, 0}, {5, 0}, {3, 0},  // 10-19
    {2, 0}, {2, 0}, {1, 0},  {2, 0}, {4, 0}, {2, 4}, {2, 4},  {4, 8}, {1, 0}, {1, 0},  // 20-29
    {3, 0}, {5, 0}, {15, 0}, {5, 0}, {5, 0}, {4, 0}, {14, 0}, {2, 0}, {6, 0}, {5, 0},  // 30-39
    {4, 8}, {2, 0}, {11, 0}, {2, 0}, {4, 0},                                           // 40-44
};
// clang-format on

// The message of error n: string 749 + n, after "Configuration Error - " when `prefixed`.
const std::uint8_t* ReportScriptError(int n, bool prefixed) {
    Byte text[256] = {};
    Byte part[256] = {};
    if (prefixed) LoadIndexedString(text, 750, 1);
    LoadIndexedString(part, 750, n);
    PStrAppend(text, part);
    SetProgressText(text);
    if (E().engineMode == 2) {
        State().errorWaiting = true;
        while (E().keepRunning != 0) PumpMessages();
        State().errorWaiting = false;
    }
    return nullptr;
}

}  // namespace

std::uint32_t& GlobalScriptFlags() { return State().flags; }

bool IsCallKeptOff() { return (State().flags & kScriptKeepCall) == 0; }

const std::uint8_t* ScriptConfigError(int n) { return ReportScriptError(n, true); }
const std::uint8_t* ScriptError(int n) { return ReportScriptError(n, false); }
bool ScriptErrorWaiting() { return State().errorWaiting; }

const std::uint8_t* FindTag(const std::uint8_t* begin, const std::uint8_t* end,
                            std::uint16_t label) {
    for (const std::uint8_t* p = begin; end - p >= 8; p += 2) {
        if (ScriptWord(p) == kOpTag && ScriptWord(p + 2) == kLabelMarker &&
            ScriptWord(p + 4) == kLabelMarker && ScriptWord(p + 6) == label)
            return p;
    }
    return nullptr;
}

namespace {

// Inline in the loop: it is worked out for every instruction.
inline std::size_t SizeAt(const std::uint8_t* p, const std::uint8_t* end) {
    const std::size_t left = static_cast<std::size_t>(end - p);
    if (left < 2) return 0;
    const std::uint16_t op = ScriptWord(p);
    if (op >= kOpCount) return 0;
    const Shape shape = kShapes[op];
    std::size_t size = std::size_t{shape.words} * 2;
    if (shape.textAt != 0) {
        if (left < std::size_t{shape.textAt} + 1) return 0;
        size = std::size_t{shape.textAt} + 1 + p[shape.textAt];
    }
    return size <= left ? size : 0;
}

}  // namespace

std::size_t InstructionSize(const std::uint8_t* p, const std::uint8_t* end) {
    return SizeAt(p, end);
}

int CConnection::RunScriptResource(std::int16_t scriptId) {
    int size = 0;
    const std::uint8_t* data = GetPluginResource("ScrP", scriptId, &size);
    if (data == nullptr) return 1;
    script_.begin = data;
    script_.end = script_.begin + size;
    ExecuteScript(script_.begin);
    return 0;
}

ScriptPtr CConnection::ExecuteScript(ScriptPtr p) {
    while (p != nullptr && !CallStopped()) {
        if (aborted) {
            p = nullptr;
            break;
        }
        // A last odd byte holds no instruction.
        if (p < script_.begin || script_.end - p < 2) {
            p = nullptr;
            break;
        }
        const std::uint16_t op = ScriptWord(p);
        if (op >= kOpCount) {
            p = ScriptConfigError(kErrPlugin);
            break;
        }
        const std::size_t size = SizeAt(p, script_.end);
        if (size == 0) {
            p = ScriptConfigError(kErrPlugin);
            break;
        }
        if (op != kOpStop && CDiagLog::IsOpen()) LogCommand(op);
        // The flow of control is the loop's own: labels, jumps and the end of a loop body.
        if (op == kOpTag) {
            p += size;
            continue;
        }
        if (op == kOpGoto) {
            p = FindLabel(ScriptWord(p + 2));
            continue;
        }
        if (op == kOpEndFor) {
            WaitSendDone();
            return p + size;
        }
        p = ScriptCommands::Run(*this, op, p, size, script_.end);
        if (p != nullptr && (p - script_.begin) % 2 != 0) ++p;
    }
    WaitSendDone();
    return p;
}

void CConnection::LogCommand(std::uint16_t opcode) {
    Byte name[256];
    LoadIndexedString(name, 500, opcode);
    CDiagLog::Write(name + 1, name[0], kDiagCommand, false);
}

ScriptPtr CConnection::FindLabel(std::uint16_t label) {
    ScriptPtr at = FindTag(script_.begin, script_.end, label);
    return at != nullptr ? at : ScriptConfigError(kErrNoLabel);
}

ScriptPtr CConnection::RunExec(std::int16_t scriptId) {
    if (execDepth_ >= kExecDepth) return ScriptConfigError(kErrUnsupported);
    execStack_[execDepth_++] = script_;
    RunScriptResource(scriptId);
    script_ = execStack_[--execDepth_];
    return script_.begin;  // not null: the caller continues after its Exec
}

bool CConnection::CallStopped() const { return ownsItsCall ? aborted.load() : IsCallStopped(); }

bool CConnection::IsCancelled() {
    if (CallStopped() || IsEscapeKeyDown() || aborted) return true;
    if (static_cast<std::int32_t>(GetTicks() - deadline_) > 0) return true;
    PumpMessages();
    return false;
}

void CConnection::SetDeadline(std::int16_t ticks) {
    deadline_ = GetTicks() + static_cast<std::uint32_t>(static_cast<std::int32_t>(ticks));
}

}  // namespace orlen
