// Install profiles and setup logs from outside bytes: reading the tables and resolving the
// destinations either throws the profile's exception or gives tables that hold together.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "install_profile.h"
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("fuzz_setup_profile_" + std::to_string(::getpid()) + ".ini"))
                                        .string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    setup::CInstallProfile profile;
    try {
        profile.Read(path);
        profile.m_destinations.SetResolvedPath(0, "/opt/mtil/");
        profile.m_destinations.ResolveDestinations();
        for (const auto& [id, d] : profile.m_destinations.Entries())
            if (d.parent != -1 && d.resolved.empty() && id >= 0) std::abort();
    } catch (const setup::CInstallProfileException& e) {
        if (e.Cause() != 0 && e.Cause() != 1) std::abort();
    }
    int last = -1;
    bool last_marked = false;
    for (const auto& item : profile.m_items) {
        if (item->m_diskette < last) std::abort();
        if (item->m_diskette == last && last_marked && !item->m_lastOnDiskette) std::abort();
        last = item->m_diskette;
        last_marked = item->m_lastOnDiskette;
    }
    profile.SelectGroups(setup::SetupKind::Typical);
    if (profile.TotalItemSpace(4096, false) > profile.TotalItemSpace(4096, true)) std::abort();
    setup::CTargets targets;
    targets.Load(path);
    return 0;
}
