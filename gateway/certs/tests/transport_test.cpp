#include "certs/transport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "certs/document.h"
#include "certs/requests.h"
#include "certs/wakeup_message.h"
#include "setca.h"

namespace {

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The smallest message wrapper of a SET message type.
std::vector<std::uint8_t> Wrapper(int type) {
    return {0x30, 0x06, 0x30, 0x00, 0xA0, 0x02, static_cast<std::uint8_t>(0xA0 | type), 0x00};
}

TEST(ParseTargetUrl, PrefixesServerPortAndObject) {
    const struct {
        const char* text;
        int ok, service;
        const char *server, *object;
        int port;
    } cases[] = {
        {"  http://host:8080/cgi/setcert", 1, certs::kServiceHttp, "host", "/cgi/setcert", 8080},
        {"http://host", 1, certs::kServiceHttp, "host", "", 0},
        {"shttp://h:1:443/a/b", 1, certs::kServiceHttp, "h:1", "/a/b", 443},
        {"http://h:x/y", 1, certs::kServiceHttp, "h", "/y", 0},
        {"ftp://host/x", 1, certs::kServiceFtp, "host", "/x", 0},
        {"afs://cell", 1, 0x100A, "cell", "", 0},
        {"file:///tmp/a:b/c", 1, certs::kServiceFile, "", "/tmp/a:b/c", 0},
        {"HTTP://host/x", 0, 0, "", "", 0},
        {"http:/host", 0, 0, "", "", 0},
        {" \t ", 0, 0, "", "", 0},
    };
    for (const auto& c : cases) {
        int service = 0, port = -1;
        std::string server, object;
        ASSERT_EQ(c.ok, certs::ParseTargetUrl(c.text, service, server, object, port)) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(c.service, service) << c.text;
        EXPECT_EQ(c.server, server) << c.text;
        EXPECT_EQ(c.object, object) << c.text;
        EXPECT_EQ(c.port, port) << c.text;
    }
}

TEST(WakeupMessage, BrandsAddressAndBody) {
    certs::WakeupMessage wakeup;
    const std::string three =
        "X-SET-Brand: Atlas\r\nX-SET-Brand: Borealis\r\nX-SET-Brand:   Cirrus \r\n"
        "X-SET-SET-URL: http://ca/setcert\r\nX-SET-LID-M: 42\r\nX-Other: 1\r\n\r\n";
    EXPECT_EQ(1, wakeup.Parse(Bytes(three)));
    EXPECT_EQ((std::vector<std::string>{"Atlas", "Borealis", "Cirrus "}), wakeup.brands);
    EXPECT_EQ("http://ca/setcert", wakeup.set_url);
    EXPECT_EQ("42", wakeup.lid_m);

    // A new parse rebuilds the brands; the address stays from before.
    EXPECT_EQ(0, wakeup.Parse(Bytes("X-SET-Query-URL: http://q\r\n")));
    EXPECT_TRUE(wakeup.brands.empty());
    EXPECT_EQ("http://ca/setcert", wakeup.set_url);

    // An empty brand is no brand and does not take the next line for its value.
    certs::WakeupMessage fresh;
    EXPECT_EQ(0, fresh.Parse(Bytes("X-SET-Brand:\r\nX-SET-SET-URL: http://ca/x\r\n")));
    EXPECT_EQ("http://ca/x", fresh.set_url);
    // Names are matched exactly.
    EXPECT_EQ(0, fresh.Parse(Bytes("x-set-brand: a\r\nX-SET-SET-URL: http://ca/x\r\n")));

    certs::WakeupMessage body;
    EXPECT_EQ(1, body.Parse(Bytes("Content-Length: 100\r\nX-SET-Brand: A\r\n"
                                  "X-SET-SET-URL: http://ca/x\r\n\r\nabc")));
    EXPECT_EQ(100, body.content_length);
    EXPECT_EQ((std::vector<std::uint8_t>{'a', 'b', 'c'}), body.body);
    EXPECT_EQ(1, body.Parse(Bytes("Content-Length: 2\r\nX-SET-Brand: A\r\n\r\nabc")));
    EXPECT_EQ((std::vector<std::uint8_t>{'a', 'b'}), body.body);
}

// A port just freed: nothing listens there any more.
std::uint16_t FreedPort() {
    setca::SetCa gone;
    EXPECT_TRUE(gone.Start());
    return gone.port();
}

struct Lines : certs::LogSink {
    void AppendLine(const std::string& line) override { lines.push_back(line); }
    bool Has(const std::string& text) const {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    std::vector<std::string> lines;
};

class Transport : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int role : {certs::kCardholder, certs::kMerchant, certs::kAcquirer})
            doc_.Context(role).log = &log_;
        doc_.OpenDataSource(certs::kCardholder, "certdesk", "", "", "", false);
        doc_.transport.set_proxy({"", "", 0});
        ASSERT_TRUE(ca_.Start());
        std::string pattern = (std::filesystem::temp_directory_path() / "h92-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    int Post(const std::string& target, std::span<const std::uint8_t> message) {
        reply_.length = 0;
        return doc_.transport.SendSetMessage(target, message, &reply_, certs::Transport::kPost);
    }
    std::string ReplyText() const {
        return std::string(reinterpret_cast<const char*>(buffer_.data()), reply_.length);
    }
    std::string Header(const setca::Received& r, const std::string& name) {
        for (const auto& [n, v] : r.headers)
            if (n == name) return v;
        return "(none)";
    }

