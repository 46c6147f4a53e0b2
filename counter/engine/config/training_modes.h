#pragma once
// The practice modes and the names of the engine's data files that follow from them.

namespace zov {

// Derives DataFileBase and the inbound and outbound file names from the set file and
// TrainingMode, and makes sure every per-letter data file of the mode in force exists.
void SetDataFileNames();

}  // namespace zov
