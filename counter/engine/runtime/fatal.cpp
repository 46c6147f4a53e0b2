#include "runtime/fatal.h"

#include "runtime/engine_globals.h"
#include "runtime/runtime_hooks.h"
#include "runtime/str_runtime.h"
#include "win32/message_box.h"

namespace zov {

void RtFatalError(std::int32_t code) {
    EngineGlobals& g = G();
    Str caption;
    Str text = g.PendingIoErrorText;
    const std::int32_t lastError = g.RtLastErrorNumber;
    Str module;
    if (code == 0) {
        text = "Application error:";
        caption = g.RtMessageText;
    } else if (code == 9) {
        // The module name follows "I/O error occured. Program File=" (32 characters).
        const std::int32_t lineAt = StrFindText(text, " Line=");
        if (lineAt > 33) module = StrMid(text, 33, lineAt - 33);
        if (module == "ZQDOSQ" && lastError == 2) {
            g.RtErrorFlag = 76;
            return;
        }
    }
    if (module == "ZQCOMSND") throw EngineFatalEnd{9};
    if (caption.empty()) caption = "An unhandled error occured: " + text;
    hooks::ShowStatus(caption);
    win32::message_box(0, text, caption, win32::kMbOk | win32::kMbIconWarning);
    throw EngineFatalEnd{code};
}

}  // namespace zov