    certs::Document doc_;
    Lines log_;
    setca::SetCa ca_;
    std::string folder_;
    std::array<std::uint8_t, certs::kReplySize> buffer_{};
    certs::ReplyBuffer reply_{buffer_, 0};
};

TEST_F(Transport, HeaderBlocksOfThePaymentAndTheRegistrationMessages) {
    const std::vector<std::uint8_t> pcert = Wrapper(18);
    ASSERT_EQ(1, Post(ca_.set_address(), pcert));
    EXPECT_TRUE(log_.Has("Sending message PCertReq"));
    EXPECT_TRUE(log_.Has("Content-Type: application/set-payment\r\nContent-transfer-encoding: "
                         "binary\r\nContent-Length: 8\r\n\r\n"));
    EXPECT_TRUE(log_.Has("Connecting to 127.0.0.1."));
    EXPECT_TRUE(log_.Has("Disconnecting from 127.0.0.1."));
    EXPECT_EQ("setca reply", ReplyText());

    doc_.current()->content_type = "application/set-registration";
    ASSERT_EQ(1, Post("  " + ca_.set_address(), Wrapper(22)));
    EXPECT_TRUE(log_.Has("Sending message CardCInitReq"));
    EXPECT_TRUE(log_.Has("User-Agent: RSADSI S/PAY\r\nAccept: text/html, */*\r\nContent-Type: "
                         "application/set-registration\r\nContent-transfer-encoding: "
                         "binary\r\nContent-Length: 8\r\n\r\n"));

    const auto received = ca_.received();
    ASSERT_EQ(2u, received.size());
    EXPECT_EQ("POST", received[0].method);
    EXPECT_EQ("application/set-payment", Header(received[0], "Content-Type"));
    EXPECT_EQ("binary", Header(received[0], "Content-transfer-encoding"));
    EXPECT_EQ("8", Header(received[0], "Content-Length"));
    EXPECT_EQ(std::string(pcert.begin(), pcert.end()), received[0].body);
    EXPECT_EQ("RSADSI S/PAY", Header(received[1], "User-Agent"));
    EXPECT_EQ("text/html, */*", Header(received[1], "Accept"));
    EXPECT_EQ("application/set-registration", Header(received[1], "Content-Type"));

    // Without a content type of the context's own: text/plain.
    doc_.current()->content_type.clear();
    ASSERT_EQ(1, Post(ca_.set_address(), Wrapper(28)));
    EXPECT_EQ("text/plain", Header(ca_.received().back(), "Content-Type"));
}

