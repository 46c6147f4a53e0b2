#pragma once
// A station without windows: the resource library loaded, the registry in a temporary folder,
// message boxes recorded, and a fake engine behind the bridge's one call.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "form/pending_view.h"
#include "registry/registry.h"
#include "shell/main_frame.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_ui.h"
#include "win32/clock.h"
#include "win32/message_box.h"
#include "win32/resource_module.h"

namespace station::testing {

namespace fs = std::filesystem;

struct SeenRequest {
    std::string text;
    unsigned answerSize;
    bool withCallback;
};

struct StationTest : ::testing::Test {
    fs::path dir;
    std::vector<std::string> boxes;
    std::vector<SeenRequest> requests;
    // The fake engine's answer and result for a request text.
    std::function<std::pair<std::string, int>(const std::string&)> answer = [](const std::string&) {
        return std::pair<std::string, int>{"YOK", 0};
    };
    RecordingUi ui;
    PendingView view;
    std::unique_ptr<CZOVgui32App> app;
    std::unique_ptr<CMainFrame> frame;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zov-station-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        registry::set_root((dir / "registry").string());
        std::string error;
        ASSERT_TRUE(win32::load_module(kResourceModuleName,
                                       std::string(ZOV_STATION_DATA_DIR) + "/vandrell.dll", &error))
            << error;
        win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return win32::default_button_answer(r.style);
        });
        app = std::make_unique<CZOVgui32App>(registry::Profile("ZOVWIN20", "ZOVGUI32"));
        frame = std::make_unique<CMainFrame>(*app, ui);
        frame->AttachView(&view);
        app->Attach(frame.get(), &view, &ui);
        app->SetEngineEntry([this](ZQREQUEST* r) {
            requests.push_back(
                {r->lpszRequestString, r->cbAnswerStringSize, r->pNotifyTarget != 0});
            auto [text, result] = answer(r->lpszRequestString);
            const std::size_t n = std::min<std::size_t>(text.size(), r->cbAnswerStringSize);
            text.copy(r->lpszAnswerString, n);
            r->lpszAnswerString[n] = '\0';
            return result;
        });
    }
    void TearDown() override {
        frame.reset();
        app.reset();
        win32::set_message_box_handler({});
        win32::clock::set_manual_wait_hook({});
        win32::clock::use_real();
        registry::set_root({});
        fs::remove_all(dir);
    }

    // The text of message n as the station shows it.
    static std::string Msg(unsigned id, std::initializer_list<win32::FormatArg> args = {}) {
        return SFormat(id, args);
    }
    std::vector<std::string> RequestTexts() const {
        std::vector<std::string> t;
        for (const auto& r : requests) t.push_back(r.text);
        return t;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void Write(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
};

}  // namespace station::testing
