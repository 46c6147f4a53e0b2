#pragma once
// An engine loaded afresh ("I1") on a copy of the sample installation in a folder of its own,
// removed at the end of the run, at the start of each benchmark: no figure depends on what the
// benchmarks before it left. Benchmarks write their data files into the folder.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "interface/request_entry.h"
#include "runtime/engine_globals.h"
#include "runtime/numbered_files.h"
#include "zovdll32.h"

namespace zov::bench {

inline const std::string& Folder() {
    static const std::string path = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zov-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern + "/";
    }();
    // Registered once the path is made: handlers run in reverse order, so this one runs while
    // the path still lives.
    static const bool removal = (std::atexit([] { std::filesystem::remove_all(Folder()); }), true);
    static_cast<void>(removal);
    return path;
}

// The engine's files closed and its globals built anew, as a library loaded afresh in the
// working directory, which is its program directory.
inline void FreshGlobals() {
    for (std::int32_t n = 1; n <= kMaxFileNumber; ++n) {
        std::int32_t number = n;
        FileClose(number);
    }
    ResetEngineGlobals();
    while (LibraryAttachCount() > 0) LibraryDetach();
    LibraryAttach();
}

// Copies the sample installation into folder, makes it the working directory and loads the
// library afresh there with "I1"; false when "I1" failed.
inline bool LoadSampleEngine(const std::string& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(ZOV_ENGINE_DATA_DIR))
        std::filesystem::copy_file(entry.path(), folder + entry.path().filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
    std::filesystem::current_path(folder);
    FreshGlobals();
    std::string text = "I1";
    ZQREQUEST r{};
    r.lpszRequestString = text.c_str();
    r.cbRequestStringSize = static_cast<std::int16_t>(text.size());
    r.nNotifyMode = 3;
    return D32ZQProcess(&r) == 0;
}

inline void InitialisedEngine() {
    if (!LoadSampleEngine(Folder())) std::abort();
}

}  // namespace zov::bench