TEST_F(Transport, RepliesThatFail) {
    const struct {
        setca::Reply reply;
        int result;
        const char* line;
    } cases[] = {
        {{200, "", "no type"}, 0, "No content type in reply"},
        {{500, "text/plain", "broken"}, 0, "Bad status returned 500"},
        {{200, "text/plain", "not a wrapper"}, 1, "not a wrapper"},
    };
    for (const auto& c : cases) {
        ca_.SetReply(c.reply);
        log_.lines.clear();
        EXPECT_EQ(c.result, Post(ca_.set_address(), Wrapper(28))) << c.line;
        EXPECT_TRUE(log_.Has(c.line)) << c.line;
        EXPECT_TRUE(log_.Has(c.reply.body)) << c.line;
        EXPECT_EQ(0, doc_.transport.busy);
    }
    // Nothing listening: the layer's error number and text.
    const std::uint16_t port = FreedPort();
    log_.lines.clear();
    EXPECT_EQ(0, Post("http://127.0.0.1:" + std::to_string(port) + "/setcert", Wrapper(28)));
    EXPECT_TRUE(log_.Has("Internet error number 12029: The attempt to connect to the server failed."));
    EXPECT_EQ(0, doc_.transport.busy);
}

TEST_F(Transport, RepliesAreCutAtTheBufferSize) {
    ca_.SetReply({200, "application/set-registration", std::string(12000, 'r')});
    certs::RoleContext& context = *doc_.current();
    const std::string target = ca_.set_address();
    EXPECT_EQ(0, context.SendMessage(target.c_str(), Wrapper(22)));
    EXPECT_EQ(1, context.pending);
    EXPECT_EQ(certs::kReplySize, doc_.reply.Copy().size());
}

