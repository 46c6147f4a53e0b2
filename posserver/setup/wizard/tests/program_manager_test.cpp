#include "program_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "net/ui_loop.h"
#include "progman_recorder.h"

namespace setup {
namespace {

class ProgramManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/progman-test-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        dde::set_name_folder(folder_);
    }
    void TearDown() override {
        dde::set_name_folder("");
        std::filesystem::remove_all(folder_);
    }
    // The link talks from a thread of its own while this thread's loop serves.
    void Client(const std::function<void()>& work) {
        std::atomic<bool> done{false};
        std::thread client([&] {
            work();
            done = true;
        });
        net::UiLoop::Main().RunUntil([&] { return done.load(); });
        client.join();
    }
    std::string folder_;
};

TEST_F(ProgramManagerTest, ItemsAndGroupsAreProgramManagerCommands) {
    setup_peers::ProgmanRecorder progman({"Main", "Kestrane mTIL Merchant Software", "Startup"});
    ASSERT_TRUE(progman.Serving());
    std::vector<std::string> groups;
    Client([&] {
        CProgramManagerLink link;
        EXPECT_TRUE(link.AddItem("Kestrane mTIL Merchant Software", "/opt/my mtil/cgi-bin/mtilcgi",
                                 "-x", "mTIL CGI Gateway", "/opt/my mtil", 0, 2, 0));
        EXPECT_TRUE(link.CreateItem("G", "/opt/readme", "", "Read Me", "", 1));
        EXPECT_TRUE(link.DeleteItem("G", "Read Me"));
        EXPECT_TRUE(link.DeleteGroup("G"));
        EXPECT_TRUE(link.ListGroups(groups));
    });
    EXPECT_EQ(progman.commands,
              (std::vector<std::string>{
                  "[CreateGroup (\"Kestrane mTIL Merchant Software\")]",
                  "[ReplaceItem (mTIL CGI Gateway)]",
                  "[AddItem(\"/opt/my mtil/cgi-bin/mtilcgi\" -x,\"mTIL CGI Gateway\","
                  "\"/opt/my mtil/cgi-bin/mtilcgi\" -x,0,,,/opt/my mtil,,1)]",
                  "[CreateGroup (\"G\")]", "[ReplaceItem (Read Me)]",
                  "[AddItem(/opt/readme,\"Read Me\",/opt/readme,0,,,,,0)]",
                  "[CreateGroup (\"G\")]", "[DeleteItem (Read Me)]", "[DeleteGroup(\"G\")]"}));
    EXPECT_EQ(groups,
              (std::vector<std::string>{"Main", "Kestrane mTIL Merchant Software", "Startup"}));
}

TEST_F(ProgramManagerTest, WithoutProgramManagerEveryOperationFails) {
    ::unsetenv("ZOV_PROGMAN");
    CProgramManagerLink link;
    std::vector<std::string> groups;
    EXPECT_FALSE(link.AddItem("G", "/p", "", "T", "", 0, 1, 0));
    EXPECT_FALSE(link.ListGroups(groups));
    EXPECT_FALSE(link.DeleteGroup("G"));
}

}  // namespace
}  // namespace setup
