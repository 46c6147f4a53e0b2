#include "pipe/pipe.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

class Pipes : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("zov-pipe-test-" + std::to_string(::getpid()));
        npipe::set_root_folder(root_.string());
    }
    void TearDown() override {
        npipe::set_root_folder("");
        std::filesystem::remove_all(root_);
    }
    std::filesystem::path root_;
};

TEST_F(Pipes, NamesMapIntoTheRootFolderOnly) {
    const std::string root = root_.string();
    EXPECT_EQ(npipe::pipe_path("\\\\.\\PIPE\\Orlenta"), root + "/Orlenta");
    EXPECT_EQ(npipe::pipe_path("\\\\.\\pipe\\Orlenta"), root + "/Orlenta");
    EXPECT_EQ(npipe::pipe_path("//./pipe/Orlenta"), root + "/Orlenta");
    for (const char* bad : {"Orlenta", "\\\\host\\PIPE\\Orlenta", "\\\\.\\PIPE\\",
                            "\\\\.\\PIPE\\..", "\\\\.\\PIPE\\a\\..\\..\\etc", "\\\\.\\PIPE\\a/b"})
        EXPECT_FALSE(npipe::pipe_path(bad).has_value()) << bad;
}

TEST_F(Pipes, MessagesKeepTheirBoundsAndALongOneIsReportedTooLong) {
    auto listener = npipe::Listener::Create("\\\\.\\PIPE\\Orlenta");
    ASSERT_NE(listener, nullptr);
    int error = -1;
    std::unique_ptr<npipe::Client> client;
    // The open waits for the server's word.
    std::thread opening([&] { client = npipe::Client::Open("\\\\.\\PIPE\\Orlenta", &error); });
    pollfd waiting{listener->fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 10000), 1);
    const int served = listener->Accept(true);
    opening.join();
    ASSERT_GE(served, 0);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(npipe::peer_of(served)->uid, ::getuid());
    EXPECT_EQ(npipe::peer_of(served)->pid, ::getpid());

    ASSERT_TRUE(client->Write("one"));
    ASSERT_TRUE(client->Write(std::string(2047, 'x')));
    ASSERT_TRUE(client->Write(std::string(2048, 'y')));
    ASSERT_TRUE(client->Write("two"));
    std::string message;
    EXPECT_EQ(npipe::read_message(served, message, 2047), npipe::ReadResult::kMessage);
    EXPECT_EQ(message, "one");
    EXPECT_EQ(npipe::read_message(served, message, 2047), npipe::ReadResult::kMessage);
    EXPECT_EQ(message.size(), 2047u);
    EXPECT_EQ(npipe::read_message(served, message, 2047), npipe::ReadResult::kTooLong);
    EXPECT_EQ(npipe::read_message(served, message, 2047), npipe::ReadResult::kMessage);
    EXPECT_EQ(message, "two");
    EXPECT_EQ(npipe::read_message(served, message, 2047), npipe::ReadResult::kWouldBlock);

    ASSERT_TRUE(npipe::write_message(served, "reply"));
    EXPECT_EQ(client->Read(), "reply");
    client.reset();
    EXPECT_EQ(npipe::read_message(served, message, 2047), npipe::ReadResult::kClosed);
    ::close(served);
}

TEST_F(Pipes, OpensFailBusyBeyondTheGateAndNotFoundWithoutAServer) {
    int error = 0;
    EXPECT_EQ(npipe::Client::Open("\\\\.\\PIPE\\Orlenta", &error, 100), nullptr);
    EXPECT_EQ(error, npipe::kErrorFileNotFound);
    EXPECT_EQ(npipe::Client::Open("Orlenta", &error, 100), nullptr);
    EXPECT_EQ(error, npipe::kErrorBadPathname);

    auto listener = npipe::Listener::Create("\\\\.\\PIPE\\Orlenta");
    ASSERT_NE(listener, nullptr);
    int code = 0;
    std::thread client(
        [&] { EXPECT_EQ(npipe::Client::Open("\\\\.\\PIPE\\Orlenta", &code), nullptr); });
    pollfd waiting{listener->fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 10000), 1);
    EXPECT_EQ(listener->Accept(false), -1);
    client.join();
    EXPECT_EQ(code, npipe::kErrorPipeBusy);
    EXPECT_EQ(npipe::Listener::Create("\\\\.\\PIPE\\Orlenta"), nullptr) << "a live server has it";
    listener.reset();
    EXPECT_NE(npipe::Listener::Create("\\\\.\\PIPE\\Orlenta"), nullptr);
}

}  // namespace
