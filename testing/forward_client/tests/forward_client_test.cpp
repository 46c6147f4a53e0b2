#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "common/frame.h"
#include "common/wire_message.h"
#include "program_output.h"

namespace {

using fwd::Bytes;

// Takes one connection on a loopback port, keeps the body of the one frame it gets and answers
// with the reply given, sent a byte at a time so that the client reads it in pieces.
class OneShotServer {
  public:
    explicit OneShotServer(Bytes reply) : reply_(std::move(reply)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~OneShotServer() {
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }
    // The body received; valid once the client has ended.
    const Bytes& request() const { return request_; }

  private:
    void Serve() {
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0) return;
        fwd::FrameReader reader;
        std::uint8_t buffer[256];
        while (!reader.ready()) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            reader.Feed(std::span(buffer, static_cast<std::size_t>(n)));
        }
        if (auto body = reader.Take()) request_ = *body;
        for (std::uint8_t b : fwd::BuildFrame(reply_)) ::send(fd, &b, 1, MSG_NOSIGNAL);
        ::close(fd);
    }

    Bytes reply_;
    Bytes request_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

testing_tools::ProgramOutput Client(int port, std::vector<std::string> args) {
    args.insert(args.begin(), {"--port", std::to_string(port)});
    return testing_tools::RunProgram(FORWARD_CLIENT, args);
}

TEST(ForwardClient, SendsTheWireMessageAndPrintsTheReplysFields) {
    fwd::CTransactionPacket reply;
    reply.SetTransactionCode(20);
    reply.SetReturnStatus(0);
    reply.SetResponseCode("05");
    reply.SetAuthorizationResponseMessage("DECLINE");
    reply.SetAccountNumber("4111111111111111");
    reply.SetTrack2Data("4111111111111111=1228");
    reply.SetSequenceNumber("001000000010");
    reply.Serialize();
    OneShotServer server(reply.GetBuffer());
    const auto out = Client(server.port(), {"--type", "230", "20", "MerchantNumber=999999999911",
                                            "StoreNumber=0011", "PurchaseAmount=1234"});
    EXPECT_EQ(0, out.status);
    EXPECT_EQ(
        "ReturnStatus=0\nResponseCode=05\nAuthorizationResponseMessage=DECLINE\n"
        "AccountNumber=1111\nSequenceNumber=001000000010\n",
        out.out);

    fwd::CTransactionPacket expected;
    expected.SetMessageType(230);
    expected.SetTransactionCode(20);
    expected.SetMerchantNumber("999999999911");
    expected.SetStoreNumber("0011");
    expected.SetPurchaseAmount("1234");
    expected.Serialize();
    EXPECT_EQ(expected.GetBuffer(), server.request());
}

TEST(ForwardClient, SessionAndRawBodiesAndWhatItRefuses) {
    fwd::CTransactionPacket reply;
    reply.SetTransactionCode(86);
    reply.SetSessionId(1000);
    reply.Serialize();
    {
        OneShotServer server(reply.GetBuffer());
        const auto out = Client(server.port(), {"--session", "12", "86", "UserDefined1=AB"});
        EXPECT_EQ("ReturnStatus=99999\nSessionId=1000\n", out.out);
        const Bytes predial = {0x00, 0x00, 0x00, 0xFA, 0x00, 0x00, 0x00, 0x56, 0x00, 0x00,
                               0x09, 0xC4, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x03, 0xE8,
                               0x00, 0x00, 0x00, 0x02, 0x41, 0x42, 0x00, 0x01, 0x86, 0x9F};
        EXPECT_EQ(predial, server.request());
    }
    {
        OneShotServer server(Bytes{0x00, 0x0A, 0xFF});
        const auto out = Client(server.port(), {"--raw", "0000000b 00ff"});
        EXPECT_EQ(0, out.status);
        EXPECT_EQ("000AFF\n", out.out);
        EXPECT_EQ((Bytes{0x00, 0x00, 0x00, 0x0B, 0x00, 0xFF}), server.request());
    }
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"20", "NoSuchField=1"},
                                                {"--type", "240", "20"},
                                                {},
                                                {"--raw", "ABC"},
                                                {"x20"}}) {
        OneShotServer server({});
        EXPECT_EQ(2, Client(server.port(), bad).status);
    }
}

}  // namespace
