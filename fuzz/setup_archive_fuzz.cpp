// Multi-diskette archives from outside bytes: opening, reading entries and extracting them into
// a folder of the run's own either fails with a library exception or writes only inside it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "multi_file.h"

namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        auto f = std::filesystem::temp_directory_path() /
                 ("fuzz_setup_archive_" + std::to_string(::getpid()));
        std::filesystem::create_directories(f / "out");
        return f;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& folder = Folder();
    const std::string volume = (folder / "vol.mf1").string();
    {
        std::ofstream out(volume, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    try {
        setup::CMultiFileArchive archive;
        archive.Open(volume);
        auto entry = archive.CreateEntry();
        for (int i = 0; i < 16 && archive.NextEntry(*entry); ++i) {
            entry->SetOutputPath((folder / "out" / entry->m_header.file_name).string());
            archive.Extract(*entry);
        }
    } catch (const setup::CXException&) {
    }
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename() != "out" && e.path().filename() != "vol.mf1") std::abort();
    std::filesystem::remove_all(folder / "out");
    std::filesystem::create_directories(folder / "out");
    return 0;
}
