#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "common/admin_message.h"
#include "win32/clock.h"
#include "win32/events.h"

namespace {

using fwd::CAdminMessage;
using fwd::CStreamSocket;
namespace clock = win32::clock;

TEST(VocabularyTest, NumbersBecomeTheirWords) {
    struct Case {
        void (*table)(std::int32_t, std::string&);
        std::int32_t value;
        const char* text;
    };
    const Case cases[] = {
        {CAdminMessage::GetErrorText, 0, "Success"},
        {CAdminMessage::GetErrorText, 13, "Send buffer full."},
        {CAdminMessage::GetErrorText, 14, "Unknown error."},
        {CAdminMessage::GetErrorText, 17, "Unknown error."},
        {CAdminMessage::GetErrorText, 18, "Unknown error."},
        {CAdminMessage::GetErrorText, -1, "Unknown error."},
        {CAdminMessage::GetStateText, 5, "Processing Transactions"},
        {CAdminMessage::GetStateText, 11, "Error-Check Server Event Log!"},
        {CAdminMessage::GetStateText, 12, "Unknown"},
        {CAdminMessage::GetStateText, -1, "Unknown"},
        {CAdminMessage::GetPipeText, 3, "Unknown"},
        {CAdminMessage::GetPipeText, 8, "Unknown"},
        {CAdminMessage::GetPipeText, 4, "EDS"},
        {CAdminMessage::GetPipeText, 0, "Unknown"},
        {CAdminMessage::GetModeText, 0, "Production"},
        {CAdminMessage::GetModeText, 1, "Test"},
        {CAdminMessage::GetModeText, 2, "Unknown"},
    };
    for (const Case& c : cases) {
        std::string text = "stale";
        c.table(c.value, text);
        EXPECT_EQ(text, c.text) << c.value;
    }
}

bool HasPendingConnection(const CStreamSocket& listening) {
    pollfd p{listening.handle(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

TEST(ConnectTest, APortAsANumberOrAsTextReachesTheSamePort) {
    CStreamSocket listening;
    ASSERT_GE(listening.Create("0"), 0);
    const int port = listening.LocalPort();
    for (int by_text = 0; by_text < 2; ++by_text) {
        CStreamSocket client, accepted;
        const int handle = by_text ? client.Connect("127.0.0.1", std::to_string(port))
                                   : client.Connect("127.0.0.1", port);
        EXPECT_EQ(handle, client.handle());
        ASSERT_GE(handle, 0);
        EXPECT_EQ(listening.Accept(accepted), 0);
        accepted.Close();
        client.Close();
    }
    CStreamSocket client;
    EXPECT_EQ(client.Connect("127.0.0.1", std::string("no-such-service-here")), -1);
    EXPECT_EQ(client.Connect("no-such-host.invalid", port), -1);
    EXPECT_FALSE(HasPendingConnection(listening));
    listening.Close();
}

// A port that refuses until its socket starts listening.
struct RefusingPort {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int port = 0;
    RefusingPort() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(fd); }
};

class RetryTest : public ::testing::Test {
  protected:
    void SetUp() override { clock::use_manual({2026, 1, 1, 9, 0, 0, 4}); }
    void TearDown() override {
        clock::set_manual_wait_hook({});
        clock::use_real();
    }
};

TEST_F(RetryTest, ARefusedConnectIsTriedAgainAfterDoublingWaits) {
    RefusingPort refusing;
    std::vector<std::int64_t> waits_at;
    clock::set_manual_wait_hook([&] {
        waits_at.push_back(clock::elapsed_ms());
        if (waits_at.size() == 2) ::listen(refusing.fd, 1);
    });
    win32::Event cancel(true, false);
    CStreamSocket client;
    client.SetCancel(&cancel);
    EXPECT_GE(client.Connect("127.0.0.1", refusing.port), 0);
    // Waits of 1 ms and 2 ms, then connected.
    EXPECT_EQ(waits_at, (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(clock::elapsed_ms(), 3);
    client.Close();
}

TEST_F(RetryTest, TheRetryEndsWhenItIsCancelled) {
    RefusingPort refusing;
    win32::Event cancel(true, false);
    int waits = 0;
    clock::set_manual_wait_hook([&] {
        if (++waits == 5) cancel.Set();
    });
    CStreamSocket client;
    client.SetCancel(&cancel);
    EXPECT_EQ(client.Connect("127.0.0.1", refusing.port), -1);
    EXPECT_EQ(waits, 5);
    EXPECT_LT(client.handle(), 0);
}

TEST_F(RetryTest, WithoutACancelTheTimeoutBoundsTheRetry) {
    RefusingPort refusing;
    CStreamSocket client;
    client.SetTimeout(100);
    EXPECT_EQ(client.Connect("127.0.0.1", refusing.port), -1);
    // 1 + 2 + ... + 32 ms; the next wait of 64 would pass the 100 ms.
    EXPECT_EQ(clock::elapsed_ms(), 63);
}

TEST_F(RetryTest, AReceiveWaitsAtMostItsTimeoutOrUntilCancelled) {
    CStreamSocket listening, accepted, client;
    ASSERT_GE(listening.Create("0"), 0);
    ASSERT_GE(client.Connect("127.0.0.1", listening.LocalPort()), 0);
    ASSERT_EQ(listening.Accept(accepted), 0);
    client.SetTimeout(30000);
    EXPECT_FALSE(client.ReceiveFrame());
    EXPECT_EQ(clock::elapsed_ms(), 30000);
    win32::Event cancel(true, true);
    client.SetCancel(&cancel);
    client.SetTimeout(-1);
    EXPECT_FALSE(client.ReceiveFrame());
    EXPECT_EQ(clock::elapsed_ms(), 30000);
    accepted.Close();
    client.Close();
    listening.Close();
}

}  // namespace
