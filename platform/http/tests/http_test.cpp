#include "http/http.h"

#include <gtest/gtest.h>

#include <fstream>

#include "web/cgi_host.h"

namespace {

std::string Pki(const std::string& name) {
    std::ifstream in(std::string(ZOV_SETPKI_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SplitUrl, TakesHttpAndHttpsAddressesOnly) {
    const struct {
        const char* text;
        bool ok;
        const char *scheme, *host, *path;
        std::uint16_t port;
    } cases[] = {
        {"https://h/cgi-bin/cardin.cgi/M1", true, "https", "h", "/cgi-bin/cardin.cgi/M1", 443},
        {"HTTP://127.0.0.1:8080", true, "http", "127.0.0.1", "/", 8080},
        {"http://h?x=1", true, "http", "h", "/?x=1", 80},
        {"ftp://h/", false, "", "", "", 0},
        {"https://:443/", false, "", "", "", 0},
        {"https://h:99999/", false, "", "", "", 0},
        {"https://u@h/", false, "", "", "", 0},
        {"/cgi-bin/", false, "", "", "", 0},
    };
    for (const auto& c : cases) {
        http::Url url;
        ASSERT_EQ(c.ok, http::SplitUrl(c.text, url)) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(c.scheme, url.scheme);
        EXPECT_EQ(c.host, url.host);
        EXPECT_EQ(c.path, url.path);
        EXPECT_EQ(c.port, url.port);
    }
}

TEST(FindHeader, FindsTheFirstOfTheNameInAnyCase) {
    std::string value;
    const char* block = "HTTP/1.1 302 Found\r\nlocation: https://a/\r\nLocation: x\r\n\r\n";
    ASSERT_TRUE(http::FindHeader(block, "Location", value));
    EXPECT_EQ("https://a/", value);
    EXPECT_FALSE(http::FindHeader(block, "Locatio", value));
}

class Https : public ::testing::Test {
  protected:
    void Serve(const char* certificate) {
        web::CgiHost::Options options;
        options.tlsKey = Pki(std::string(certificate) + ".key");
        options.tlsCertificate = Pki(std::string(certificate) + ".pem");
        host_ = std::make_unique<web::CgiHost>(options);
        host_->AddHandler("/x", [](const web::CgiRequest& r) {
            web::CgiResponse response;
            response.body = r.method + " " + r.body;
            return response;
        });
        ASSERT_TRUE(host_->Start());
        http::set_ca_file(std::string(ZOV_SETPKI_DIR) + "/tls-ca.pem");
    }
    void TearDown() override { http::set_ca_file(""); }
    std::uint32_t Post(std::uint32_t flags, http::Response& response) {
        http::Request request;
        request.url = "https://127.0.0.1:" + std::to_string(host_->port()) + "/x";
        request.body = "b=1";
        request.securityFlags = flags;
        return session_.Send(request, response);
    }
    std::unique_ptr<web::CgiHost> host_;
    http::Session session_;
};

TEST_F(Https, ReportsEachCertificateProblemUntilItIsPassedOver) {
    const struct {
        const char* certificate;
        std::uint32_t flags, error;
    } cases[] = {
        {"tls-server", 0, 0},
        {"tls-wrongname", 0, http::kErrorCertNameInvalid},
        {"tls-wrongname", http::kIgnoreCertNameInvalid, 0},
        {"tls-expired", 0, http::kErrorCertDateInvalid},
        {"tls-expired", http::kIgnoreCertDateInvalid, http::kErrorCertNameInvalid},
        {"tls-expired", http::kIgnoreCertDateInvalid | http::kIgnoreCertNameInvalid, 0},
    };
    for (const auto& c : cases) {
        Serve(c.certificate);
        http::Response response;
        EXPECT_EQ(c.error, Post(c.flags, response)) << c.certificate << " " << c.flags;
        if (c.error == 0) {
            EXPECT_EQ("POST b=1", response.body);
        }
    }
}

TEST_F(Https, AnUnknownAuthorityIsItsOwnProblem) {
    Serve("tls-server");
    http::set_ca_file(std::string(ZOV_SETPKI_DIR) + "/root.pem");
    http::Response response;
    EXPECT_EQ(http::kErrorInvalidCa, Post(0, response));
    EXPECT_EQ(0u, Post(http::kIgnoreUnknownCa, response));
    EXPECT_EQ(200, response.status);
}

TEST(Session, NothingListeningCannotConnect) {
    // A port just freed: nothing listens there any more.
    web::CgiHost host;
    ASSERT_TRUE(host.Start());
    const std::uint16_t port = host.port();
    host.Stop();
    http::Session session;
    http::Request request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/";
    http::Response response;
    EXPECT_EQ(http::kErrorCannotConnect, session.Send(request, response));
}

TEST(Session, ThroughAProxyWithTheAgentNameAndTheBodyCut) {
    // The proxy gets the whole address on its request line.
    web::CgiHost proxy;
    proxy.AddHandler("http://proxied.invalid/x", [](const web::CgiRequest& r) {
        web::CgiResponse response;
        response.body = "via proxy " + r.headers.at("user-agent") + " " + std::string(50, 'z');
        return response;
    });
    ASSERT_TRUE(proxy.Start());
    http::Session session;
    http::Request request;
    request.method = "GET";
    request.url = "http://proxied.invalid/x";
    request.access = http::Access::kProxy;
    request.proxy = "127.0.0.1:" + std::to_string(proxy.port());
    request.agent = "certdesk";
    request.maxBody = 19;
    http::Response response;
    ASSERT_EQ(0u, session.Send(request, response));
    EXPECT_EQ(200, response.status);
    EXPECT_EQ("via proxy certdesk ", response.body);

    // Straight, the same name is not found.
    request.access = http::Access::kDirect;
    EXPECT_EQ(http::kErrorNameNotResolved, session.Send(request, response));
}

TEST(ErrorText, OneTableForEveryLine) {
    EXPECT_EQ("The server name could not be resolved.", http::ErrorText(12007));
    EXPECT_EQ("The attempt to connect to the server failed.", http::ErrorText(12029));
    EXPECT_EQ("The request has timed out.", http::ErrorText(12002));
    EXPECT_EQ("", http::ErrorText(12017));
}

}  // namespace
