// The hub's named pipe as a local program sees it: its records answered by the message server,
// one client at a time, long messages and peers the hub does not admit ending the instance.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

#include "net/ui_loop.h"
#include "pipe/pipe.h"
#include "pipe/pipe_server.h"
#include "tests/hub_fixture.h"

namespace orlen::testing {
namespace {

constexpr char kName[] = "\\\\.\\PIPE\\Orlenta";

class HubPipeTest : public HubTest {
  protected:
    void SetUp() override {
        HubTest::SetUp();
        npipe::set_root_folder(Path("pipes"));
        server = std::make_unique<CPipeServer>(
            [this](std::function<void()> call) { loop.Post(std::move(call)); }, "");
    }
    void TearDown() override {
        server.reset();
        loop.Poll();
        npipe::set_root_folder("");
        HubTest::TearDown();
    }
    // The client runs on a thread of its own while this one serves the hub's loop.
    void Client(const std::function<void()>& work) {
        std::atomic<bool> done{false};
        std::thread client([&] {
            work();
            done = true;
        });
        loop.RunUntil([&] { return done.load(); }, 20000);
        client.join();
    }
    static std::unique_ptr<npipe::Client> Open(int* error = nullptr) {
        return npipe::Client::Open(kName, error);
    }

    net::UiLoop loop;
    std::unique_ptr<CPipeServer> server;
};

TEST_F(HubPipeTest, RecordsAreAnsweredOneClientAtATimeAndALongOneEndsTheInstance) {
    ASSERT_TRUE(server->Start(kName, 1));
    Client([&] {
        auto first = Open();
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(first->Write("KifaIA000000\tPING\x1E"));
        EXPECT_EQ(first->Read(), "KifaRA000000\tPING\x1E\x1E");
        int error = 0;
        EXPECT_EQ(Open(&error), nullptr);
        EXPECT_EQ(error, npipe::kErrorPipeBusy);
        // Several replies of one request: the first only.
        ASSERT_TRUE(first->Write("KifaIA000000\tMERCHANTS\x1E"));
        EXPECT_EQ(first->Read(), "KifaRA000000\tM1\t\x1E");
        ASSERT_TRUE(first->Write("KifaIA000000\tPING" + std::string(2048 - 18, ' ') + "\x1E"));
        EXPECT_EQ(first->Read(), std::nullopt) << "the instance is closed";
        auto next = Open(&error);
        ASSERT_NE(next, nullptr) << "the instance is free again";
        ASSERT_TRUE(next->Write("KifaIA000000\tPING\x1E"));
        EXPECT_EQ(next->Read(), "KifaRA000000\tPING\x1E\x1E");
    });
}

TEST_F(HubPipeTest, OnlyTheFirstReplyIsWrittenAndAGoneClientsIsRefused) {
    std::unique_ptr<CHubRequest> kept;
    std::atomic<int> answered{0};
    server->dispatch = [&](std::unique_ptr<CHubRequest> request, const std::string& text) {
        if (text == "later") {
            kept = std::move(request);
            return;
        }
        EXPECT_EQ(request->replyFunction(*request, reinterpret_cast<const Byte*>("one"), 3), 3);
        EXPECT_EQ(request->replyFunction(*request, reinterpret_cast<const Byte*>("two"), 3), 0);
        ++answered;
    };
    ASSERT_TRUE(server->Start(kName, 1));
    Client([&] {
        auto client = Open();
        ASSERT_NE(client, nullptr);
        ASSERT_TRUE(client->Write("now"));
        EXPECT_EQ(client->Read(), "one");
        // Had the second been written it would come next.
        ASSERT_TRUE(client->Write("now"));
        EXPECT_EQ(client->Read(), "one");
        // The second reply is tried while the client is still there, however late the loop's
        // thread comes to it.
        while (answered.load() < 2) std::this_thread::yield();
        ASSERT_TRUE(client->Write("later"));
    });
    // The client has gone before its answer: it finds no instance.
    loop.RunUntil([&] { return kept != nullptr && server->Instances() == 0; }, 20000);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->replyFunction(*kept, reinterpret_cast<const Byte*>("late"), 4), -1);
}

TEST_F(HubPipeTest, APeerOutsideTheAllowedUsersIsDisconnectedBeforeDispatch) {
    if (::geteuid() != 0) GTEST_SKIP() << "runs a client as nobody";
    int dispatched = 0;
    server->dispatch = [&](std::unique_ptr<CHubRequest>, const std::string&) { ++dispatched; };
    // The test's folders must let nobody reach the socket (only these two, never a folder
    // above them): the hub's own check is what refuses it.
    ASSERT_TRUE(server->Start(kName, 1));
    ASSERT_EQ(::chmod(folder.c_str(), 0711), 0);
    ASSERT_EQ(::chmod(Path("pipes").c_str(), 0711), 0);
    std::string output;
    Client([&] {
        const std::string command = "ZOV_PIPE_DIR='" + Path("pipes") + "' runuser -u nobody -- " +
                                    ORLEN_STATION +
                                    " --pipe --wait 3000 'KifaIA000000\\tPING\\x1e' 2>&1";
        FILE* out = ::popen(command.c_str(), "r");
        ASSERT_NE(out, nullptr);
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, out) != nullptr) output += buffer;
        ::pclose(out);
    });
    EXPECT_EQ(output, "(closed)\n");
    EXPECT_EQ(dispatched, 0);
}

}  // namespace
}  // namespace orlen::testing
