#pragma once
// The operating system's version as a Windows program asks for it. Linux has no such numbers, so
// they are settings: $ZOV_OS_VERSION (major "." minor, default "4.0"), $ZOV_OS_PLATFORM
// ("NT", "WINDOWS" or "WIN32S"; default "NT") and $ZOV_OS_SERVICE_PACK (default
// "Service Pack 3"), the system an installer of this suite expects.
#include <string>

namespace win32 {

enum class OsPlatform { Win32s = 0, Windows = 1, NT = 2 };

struct OsVersion {
    unsigned major = 4, minor = 0;
    OsPlatform platform = OsPlatform::NT;
    std::string service_pack;
};

OsVersion os_version();

// A shell of major version 3 or lower keeps program groups in Program Manager.
inline bool uses_program_manager(const OsVersion& v) { return v.major <= 3; }

}  // namespace win32
