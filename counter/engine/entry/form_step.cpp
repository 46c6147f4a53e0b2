#include "entry/form_step.h"

#include "devices/pin_pad_dialogue.h"
#include "entry/entry_screen.h"
#include "record/display.h"
#include "record/questions.h"
#include "record/record_helpers.h"
#include "runtime/str_runtime.h"

namespace zov {

void FormStep(FieldEntryState& s) {
    EngineGlobals& g = G();
    const std::int32_t field = g.CurrentField;
    std::int32_t display = 0, direction = 1, takeAll = -1, cleared = 0, keepEmpty = -1;
    FieldStep(display, direction, takeAll, s.modeText1, s.modeText2, s.modeText3, cleared,
              keepEmpty);
    // At the first field to enter there is nothing to step back over, so the field step moves on:
    // the form must stay on the field that is being prompted.
    if (field <= g.FirstEntryField && g.CurrentField != field) {
        g.CurrentField = field;
        if (field >= 0 && field < 21) SetRecordField(display, field, g.FieldValueArray[field]);
    }
    ShowPromptLine();
    PinPadArm(g.DeviceInputFlag);
}

}  // namespace zov
