// Load and unload of libzovdll32.so.
#include "interface/request_entry.h"

namespace {
__attribute__((constructor)) void OnLoad() { zov::LibraryAttach(); }
__attribute__((destructor)) void OnUnload() { zov::LibraryDetach(); }
}  // namespace
