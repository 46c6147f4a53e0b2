#pragma once
// A freshly loaded engine for every test: new globals, boxes captured, the clock standing still.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "interface/request_entry.h"
#include "runtime/engine_globals.h"
#include "runtime/messages.h"
#include "win32/clock.h"
#include "win32/message_box.h"
#include "zovdll32.h"

namespace zov::testing {

struct EngineTest : ::testing::Test {
    std::vector<win32::MessageBoxRequest> boxes;
    win32::MessageBoxHandler previous_handler;

    void SetUp() override {
        ResetEngineGlobals();
        LibraryAttach();
        win32::clock::use_manual({2026, 12, 26, 10, 0, 0, 6});
        previous_handler =
            win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
                boxes.push_back(r);
                return win32::default_button_answer(r.style);
            });
    }
    void TearDown() override {
        win32::set_message_box_handler(previous_handler);
        win32::clock::use_real();
        LibraryDetach();
        ResetEngineGlobals();
    }

    // Message n holds text, as the engine stores its work string into a message (the work
    // string is given back).
    static void SetMessage(std::int32_t n, const Str& text) {
        const Str kept = G().WorkString;
        G().WorkString = text;
        MsgText(-n);
        G().WorkString = kept;
    }
};

// An engine started in a working folder of its own: a request that finds no installation names
// its files (answer, lock, log) after the working folder, and they stay in this one.
struct OwnFolderEngineTest : EngineTest {
    std::filesystem::path folder, previous;

    void SetUp() override {
        std::error_code ec;
        previous = std::filesystem::current_path(ec);
        std::string pattern = (std::filesystem::temp_directory_path() / "zov-cwd-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) FAIL() << "no temporary folder";
        folder = pattern;
        std::filesystem::current_path(folder);
        EngineTest::SetUp();  // the engine takes its working folder when it is loaded
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::error_code ec;
        std::filesystem::current_path(previous, ec);
        std::filesystem::remove_all(folder, ec);
    }
};

// An engine that has been initialised, for tests of requests that follow an "I1".
struct InitialisedEngineTest : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        G().EngineInitialized = 1;
    }
};

// A request block with its own answer buffer.
struct Request {
    std::string text;
    std::vector<char> buffer;
    ZQREQUEST block{};

    explicit Request(std::string request_text, unsigned capacity = 64)
        : text(std::move(request_text)), buffer(capacity + 1, '\x7f') {
        block.cbRequestStringSize = static_cast<std::int16_t>(text.size());
        block.lpszRequestString = text.c_str();
        block.cbAnswerStringSize = capacity;
        block.lpszAnswerString = buffer.data();
        block.nNotifyMode = 3;  // nothing reaches the caller unless a test says so
    }
    int run() { return D32ZQProcess(&block); }
    std::string answer() const {
        if (block.lpszAnswerString != buffer.data()) return block.lpszAnswerString;
        return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
    }
};

}  // namespace zov::testing
