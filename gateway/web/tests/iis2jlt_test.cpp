#include "iis2jlt.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "extension_fixture.h"
#include "jlt_msg.h"
#include "win32/clock.h"

namespace {

constexpr auto kHive = registry::Hive::LocalMachine;

std::string Payload(CMessage& message) {
    std::string bytes(message.ulGetTotalCMessageLen(), '\0');
    unsigned long length = 0;
    message.vWrite(bytes.data(), length);
    bytes.resize(length);
    return bytes;
}

std::string Answer(unsigned type, const std::string& sub1, const std::string& flag = "0") {
    CMessage reply(type, pstVersion1);
    if (type == 46) {
        reply.bSetSubMessage(9, "refused", 7);
    } else {
        reply.bSetSubMessage(1, sub1.data(), sub1.size());
        reply.bSetSubMessage(7, flag.data(), flag.size());
    }
    return Payload(reply);
}

// The merchant service: each connection's frame is read and answered with what the handler
// gives (nothing: the connection closes; kSilent: it stays open unanswered until the end).
// Plain blocking sockets, so that a test's manual clock does not hurry it.
class Processor {
  public:
    using Handler = std::function<std::optional<std::string>(const std::string&)>;
    static inline const std::string kSilent = "\x01silent";
    explicit Processor(Handler handler) : handler_(std::move(handler)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener_, 8), 0);
        socklen_t size = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~Processor() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
        for (int fd : held_) ::close(fd);
    }
    std::uint16_t Port() const { return port_; }
    std::vector<std::string> requests;  // the payloads received
    std::atomic<int> connections{0};

  private:
    static bool ReadAll(int fd, char* data, std::size_t size) {
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = ::recv(fd, data + done, size - done, 0);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    void Serve() {
        for (int fd; (fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            ++connections;
            char head[7];
            std::string payload;
            if (ReadAll(fd, head, sizeof head)) {
                payload.resize(std::stoul(std::string(head + 2, 5)));
                if (!ReadAll(fd, payload.data(), payload.size())) payload.clear();
            }
            requests.push_back(payload);
            const std::optional<std::string> reply = handler_(payload);
            if (reply == kSilent) {
                held_.push_back(fd);
                continue;
            }
            if (reply) {
                char length[8];
                std::snprintf(length, sizeof length, "FF%05zu", reply->size());
                const std::string frame = length + *reply;
                (void)!::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
            }
            ::close(fd);
        }
    }
    Handler handler_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::vector<int> held_;
    std::thread thread_;
};

std::string Sub1(const std::string& payload) {
    CMessage message(pstVersion1);
    message.vRead(payload.data(), payload.size());
    EXPECT_EQ(message.GetMessageA(), 42u);
    const SubMessage* sub = message.pstGetSubMessage(1);
    return sub && sub->pcData ? std::string(sub->pcData.get(), sub->ulDataLen) : std::string();
}

class Iis2jlt : public jlttest::ExtensionTest {
  protected:
    void SetUp() override {
        Mount(ZOV_IIS2JLT);
        registry::write_string(kHive, iis2jlt::kKey, "Host", "127.0.0.1");
        registry::write_integer(kHive, iis2jlt::kKey, "Timeout", 3);
    }
    void TearDown() override {
        win32::clock::use_real();
        jlttest::ExtensionTest::TearDown();
    }
    void UsePort(std::uint16_t port) {
        registry::write_integer(kHive, iis2jlt::kKey, "Port", port);
    }
    jlttest::HttpReply Post(const std::string& body,
                            const std::string& type = "application/set-payment") {
        std::ofstream(folder_ / "body", std::ios::binary) << body;
        return Get("",
                   "-H 'Content-Type: " + type + "' --data-binary @" + (folder_ / "body").string());
    }
    void UseSite() {
        const std::pair<const char*, const char*> hooks[] = {
            {"APIName", ZOV_TEST_SITE},
            {"ConvertName", "SiteConvert"},
            {"PaymentIDName", "SitePaymentId"},
            {"OrderInfoName", "SiteOrderInfo"},
            {"TransactionInfoName", "SiteTransactionInfo"},
            {"CompleteName", "SiteComplete"},
            {"FinishName", "SiteFinish"}};
        for (const auto& [name, value] : hooks)
            registry::write_string(kHive, iis2jlt::kKey, name, value);
        ::setenv("ZOV_TEST_SITE_LOG", (folder_ / "site").c_str(), 1);
    }
    std::vector<std::string> SiteCalls() {
        std::ifstream in(folder_ / "site");
        std::vector<std::string> calls;
        for (std::string line; std::getline(in, line);) calls.push_back(line);
        in.close();
        std::filesystem::remove(folder_ / "site");
        return calls;
    }
};

TEST_F(Iis2jlt, RelaysThePostedBytesAndAnswersUnderTheRequestsContentType) {
    // Longer than the host's read-ahead: the rest comes through ReadClient.
    std::string posted(web::kExtensionReadAhead + 3000, '\0');
    for (std::size_t i = 0; i < posted.size(); ++i) posted[i] = static_cast<char>(i * 7);
    const std::string set_answer("\x30\x82\x00\x05pres\x00", 10);
    Processor processor([&](const std::string&) { return Answer(43, set_answer); });
    UsePort(processor.Port());
    for (const char* type : {"application/set-payment", "application/octet-stream"}) {
        const jlttest::HttpReply r = Post(posted, type);
        EXPECT_EQ(r.status, 200);
        EXPECT_TRUE(r.Has(std::string("Content-Type: ") + type)) << r.head;
        EXPECT_EQ(r.body, set_answer);
    }
    ASSERT_EQ(processor.requests.size(), 2u);
    EXPECT_EQ(Sub1(processor.requests[0]), posted);
    EXPECT_EQ(Events(), (std::vector<std::string>{"I 1004", "I 1006", "I 1004", "I 1006"}));
}

TEST_F(Iis2jlt, FailuresAreTextsTheWalletCanRead) {
    Processor silent([](const std::string&) { return Processor::kSilent; });
    Processor closing([](const std::string&) { return std::nullopt; });
    int refusing = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);  // bound, never listening
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(refusing, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(refusing, reinterpret_cast<sockaddr*>(&address), &size);

    struct Case {
        const char* what;
        std::function<void()> set;
        const char* text;
    } cases[] = {
        {"no port", [&] { registry::delete_value(kHive, iis2jlt::kKey, "Port"); },
         iis2jlt::kNoPort},
        {"no host",
         [&] {
             UsePort(silent.Port());
             registry::delete_value(kHive, iis2jlt::kKey, "Host");
         },
         iis2jlt::kNoHost},
        {"refused",
         [&] {
             registry::write_string(kHive, iis2jlt::kKey, "Host", "127.0.0.1");
             UsePort(ntohs(address.sin_port));
         },
         iis2jlt::kOpenFailed},
        {"no answer in time",
         [&] {
             // The wait for the answer moves the clock on instead of taking the time.
             win32::clock::use_manual({2026, 12, 30, 9, 0, 0, 3});
             UsePort(silent.Port());
         },
         iis2jlt::kTimedOut},
        {"closed unanswered",
         [&] {
             win32::clock::use_real();
             UsePort(closing.Port());
         },
         iis2jlt::kReceiveFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        const std::int64_t start = win32::clock::elapsed_ms();
        const jlttest::HttpReply r = Post("PInitReq");
        EXPECT_EQ(r.status, 500);
        EXPECT_TRUE(r.Has("Content-Type: text/plain")) << r.head;
        EXPECT_EQ(r.body, c.text);
        if (c.text == iis2jlt::kTimedOut) {
            EXPECT_GE(win32::clock::elapsed_ms() - start, 3000);
        }
    }
    ::close(refusing);
}

TEST_F(Iis2jlt, ABodyPastWhatTheMessageHoldsIsRefusedWithoutConnecting) {
    Processor processor([&](const std::string&) { return Answer(43, "x"); });
    UsePort(processor.Port());
    EXPECT_EQ(Post(std::string(iis2jlt::kMaxBody, 'b')).status, 200);
    const jlttest::HttpReply r = Post(std::string(iis2jlt::kMaxBody + 1, 'b'));
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, iis2jlt::kSendFailed);
    EXPECT_EQ(processor.connections, 1);
}

TEST_F(Iis2jlt, AnAnswerWithoutASetMessageEndsTheRequestWithoutABody) {
    std::vector<std::string> replies = {Answer(46, ""), "garbage"};
    std::size_t next = 0;
    Processor processor([&](const std::string&) { return replies[next++]; });
    UsePort(processor.Port());
    for (int round = 0; round < 2; ++round) {
        const jlttest::HttpReply r = Post("PReq");
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.body, "");
    }
}

