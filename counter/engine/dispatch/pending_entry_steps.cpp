#include "dispatch/pending_entry_steps.h"

#include "config/set_file_load.h"
#include "dispatch/answer_handoff.h"
#include "entry/entry_form.h"
#include "program/questions.h"
#include "program/record_line.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {

// Stands in until the PIN-pad dialogue exists.
void PinPadCardAndPin(Str&, std::int32_t& result) { result = 0; }

// Stands in until the PIN-pad link exists.
void PinPadExchange(Str&, std::int32_t&) {}

// Stands in until the PIN-pad arming exists.
void PinPadRest() {
    EngineGlobals& g = G();
    if (g.PinPadAtRest != 0 || (g.AuxDeviceMode != 0 && g.AuxDeviceMode < 4)) return;
    Str none;
    std::int32_t mode = 5;
    PinPadExchange(none, mode);
    if (g.DeviceType == 2 || g.DeviceType == 4) {
        std::int32_t printerMode = 1, value = 0;
        Str text;
        CustomerDevice(printerMode, value, text);
    }
    g.PinPadArmed = 0;
}

void PinPadDisplayPrompt(Str& text, Str& command) {
    std::int32_t mode = 3;
    Str shown = "Z2" + Str(1, '\x1a') + StrLeft(text, 255);
    PinPadExchange(shown, mode);
    Str follow = "Z" + command + "255";
    PinPadExchange(follow, mode);
}

void PinPadArm(std::int32_t& flag) {
    const EngineGlobals& g = G();
    if (g.AccountFieldIndex > g.CurrentField) flag = 0;
}

// Stands in until the review area provides it.
void CreateEmptyFile(const Str& name) {
    Str path = name;
    std::int32_t mode = kOpenWrite, number = 0, status = 0;
    FileOpen(path, mode, number, status);
    if (status == 0) FileClose(number);
}

}  // namespace zov
