#pragma once
#include <string>

#include "runtime/engine_module.h"

namespace zov {

// Load and unload of the library: the first attach registers the engine's window messages and
// string resources; the attach count follows every attach and detach.
void LibraryAttach();
void LibraryDetach();
int LibraryAttachCount();

// The process's working directory as it was at the engine's first use.
const std::string& WorkingDirectory();

// There is no 16-bit companion on this system.
inline constexpr bool kRunningUnderWin32s = false;

}  // namespace zov
