#pragma once
// The folders a Windows program asks the system for, each a setting so that an installation (or a
// test) can put them anywhere. The Windows folder is windows_directory() of profile_file.h.
#include <string>

namespace win32 {

// $ZOV_SYSTEM_DIR, else "system32" in the Windows folder.
std::string system_directory();
// $ZOV_TEMP_DIR, else $TMPDIR, else /tmp.
std::string temporary_directory();
// Where program groups and their items go: $ZOV_PROGRAMS_DIR, else $XDG_DATA_HOME/applications
// (~/.local/share/applications), where the desktop finds its menu entries.
std::string programs_directory();

}  // namespace win32
