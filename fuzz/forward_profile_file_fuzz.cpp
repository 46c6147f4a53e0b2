// Any bytes as ppaddr.ini in the Windows directory, read by both of its lookups: the merchants'
// servers of the client library and the store list's import. Every entry either takes must hold
// a value for each part it needs, cut to the reader's buffers.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/server_connections.h"
#include "common/store_information.h"

namespace {

// The Windows directory of the run, removed at its end.
struct Folder {
    std::string path;
    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fuzz-profile-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        ::setenv("ZOV_WINDOWS_DIR", pattern.c_str(), 1);
        path = pattern;
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

const std::string& FolderPath() {
    static const Folder folder;
    return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ofstream(FolderPath() + "/ppaddr.ini", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    const fwd::CMerchantConnections merchants;
    for (const auto& entry : merchants.entries()) {
        if (entry.merchant_number.size() > 12 || entry.merchant_number == "NONE") std::abort();
        if (entry.address.size() > 255 || entry.address == "NONE") std::abort();
    }

    fwd::CStoreInformationMap stores;
    stores.ReadIniFile();
    for (auto position = stores.GetFirstStorePosition(); position;) {
        const fwd::CStoreInformation* store = stores.GetNextStore(position);
        for (const std::string* text :
             {&store->GetMerchantNumber(), &store->GetStoreNumber(), &store->GetServerAddress()})
            if (text->size() > 255 || *text == "~~~~") std::abort();
        if (store->GetStoreName().size() > 2046) std::abort();
    }
    return 0;
}
