#include "harness.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "interface/request_entry.h"
#include "printer/printer.h"
#include "runtime/engine_globals.h"
#include "runtime/numbered_files.h"
#include "serial/port_names.h"
#include "win32/clock.h"
#include "win32/message_box.h"
#include "zovdll32.h"

namespace zov::fuzz {
namespace {

namespace fs = std::filesystem;

// One folder for the whole run, emptied and filled anew for every input: the engine keeps its
// working directory from the first attach. Removed when the run ends.
struct Installation {
    std::string dir;
    Installation() {
        std::string pattern = (fs::temp_directory_path() / "zov-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir = pattern + "/";
    }
    ~Installation() {
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(dir, ec);
    }
};

const std::string& InstallationDir() {
    static const Installation installation;
    return installation.dir;
}

// The sample installation's files, read once. They are written anew through streams, which
// go on after an interrupted call: the fuzzer's timer signal interrupts a file copy.
const std::vector<std::pair<std::string, std::string>>& SampleFiles() {
    static const auto files = [] {
        std::vector<std::pair<std::string, std::string>> all;
        for (const auto& entry : fs::directory_iterator(ZOV_FUZZ_DATA_DIR)) {
            std::ifstream in(entry.path(), std::ios::binary);
            all.emplace_back(entry.path().filename().string(),
                             std::string(std::istreambuf_iterator<char>(in), {}));
        }
        return all;
    }();
    return files;
}

void FreshInstallation() {
    const fs::path dir = InstallationDir();
    fs::current_path(dir);
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    for (const auto& [name, bytes] : SampleFiles())
        std::ofstream(dir / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void PortsAndPrinterNowhere() {
    static const bool done = [] {
        for (int n = 1; n <= serial::kMaxPortNumber; ++n)
            serial::set_port_path(n, "/nonexistent/zov-fuzz/COM" + std::to_string(n));
        printer::set_spooler_command({"true"});
        return true;
    }();
    (void)done;
}

}  // namespace

Engine::Engine(bool installation) {
    PortsAndPrinterNowhere();
    if (installation) FreshInstallation();
    ResetEngineGlobals();
    LibraryAttach();
    win32::clock::use_manual({2026, 12, 26, 10, 0, 0, 6});
    win32::set_message_box_handler(
        [](const win32::MessageBoxRequest& r) { return win32::default_button_answer(r.style); });
}

Engine::~Engine() {
    for (std::int32_t n = 1; n <= kMaxFileNumber; ++n) {
        std::int32_t number = n;
        Run([&] { FileClose(number); });
    }
    win32::set_message_box_handler(nullptr);
    win32::clock::use_real();
    LibraryDetach();
    ResetEngineGlobals();
}

const std::string& Engine::dir() const { return InstallationDir(); }

void Engine::write(const std::string& name, std::string_view bytes) const {
    const fs::path path = fs::path(dir()) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int Engine::request(std::string_view text, unsigned capacity) const {
    const std::string request(text);
    std::vector<char> answer(capacity + 1, '\0');
    ZQREQUEST block{};
    block.cbRequestStringSize =
        static_cast<std::int16_t>(std::min<std::size_t>(request.size(), 32767));
    block.lpszRequestString = request.c_str();
    block.cbAnswerStringSize = capacity;
    block.lpszAnswerString = answer.data();
    block.nNotifyMode = 3;  // nothing reaches a caller
    return D32ZQProcess(&block);
}

}  // namespace zov::fuzz
