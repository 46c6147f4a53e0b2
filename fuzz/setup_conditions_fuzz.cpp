// Installed version and service-pack texts from outside: the verdict is a line or a question,
// never both, and agrees with the numbers the text holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "install_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t line_end = input.find('\n');
    const std::string version = input.substr(0, line_end);
    const std::string service_pack =
        line_end == std::string::npos ? "" : input.substr(line_end + 1);
    const setup::VersionVerdict v = setup::CompareVersions(version, setup::kInstallVersion);
    if ((v.line != 0) == (v.question != 0)) std::abort();
    if (v.question != 0) {
        // Only two numbers separated by the first dot are compared.
        const std::size_t dot = version.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == version.size()) std::abort();
        if (std::strtoul(version.c_str(), nullptr, 10) != 4) std::abort();
        const bool newer = std::strtoul(version.c_str() + dot + 1, nullptr, 10) > 0;
        if ((v.question == 57413) != newer) std::abort();
    }
    setup::ServicePackTooOld(service_pack);
    return 0;
}
