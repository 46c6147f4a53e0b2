#pragma once
// A store-management test's own world: registry, machine key, event log and message boxes in a
// temporary folder, and MainDir a copy of the product data.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "msgresU/msgresU.h"
#include "protect/protect.h"
#include "registry/registry.h"
#include "storekeep/storekeep.h"
#include "win32/message_box.h"

class StoreFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/storekeep-test-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        registry::set_root(folder_ + "/registry");
        protect::set_key_file(folder_ + "/machine.key");
        ::setenv("ZOV_EVENTLOG_FILE", (folder_ + "/events.log").c_str(), 1);
        main_dir_ = folder_ + "/main";
        std::filesystem::copy(STOREKEEP_DATA, main_dir_, std::filesystem::copy_options::recursive);
        registry::write_string(registry::Hive::LocalMachine, kProductKey, "MainDir",
                               main_dir_ + "\\");
        MsgresReload();
        previous_ = win32::set_message_box_handler([this](const win32::MessageBoxRequest& box) {
            boxes_.push_back(box.text);
            return win32::default_button_answer(box.style);
        });
    }
    void TearDown() override {
        registry::set_refused_keys(registry::Hive::LocalMachine, {});
        win32::set_message_box_handler(previous_);
        ::unsetenv("ZOV_EVENTLOG_FILE");
        protect::set_key_file("");
        registry::set_root("");
        MsgresReload();
        std::filesystem::remove_all(folder_);
    }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = folder_ + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    std::string Log() const {
        std::ifstream in(folder_ + "/events.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::string StoreKey(const std::string& store) {
        return std::string(storekeep::kStoresKey) + "\\" + store;
    }
    std::string folder_, main_dir_;
    std::vector<std::string> boxes_;
    win32::MessageBoxHandler previous_;
};
