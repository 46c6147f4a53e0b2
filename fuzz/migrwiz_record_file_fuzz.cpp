// The upgrade's reader of record lines and its installment conversions, one line a record; then
// the whole input as an old installation's set file, brought over by an upgrade run.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "record_file.h"
#include "upgrade_run.h"
#include "win32/message_box.h"

namespace {

namespace fs = std::filesystem;

// One folder for the whole run, emptied for every input; removed when the run ends.
struct Folders {
    fs::path root;
    Folders() {
        std::string pattern = (fs::temp_directory_path() / "zov-fuzz-migrwiz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        root = pattern;
    }
    ~Folders() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Installation(const fs::path& folder, const std::string& version) {
    fs::create_directories(folder);
    Write(folder / "ZOVGUI32", "");
    Write(folder / "libzovdll32.so", "");
    Write(folder / "vr.txm", version + "\r\n");
}

void Upgrade(const std::string& setFile) {
    static const Folders folders;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folders.root, ec))
        fs::remove_all(entry.path(), ec);
    const fs::path oldDir = folders.root / "old", newDir = folders.root / "new";
    Installation(oldDir, "2.0");
    Installation(newDir, "2.1.0");
    Write(oldDir / "SHOP.SET", setFile);
    win32::set_message_box_handler(
        [](const win32::MessageBoxRequest& r) { return win32::default_button_answer(r.style); });
    migrwiz::UpgradeRun(oldDir.string(), newDir.string(),
                        migrwiz::kConvertDosInstallments | migrwiz::kConvertWindowsInstallments)
        .Run();
    win32::set_message_box_handler(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= input.size()) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        const auto record = migrwiz::CRecordFile::ParseLine(input.substr(start, end - start));
        (void)migrwiz::CInstallmentFile::ConvertDos(record);
        (void)migrwiz::CInstallmentFile::ConvertOldWindows(record);
        (void)migrwiz::CRecordFile::QuotedLine(record);
        start = end + 1;
    }
    Upgrade(input);
    return 0;
}
