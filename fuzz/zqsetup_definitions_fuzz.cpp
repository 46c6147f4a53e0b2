// The setup program's field definitions file ZQSETUP.cde as anyone may write it, beside the
// shipped record layouts and phone list: loaded, then every processor's working records built
// for a credit, a debit and a check card and stored back.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "definitions.h"
#include "setup_data.h"

namespace {

namespace fs = std::filesystem;

// The data directory for the whole run, with the shipped files but ZQSETUP.cde; removed when
// the run ends.
struct DataDirectory {
    fs::path dir;
    DataDirectory() {
        std::string pattern = (fs::temp_directory_path() / "zov-fuzz-zqsetup-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir = pattern;
        for (const auto& e : fs::directory_iterator(ZOV_ZQSETUP_DATA_DIR))
            if (e.path().filename() != zqsetup::kCodeFileName)
                fs::copy_file(e.path(), dir / e.path().filename());
    }
    ~DataDirectory() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const DataDirectory directory;
    std::ofstream(directory.dir / zqsetup::kCodeFileName, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    zqsetup::SetupData setup;
    setup.dataDirectory = directory.dir.string() + "/";
    std::string missing;
    if (!zqsetup::LoadDefinitions(setup, missing)) return 0;
    for (const auto& p : setup.processors) {
        const std::string code(1, p.code);
        for (int card : {3, 8, 9})
            if (zqsetup::BuildProcessorRecords(setup, card, code))
                zqsetup::StoreProcessorRecords(setup, card, code);
    }
    (void)setup.WriteSetFile();
    return 0;
}
