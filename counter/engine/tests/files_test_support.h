#pragma once
// A fresh engine with its own temporary folder, files by number closed at the end, and a few
// helpers for the numbered-file, message-file and file-name tests.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine_fixture.h"
#include "runtime/engine_globals.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"

namespace zov::testing {

struct FilesTest : EngineTest {
    std::string root;  // ends with "/"

    void SetUp() override {
        EngineTest::SetUp();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zov-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern + "/";
        auto& g = G();
        g.SystemKind = 0;
        g.PathSeparator = "/";
        g.ProgramDirectory = root;
        g.DataDirectory = root + "data/";
        g.SetBaseName = "VANDRELL.";
        g.SetBasePath = root + "VANDRELL.";
    }
    void TearDown() override {
        for (std::int32_t n = 1; n <= kMaxFileNumber; ++n) {
            std::int32_t number = n;
            FileClose(number);
        }
        std::filesystem::remove_all(root);
        EngineTest::TearDown();
    }

    void Write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::create_directories(std::filesystem::path(root + relative).parent_path());
        std::ofstream(root + relative, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& relative) const {
        std::ifstream in(root + relative, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Keys come from a script of these bytes, as the start-up switch Y arranges; past its end
    // every key is Esc. With onScreen the engine works its own entry screen, where keys are read.
    void KeyScript(const std::string& bytes, bool onScreen = true) {
        std::int32_t open = kKeyScriptFileNumber;
        FileClose(open);
        Write("keys.txt", bytes);
        Str name = root + "keys.txt";
        std::int32_t mode = kOpenReadBinary, number = kKeyScriptFileNumber, status = 0;
        FileOpen(name, mode, number, status);
        ASSERT_EQ(0, status);
        G().KeyScriptFile = number;
        G().KeyScriptPlay = -1;
        if (onScreen) G().EntryScreenFlag = -1;
    }
    bool Exists(const std::string& relative) const {
        return std::filesystem::exists(root + relative);
    }
};

}  // namespace zov::testing
