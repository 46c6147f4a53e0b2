#pragma once
// Line-by-line copy of a text file, for backups of data files and their restore.
#include "runtime/engine_globals.h"

namespace zov {

// Copies the text file source to target line by line; every line of the copy ends with a line
// end, the last one too. The copy is written to a work file beside the target (readable by its
// owner only) and put in the target's place once it is on the disk, so a crash leaves the old
// target or the whole copy. A source that cannot be opened, or a copy that cannot be written,
// leaves the target as it was. Names are resolved as FileOpen resolves them.
void CopyTextFile(const Str& source, const Str& target);

// Called, when set, after the work file is on the disk and before it replaces the target.
extern void (*CopyTextFileBeforeReplace)();

}  // namespace zov
