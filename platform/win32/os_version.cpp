#include "os_version.h"

#include <strings.h>

#include <cstdlib>

namespace win32 {

namespace {

std::string Setting(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

unsigned Number(const std::string& text) {
    unsigned n = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || n > 100000) break;
        n = n * 10 + unsigned(c - '0');
    }
    return n;
}

}  // namespace

OsVersion os_version() {
    OsVersion v;
    const std::string version = Setting("ZOV_OS_VERSION", "4.0");
    const std::size_t dot = version.find('.');
    v.major = Number(version.substr(0, dot));
    v.minor = dot == std::string::npos ? 0 : Number(version.substr(dot + 1));
    const std::string platform = Setting("ZOV_OS_PLATFORM", "NT");
    if (strcasecmp(platform.c_str(), "WINDOWS") == 0)
        v.platform = OsPlatform::Windows;
    else if (strcasecmp(platform.c_str(), "WIN32S") == 0)
        v.platform = OsPlatform::Win32s;
    v.service_pack = Setting("ZOV_OS_SERVICE_PACK", "Service Pack 3");
    return v;
}

}  // namespace win32
