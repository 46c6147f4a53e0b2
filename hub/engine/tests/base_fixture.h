#pragma once
// A freshly started engine in a temporary program folder, with message boxes caught.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/engine_state.h"
#include "host.h"
#include "win32/clock.h"
#include "win32/message_box.h"

namespace orlen::testing {

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetEngineState();
        std::string pattern = (std::filesystem::temp_directory_path() / "orlen-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        E().programFolder = folder;
        win32::clock::use_manual({2003, 1, 5, 14, 7, 9, 0});
        previousBoxes = win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes.push_back(r);
            return win32::default_button_answer(r.style);
        });
    }
    void TearDown() override {
        SetHost(nullptr);  // a test's host lives on its stack
        ResetEngineState();
        win32::set_message_box_handler(previousBoxes);
        win32::clock::use_real();
        std::filesystem::remove_all(folder);
    }
    std::string Path(const std::string& name) const { return folder + "/" + name; }

    std::string folder;
    std::vector<win32::MessageBoxRequest> boxes;
    win32::MessageBoxHandler previousBoxes;
};

// A length-prefixed text for a test.
struct P {
    explicit P(const std::string& s) {
        bytes[0] = Byte(s.size());
        s.copy(reinterpret_cast<char*>(bytes + 1), s.size());
    }
    operator const Byte*() const { return bytes; }
    Byte bytes[256] = {};
};

inline std::string S(const Byte* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

}  // namespace orlen::testing