TEST_F(Iis2jlt, AMissingTimeoutIsLoggedNotSentToTheWallet) {
    registry::delete_value(kHive, iis2jlt::kKey, "Timeout");
    Processor processor([&](const std::string&) { return Answer(43, "PInitRes"); });
    UsePort(processor.Port());
    const jlttest::HttpReply r = Post("PInitReq");
    EXPECT_EQ(r.body, "PInitRes");
    EXPECT_NE(EventText().find("Warning:  No timeout has been configured, default of 10 used."),
              std::string::npos);
    EXPECT_EQ(Events(), (std::vector<std::string>{"I 1004", "W 212", "I 1006"}));
}

TEST_F(Iis2jlt, TheSiteLibraryConvertsBothWaysAndIsToldOfThePayment) {
    UseSite();
    Processor processor(
        [&](const std::string& payload) { return Answer(43, "ans:" + Sub1(payload)); });
    UsePort(processor.Port());
    jlttest::HttpReply r = Post("PReq");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "{ans:<PReq>}");
    EXPECT_EQ(SiteCalls(), (std::vector<std::string>{
                               "convert 0", "payment id", "order info 7", "transaction info 7",
                               "convert 1", "complete {ans:<PReq>}", "finish {", "finish <"}));

    // No payment identifier: nothing more is asked of it.
    r = Post("0x");
    EXPECT_EQ(SiteCalls(),
              (std::vector<std::string>{"convert 0", "payment id", "convert 1",
                                        "complete {ans:<0x>}", "finish {", "finish <"}));
    r = Post("refuse this");
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, iis2jlt::kConvertFailed);
    EXPECT_EQ(SiteCalls(), (std::vector<std::string>{"convert 0", "finish r"}));
    EXPECT_EQ(processor.connections, 2);

    // A library that cannot be loaded counts as one that converts nothing.
    registry::write_string(kHive, iis2jlt::kKey, "APIName", (folder_ / "missing.dll").string());
    EXPECT_EQ(Post("PReq").body, "ans:PReq");
    ::unsetenv("ZOV_TEST_SITE_LOG");
}

}  // namespace
