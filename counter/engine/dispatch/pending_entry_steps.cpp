#include "dispatch/pending_entry_steps.h"

#include "config/set_file_load.h"
#include "dispatch/answer_handoff.h"
#include "entry/entry_form.h"
#include "program/questions.h"
#include "program/record_line.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {

// Stands in until the review area provides it.
void CreateEmptyFile(const Str& name) {
    Str path = name;
    std::int32_t mode = kOpenWrite, number = 0, status = 0;
    FileOpen(path, mode, number, status);
    if (status == 0) FileClose(number);
}

}  // namespace zov
