#include "commerce_link.h"
#include "web_common.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "jlt_msg.h"
#include "jw_listening_socket.h"
#include "jw_talking_socket.h"
#include "registry/registry.h"
#include "win32/events.h"

namespace {

namespace fs = std::filesystem;
constexpr auto kHive = registry::Hive::LocalMachine;

std::string Payload(CMessage& message) {
    std::string bytes(message.ulGetTotalCMessageLen(), '\0');
    unsigned long length = 0;
    message.vWrite(bytes.data(), length);
    bytes.resize(length);
    return bytes;
}

std::string Sub(CMessage& message, unsigned number) {
    const SubMessage* sub = message.pstGetSubMessage(number);
    return sub && sub->pcData ? std::string(sub->pcData.get(), sub->ulDataLen) : std::string();
}

// A merchant service that answers each connection's frame with the next of its replies.
class FakeService {
  public:
    explicit FakeService(std::vector<std::string> replies) : replies_(std::move(replies)) {
        EXPECT_TRUE(listener_.Open("127.0.0.1", 0));
        listener_.BindEvent(accepted_);
        thread_ = std::thread([this] { Serve(); });
    }
    ~FakeService() { thread_.join(); }
    std::uint16_t Port() const { return listener_.GetPort(); }
    std::vector<std::unique_ptr<CMessage>> requests;

  private:
    void Serve() {
        for (const std::string& reply : replies_) {
            int socket = -1;
            while (socket < 0) {
                if (win32::wait_for_one(accepted_, 10000) != win32::kWaitObject0) return;
                socket = listener_.Accept();
            }
            JwTalkingSocket connection(socket, nullptr);
            unsigned char* bytes = nullptr;
            unsigned long length = 0;
            if (connection.nReadIPC(&bytes, &length, 10) != JwTalkingSocket::kReadDone) return;
            auto request = std::make_unique<CMessage>(pstVersion1);
            request->vRead(reinterpret_cast<char*>(bytes), length);
            delete[] bytes;
            requests.push_back(std::move(request));
            connection.bWriteIPC(reply.data(), reply.size());
        }
    }
    std::vector<std::string> replies_;
    win32::Event accepted_{false, false};  // outlives the listener bound to it
    JwListeningSocket listener_;
    std::thread thread_;
};

class CommerceLink : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "commercelink-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        folder_ = pattern;
        ::setenv("ZOV_EVENTLOG_FILE", (folder_ / "events").c_str(), 1);
        registry::set_root((folder_ / "registry").string());
        registry::write_string(kHive, commercelink::kKey, "Host", "127.0.0.1");
        registry::write_integer(kHive, commercelink::kKey, "Timeout", 10);
        registry::write_string(kHive, commercelink::kKey, "WakeUpFile", folder_.string() + "/");
        link_.order_id = "A17";
        link_.merchant_id = "M1";
        link_.currency = 840;
        link_.amount = 1999;
        link_.exponent = 2;
        link_.order_desc = "Qm9va3M=";  // "Books"
        link_.terminal_id = "00000001";
        link_.language = "en ";
        link_.set_url = "https://shop.example/set";
        link_.success_url = "https://shop.example/ok";
        link_.service_url = "https://shop.example/service";
        link_.shopper_id = "abc";
    }
    void TearDown() override {
        ::unsetenv("ZOV_EVENTLOG_FILE");
        registry::set_root("");
        fs::remove_all(folder_);
    }
    std::vector<int> Ids() {
        std::ifstream in(folder_ / "events");
        std::vector<int> ids;
        for (std::string line; std::getline(in, line);)
            ids.push_back(static_cast<int>(std::stoul(line.substr(2, 10), nullptr, 16)));
        fs::remove(folder_ / "events");
        return ids;
    }
    bool Logged(int id) {
        const auto ids = Ids();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
    static std::string Lid49(unsigned type = 49) {
        CMessage reply(type, pstVersion1);
        std::string lid(20, '\x5A');
        lid[0] = '\x01';
        reply.bSetSubMessage(8, lid.data(), lid.size());
        return Payload(reply);
    }
    void UsePort(std::uint16_t port) {
        registry::write_integer(kHive, commercelink::kKey, "Port", port);
    }

    fs::path folder_;
    commercelink::CCommerceLink1 link_;
};

