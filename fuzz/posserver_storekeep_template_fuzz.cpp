// Acquirer files applied to a store of a private registry and read back for their acquirers.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "registry/registry.h"
#include "storekeep/storekeep.h"

namespace {
// Never destroyed, so that the clean-up at exit can still name it.
const std::string& Folder() {
    static const std::string* folder = [] {
        char pattern[] = "/tmp/posserver-template-fuzz-XXXXXX";
        auto* made = new std::string(::mkdtemp(pattern));
        registry::set_root(*made + "/registry");
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return made;
    }();
    return *folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = Folder() + "/acquirer.ini";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    storekeep::ApplyRegistryTemplate(storekeep::kStoresKey, file, "s1");
    std::vector<std::string> acquirers;
    storekeep::GetTemplateAcquirers(file, acquirers);
    std::filesystem::remove_all(Folder() + "/registry");
    return 0;
}
