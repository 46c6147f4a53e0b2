#include "dispatch/pending_entry_steps.h"

#include "config/set_file_load.h"
#include "dispatch/answer_handoff.h"
#include "entry/entry_form.h"
#include "program/questions.h"
#include "program/record_line.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {

}  // namespace zov
