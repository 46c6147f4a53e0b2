#include "station_harness.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "registry/registry.h"
#include "shell/station_strings.h"
#include "win32/clock.h"
#include "win32/message_box.h"
#include "win32/resource_module.h"

namespace zov::fuzz {

namespace fs = std::filesystem;

namespace {

// The process's folder, removed when the process ends normally.
struct Folder {
    std::string path;
    Folder() {
        // Memory-backed when there is one: the registry syncs every write, which on a disk
        // would leave the fuzzer a few inputs a second.
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                                  ? fs::path("/dev/shm")
                                  : fs::temp_directory_path();
        std::string pattern = (base / "zov-fuzz-station-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = pattern + "/";
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

}  // namespace

const std::string& Station::dir() {
    static const Folder folder;
    return folder.path;
}

Station::Station() {
    static const bool loaded = [] {
        std::string error;
        if (!win32::load_module(station::kResourceModuleName,
                                std::string(ZOV_STATION_DATA_DIR) + "/vandrell.dll", &error)) {
            std::fprintf(stderr, "station fuzz: %s\n", error.c_str());
            std::abort();
        }
        return true;
    }();
    (void)loaded;
    std::error_code ec;
    fs::remove_all(dir() + "registry", ec);
    registry::set_root(dir() + "registry");
    win32::clock::use_manual({2026, 12, 28, 10, 0, 0, 1});
    win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
        ++boxes;
        return win32::default_button_answer(r.style);
    });
    app = std::make_unique<station::CZOVgui32App>(registry::Profile("ZOVWIN20", "ZOVGUI32"));
    frame = std::make_unique<station::CMainFrame>(*app, ui);
    frame->AttachView(&view);
    app->Attach(frame.get(), &view, &ui);
    app->SetEngineEntry([](ZQREQUEST* r) {
        if (r->cbAnswerStringSize > 0) std::strcpy(r->lpszAnswerString, "Y");
        return 0;
    });
}

Station::~Station() {
    frame.reset();
    app.reset();
    win32::set_message_box_handler({});
    win32::clock::set_manual_wait_hook({});
    win32::clock::use_real();
    registry::set_root({});
}

}  // namespace zov::fuzz