TEST_F(CommerceLink, RegistersTheOrderAndWritesTheWakeUpFile) {
    {
        FakeService service({Lid49(), Lid49(41)});
        UsePort(service.Port());
        EXPECT_EQ(0, link_.CommsWithJlt());
        ASSERT_EQ(2u, service.requests.size());
        CMessage& lid_request = *service.requests[0];
        EXPECT_EQ(48u, lid_request.GetMessageA());
        EXPECT_EQ("A17", Sub(lid_request, 2));
        EXPECT_EQ("M1", Sub(lid_request, 13));
        CMessage& info = *service.requests[1];
        EXPECT_EQ(40u, info.GetMessageA());
        EXPECT_EQ("840", Sub(info, 3));
        EXPECT_EQ("000000001999", Sub(info, 4));
        EXPECT_EQ("2", Sub(info, 5));
        EXPECT_EQ("Books", Sub(info, 6));
        EXPECT_EQ(std::string("\x01") + std::string(19, '\x5A'), Sub(info, 8));
    }
    EXPECT_EQ("015A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A", link_.lid_m_text);
    link_.response_url.clear();
    link_.cancel_url.clear();
    EXPECT_EQ(0, link_.GenerateWakeup());
    std::ifstream in(folder_ / "abc.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string file = text.str();
    for (const std::string line :
         {"Content-type: application/set-payment-initiation\r\n",
          "SET-SET-URL: https://shop.example/set&LIDM=015A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A5A"
          "&ShopperID=abc\r\n",
          "SET-Response-URL: https://shop.example/set\r\n",
          "SET-Cancel-URL: https://shop.example/ok\r\n",
          "SET-PurchAmt: 840, 000000001999, -2\r\n", "\r\n\r\nBooks\r\n"})
        EXPECT_NE(std::string::npos, file.find(line)) << line;
    const std::size_t inner = file.find("MIME-version", 1);
    ASSERT_NE(std::string::npos, inner);
    EXPECT_NE(std::string::npos,
              file.find("Content-length: " + std::to_string(file.size() - inner) + "\r\n"));
    // The next wake-up replaces the file whole and leaves nothing else beside it.
    link_.description = "Pens";
    EXPECT_EQ(0, link_.GenerateWakeup());
    std::ifstream again(folder_ / "abc.txt", std::ios::binary);
    std::stringstream next;
    next << again.rdbuf();
    EXPECT_NE(std::string::npos, next.str().find("\r\n\r\nPens\r\n"));
    EXPECT_EQ(std::string::npos, next.str().find("Books"));
    for (const auto& entry : fs::directory_iterator(folder_))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".part"));
}

TEST_F(CommerceLink, FailuresSetTheFlag) {
    link_.order_desc = "Qm9v*3M=";
    EXPECT_EQ(1, link_.CommsWithJlt());  // nothing listens: a send would fail with 5
    EXPECT_TRUE(Logged(32));
    link_.order_desc = "Qm9va3M=";
    {
        CMessage error(46, pstVersion1);
        error.bSetSubMessage(9, "Technical Error processing request", 35);
        FakeService service({Payload(error)});
        UsePort(service.Port());
        EXPECT_EQ(1, link_.CommsWithJlt());
    }
    EXPECT_TRUE(Logged(13));
    for (const char* shopper : {"../x", "", "a/b", "c:d"}) {
        link_.shopper_id = shopper;
        EXPECT_EQ(1, link_.GenerateWakeup()) << shopper;
        EXPECT_TRUE(Logged(87)) << shopper;
    }
    link_.shopper_id = "abc";
    link_.success_url.clear();
    EXPECT_EQ(1, link_.GenerateWakeup());
    EXPECT_TRUE(Logged(91));
    link_.success_url = "https://shop.example/ok";
    link_.description.assign(10000, 'd');
    EXPECT_EQ(1, link_.GenerateWakeup());
    EXPECT_TRUE(Logged(89));
    EXPECT_FALSE(fs::exists(folder_ / "abc.txt"));
}

TEST(CommerceLinkDecoders, Base64AndHex) {
    struct Case {
        const char* text;
        std::optional<std::string> decoded;
    };
    for (const Case& c : {Case{"", ""}, Case{"QQ==", "A"}, Case{"QUI=", "AB"}, Case{"QUJD", "ABC"},
                          Case{"QQ", "A"}, Case{"Q", std::nullopt}, Case{"QQ===", std::nullopt},
                          Case{"QQ=A", std::nullopt}, Case{"Q Q", std::nullopt}})
        EXPECT_EQ(c.decoded, jltweb::DecodeBase64(c.text)) << c.text;
    EXPECT_EQ((std::vector<std::uint8_t>{0x0A, 0xBC}), commercelink::DecodeHex("0abC"));
    EXPECT_FALSE(commercelink::DecodeHex("0ab"));
    EXPECT_FALSE(commercelink::DecodeHex("0g"));
}

}  // namespace