TEST_F(Transport, FileTargetsAndTheLocalAcquirer) {
    const std::string path = folder_ + "/message.bin";
    const std::vector<std::uint8_t> message = {0x30, 0x00, 0x0D, 0x0A, 0xFF};
    std::copy_n("kept", 4, buffer_.begin());
    reply_.length = 4;
    ASSERT_EQ(1, doc_.transport.SendSetMessage("file://" + path, message, &reply_,
                                               certs::Transport::kPost));
    EXPECT_EQ(4u, reply_.length);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(message.begin(), message.end()),
              std::string(std::istreambuf_iterator<char>(in), {}));
    struct stat info {};
    ASSERT_EQ(0, ::stat(path.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    // Read back with a GET, at most the buffer's size.
    std::array<std::uint8_t, 3> small{};
    certs::ReplyBuffer got{small, 0};
    ASSERT_EQ(1, doc_.transport.SendSetMessage("file://" + path, {}, &got, certs::Transport::kGet));
    EXPECT_EQ(3u, got.length);
    EXPECT_EQ(0, Post("file://" + folder_ + "/no/such/dir", message));

    std::vector<std::size_t> delivered;
    int answer = 0;
    doc_.transport.local_acquirer = [&](std::span<const std::uint8_t> m) {
        delivered.push_back(m.size());
        return answer;
    };
    EXPECT_EQ(0, Post("ODBC", message));
    EXPECT_EQ(0, Post(" odbc", message));
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(1, Post("odbc", message));
    answer = 1;  // the data-source dialog cancelled
    EXPECT_EQ(0, Post("odbc", message));
    EXPECT_EQ((std::vector<std::size_t>{5, 5}), delivered);

    for (const char* refused : {"ftp://127.0.0.1/x", "gopher://127.0.0.1/x", "HTTP://127.0.0.1/x"})
        EXPECT_EQ(0, Post(refused, message)) << refused;
    EXPECT_TRUE(ca_.received().empty());
}

class Wakeup : public Transport {
  protected:
    void SetUp() override {
        Transport::SetUp();
        requests_.send_command = [this](int command) {
            commands_.push_back(command);
            requests_.OnCommand(command);
        };
        requests_.show_request_dialog = [this](int form) { dialogs_.push_back(form); };
    }
    void Fetch(const std::string& address) {
        ASSERT_TRUE(requests_.Start(certs::kRequestCertificate, address));
        requests_.Join();
    }
    certs::Requests requests_{doc_};
    std::vector<int> commands_, dialogs_;
};

TEST_F(Wakeup, FetchOnceThenTheDialogAtOnce) {
    ca_.SetWakeup({"Borealis", "Atlas"});
    Fetch(ca_.wakeup_address());
    EXPECT_TRUE(log_.Has("Getting wakeup message from " + ca_.wakeup_address()));
    EXPECT_EQ((std::vector<int>{certs::kWakeupSucceeded}), commands_);
    EXPECT_EQ((std::vector<int>{139}), dialogs_);
    EXPECT_EQ((std::vector<std::string>{"Borealis", "Atlas"}), doc_.Wakeup(certs::kCardholder).brands);
    EXPECT_EQ(0, doc_.transport.busy);

    Fetch(ca_.wakeup_address());
    EXPECT_EQ(1u, ca_.received().size());
    EXPECT_EQ((std::vector<int>{139, 139}), dialogs_);

    // The address the wake-up message named takes the exchange.
    certs::RoleContext& context = *doc_.current();
    EXPECT_EQ(0, context.SendMessage(nullptr, Wrapper(22)));
    EXPECT_EQ(1, context.pending);
    EXPECT_EQ("setca reply", [&] {
        const auto bytes = doc_.reply.Copy();
        return std::string(bytes.begin(), bytes.end());
    }());
}

TEST_F(Wakeup, NothingListeningFails) {
    const std::uint16_t port = FreedPort();
    const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/wakeup";
    Fetch(address);
    EXPECT_EQ((std::vector<int>{certs::kWakeupFailed}), commands_);
    EXPECT_TRUE(log_.Has("Wakeup failed."));
    EXPECT_TRUE(dialogs_.empty());
    EXPECT_EQ(0, doc_.transport.busy);
    EXPECT_EQ(0, doc_.Wakeup(certs::kCardholder).last_result);
    // No address, or a role the command does not serve: nothing starts.
    EXPECT_FALSE(requests_.Start(certs::kRequestCertificate, ""));
    EXPECT_FALSE(requests_.Start(certs::kRequestGateway, address));
}

TEST_F(Wakeup, AWakeupMessageMayNotNameAFile) {
    const std::string path = folder_ + "/x";
    for (const std::string& address : std::vector<std::string>{"file://" + path, "ftp://127.0.0.1/x", "HTTP://127.0.0.1/x"}) {
        ca_.SetWakeup({"Atlas"}, address);
        commands_.clear();
        ASSERT_TRUE(requests_.Start(certs::kRequestCertificate, ca_.wakeup_address()));
        requests_.Join();
        ASSERT_EQ(address, doc_.Wakeup(certs::kCardholder).set_url);
        certs::RoleContext& context = *doc_.current();
        EXPECT_EQ(1, context.SendMessage(nullptr, Wrapper(22))) << address;
        EXPECT_EQ(0, context.pending);
        EXPECT_FALSE(std::filesystem::exists(path));
        // The same address again needs no fetch: make the next one differ.
        doc_.Wakeup(certs::kCardholder).last_result = 0;
    }
    // Typed by the user, a file target stays.
    certs::RoleContext& context = *doc_.current();
    EXPECT_EQ(0, context.SendMessage(("file://" + path).c_str(), Wrapper(22)));
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(Wakeup, TheLocalAcquirerAsksForItsDataSource) {
    std::vector<int> forms;
    bool choose = false;
    requests_.choose_data_source = [&](int form, certs::DataSourceChoice& choice) {
        forms.push_back(form);
        choice.data_source = "h92-no-such-source";
        return choose;
    };
    const std::vector<std::uint8_t> message = Wrapper(6);
    EXPECT_EQ(0, Post("odbc", message));
    choose = true;
    EXPECT_EQ(0, Post("odbc", message));
    EXPECT_EQ((std::vector<int>{155, 155}), forms);
    EXPECT_TRUE(log_.Has("Opening data source. Please wait..."));
    EXPECT_EQ(&doc_.Context(certs::kCardholder), doc_.current());
}

TEST_F(Transport, WakeupFormsKeepTheirOwnHistory) {
    std::string pattern = folder_ + "/registry";
    std::filesystem::create_directories(pattern);
    ::setenv("ZOV_REGISTRY_ROOT", pattern.c_str(), 1);
    {
        registry::Profile profile("Vostrane\\QVN", "certdesk");
        EXPECT_EQ(139, certs::FormsFor(certs::kRequestCertificate, certs::kCardholder).request_dialog);
        EXPECT_EQ(159, certs::FormsFor(certs::kRequestGateway, certs::kMerchant).wakeup_form);
        EXPECT_EQ(0, certs::FormsFor(certs::kAddMerchantBrand, certs::kCardholder).wakeup_form);
        for (const char* address : {"http://a/wakeup", "http://b/wakeup"}) {
            certs::WakeupAddressForm form(150);
            form.Open(profile);
            form.box().text = address;
            EXPECT_EQ(address, form.Ok(profile));
        }
        certs::WakeupAddressForm again(150), other(158);
        again.Open(profile);
        other.Open(profile);
        EXPECT_EQ((std::vector<std::string>{"http://b/wakeup", "http://a/wakeup"}),
                  again.box().entries);
        EXPECT_TRUE(other.box().entries.empty());
    }
    ::unsetenv("ZOV_REGISTRY_ROOT");
}

TEST_F(Wakeup, ARequestSequenceFeedsEveryReplyBack) {
    Fetch(ca_.wakeup_address());
    std::vector<int> posted;
    requests_.post_command = [&](int command) { posted.push_back(command); };
    int replies = 0;
    certs::CertificateExchange exchange;
    exchange.start = [](certs::RoleContext& c) { return c.SendMessage(nullptr, Wrapper(22)); };
    // The reply to CardCInitReq brings RegFormReq, the one to that CertReq; the last sends none.
    exchange.process = [&](certs::RoleContext& c, std::span<const std::uint8_t> reply) {
        EXPECT_EQ("setca reply", std::string(reply.begin(), reply.end()));
        ++replies;
        return replies == 1 ? c.SendMessage(nullptr, Wrapper(26))
               : replies == 2 ? c.SendMessage(nullptr, Wrapper(28))
                              : 0;
    };
    certs::RoleContext& context = *doc_.current();
    requests_.StartRequestThread(context, exchange, false);
    requests_.Join();
    EXPECT_EQ(3, replies);
    EXPECT_EQ((std::vector<int>{certs::kShowCertificates}), posted);
    EXPECT_TRUE(log_.Has("Starting cert request...."));
    EXPECT_TRUE(log_.Has("Ending cert request."));
    const auto received = ca_.received();
    ASSERT_EQ(4u, received.size());
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ("application/set-registration", Header(received[i], "Content-Type"));
        EXPECT_EQ("RSADSI S/PAY", Header(received[i], "User-Agent"));
    }

    // Only a key set: no exchange, the Certificate table all the same.
    log_.lines.clear();
    requests_.StartRequestThread(context, exchange, true);
    requests_.Join();
    EXPECT_EQ(4u, ca_.received().size());
    EXPECT_EQ(2u, posted.size());
    EXPECT_FALSE(log_.Has("Starting cert request...."));

    // The gateway's request on this thread: its reply is processed until the kit refuses one.
    int processed = 0;
    certs::CertificateExchange gateway;
    gateway.process = [&](certs::RoleContext&, std::span<const std::uint8_t>) {
        return ++processed;
    };
    const std::string target = ca_.set_address();
    requests_.RunGatewayRequest(
        context, [&](certs::RoleContext& c) { return c.SendMessage(target.c_str(), Wrapper(18)); },
        gateway);
    EXPECT_EQ(1, processed);
    EXPECT_EQ("application/set-payment", Header(ca_.received().back(), "Content-Type"));
    EXPECT_EQ("Finished", log_.lines.back());
}

}  // namespace
