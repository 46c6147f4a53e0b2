// The machine's transaction key files as another program or an earlier version left them: the
// legacy setup record file and the protected store. Input: a byte (bit 0: the bytes are the
// store; else bit 1: they are the data of the legacy file's key record; else the legacy file),
// then the bytes.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "protect/protect.h"
#include "setup/setup_file.h"
#include "setup/trans_password_file.h"

namespace {

const std::string& Folder() {
    static const std::string* const folder = new std::string([] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tpf-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        protect::set_key_file(pattern + "/machine.key");
        static std::string removed;
        removed = pattern;
        std::atexit([] { std::filesystem::remove_all(removed); });
        // The machine key exists, as on a machine that has sealed something.
        protect::SealText("x");
        return pattern;
    }());
    return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 65536) return 0;
    const std::string store = Folder() + "/transaction.key", legacy = Folder() + "/dontdel.tpf";
    std::remove(store.c_str());
    std::remove(legacy.c_str());
    if ((data[0] & 3) == 2) {
        orlen::CSetupFile file;
        if (file.Open(legacy) == 0)
            file.PutResource(data + 1, "TrPx", 1,
                             std::uint16_t(std::min<std::size_t>(size - 1, 60000)), "");
        file.Close();
    } else if (FILE* file = std::fopen(((data[0] & 1) ? store : legacy).c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, file);
        std::fclose(file);
    }
    orlen::CTransPasswordFile keys(store, legacy);
    orlen::Byte out[8];
    keys.GetPassword(out);
    keys.GetPassword(out);
    return 0;
}
