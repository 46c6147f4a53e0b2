#include "cgilink.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "registry/registry.h"

namespace {

using Env = std::map<std::string, std::string>;

// A request read from the environment and body given; the response as written on destruction.
struct Exchange {
    explicit Exchange(const Env& env, const std::string& body = {}) : body_(body) {
        in_ = body_.empty() ? std::fopen("/dev/null", "rb")
                            : fmemopen(body_.data(), body_.size(), "rb");
        out_ = open_memstream(&buffer_, &size_);
        link = std::make_unique<CCGILINK>(env, in_, out_);
    }
    ~Exchange() {
        link.reset();
        std::fclose(in_);
        std::fclose(out_);
        std::free(buffer_);
    }
    std::string Response() {
        link.reset();
        std::fflush(out_);
        return std::string(buffer_, size_);
    }
    std::string body_;
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::unique_ptr<CCGILINK> link;
};

Env Get(std::string query) { return {{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", query}}; }
Env Post(std::size_t length) {
    return {{"REQUEST_METHOD", "POST"},
            {"CONTENT_TYPE", "application/x-www-form-urlencoded"},
            {"CONTENT_LENGTH", std::to_string(length)}};
}

class CgiLink : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("cgilink-" + std::to_string(getpid()));
        registry::set_root(root_.string());
    }
    void TearDown() override {
        registry::set_root("");
        std::filesystem::remove_all(root_);
    }
    std::filesystem::path root_;
};

TEST_F(CgiLink, QueryPairs) {
    Exchange x(Get("a=1&b=&c"));
    ASSERT_EQ(x.link->Init(), 1);
    EXPECT_EQ(x.link->methodKind(), 1);
    EXPECT_STREQ(x.link->LookUp("a"), "1");
    EXPECT_STREQ(x.link->LookUp("A"), "1");
    EXPECT_STREQ(x.link->LookUp("b"), "");
    EXPECT_EQ(x.link->LookUp("c"), nullptr);
    CNVP all;
    x.link->Extract(all);
    EXPECT_STREQ(all.GetValue("c"), "");
    EXPECT_STREQ(all.GetValue("cgi.QUERY_STRING"), "a=1&b=&c");
}

TEST_F(CgiLink, DecodingTable) {
    struct Case {
        const char* text;
        const char* name;
        const char* value;
    } cases[] = {
        {"x=1+2%2B3", "x", "1 2+3"},   {"x~%41%6a", "x", "Aj"},    {"  &&x=1", "x", "1"},
        {"x=%4", "x", "%4"},            {"x=%", "x", "%"},          {"x=%zz", "x", "%zz"},
        {"%78=y", "x", "y"},            {"x=a%26b&y", "x", "a&b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        nvpstruct* list = ParseNVPText(c.text, std::strlen(c.text));
        EXPECT_STREQ(GetValueFromNVP(list, c.name), c.value);
        FreeNameValuePairs(list);
    }
}

TEST_F(CgiLink, FormBodiesAndLengths) {
    std::string big = "x=";
    big += std::string(4990, 'a');
    big += "&y=2";
    struct Case {
        const char* length;  // null: the body's own
        std::string body;
        int init;
    } cases[] = {
        {nullptr, "x=1+2%2B3", 1}, {nullptr, big, 1}, {"-1", "x=1", 0},
        {"12abc", "x=1", 0},       {"20", "x=1", 0},  // a body shorter than told
        {nullptr, std::string("x=1+2%2B3&a\0b=2", 16), 1},  // a zero byte is data
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 12));
        Env env = Post(c.body.size());
        if (c.length) env["CONTENT_LENGTH"] = c.length;
        Exchange x(env, c.body);
        EXPECT_EQ(x.link->Init(), c.init);
        if (c.init && c.body == big) {
            EXPECT_EQ(std::strlen(x.link->LookUp("x")), 4990u);
            EXPECT_STREQ(x.link->LookUp("y"), "2");
        } else if (c.init) {
            EXPECT_STREQ(x.link->LookUp("X"), "1 2+3");
        }
    }
    // The maximum is a setting.
    registry::write_integer(registry::Hive::LocalMachine, "SOFTWARE\\Kestrane\\mTIL",
                            "MaxFormBody", 4);
    Exchange x(Post(5), "x=123");
    EXPECT_EQ(x.link->Init(), 0);
}

TEST_F(CgiLink, SetBodiesAndVariables) {
    Env env = Post(4);
    env["CONTENT_TYPE"] = "application/set-payment";
    env["PATH_INFO"] = "/p/";
    env["HTTP_SET_PDU_TYPE"] = "PInitReq";
    env["HTTP_COOKIE"] = "id=7; lang=en";
    env["SERVER_PORT"] = "8080";
    Exchange x(env, "\x01\x02\x03\x04");
    ASSERT_EQ(x.link->Init(), 1);
    EXPECT_EQ(x.link->rawBody(), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_STREQ(x.link->EnvLookUp("PATH_INFO"), "/p");
    EXPECT_EQ(x.link->EnvLookUp("HTTP_SET_PDU_TYPE"), nullptr);
    EXPECT_STREQ(x.link->CLookUp("LANG"), "en");
    EXPECT_STREQ(x.link->CLookUp("id"), "7");
    CNVP all;
    x.link->Extract(all);
    EXPECT_STREQ(all.GetValue("cgi.REQUEST_PORT"), "8080");
    EXPECT_EQ(all.GetValue("cgi.HTTP_SET_PDU_TYPE"), nullptr);
    EXPECT_EQ(all.GetValue("cgi.SERVER_PORT"), nullptr);

    Exchange none(Env{{"QUERY_STRING", "a=1"}});
    EXPECT_EQ(none.link->Init(), 0);
    Exchange untyped(Env{{"REQUEST_METHOD", "POST"}});
    EXPECT_EQ(untyped.link->Init(), 0);
}

TEST_F(CgiLink, Responses) {
    {
        Exchange x(Get(""));
        x.link->Init();
        x.link->SetRedirect("/x");
        const std::string r = x.Response();
        EXPECT_EQ(r.rfind("Status: 302 Moved Temporarily\r\nLocation: /x\r\n", 0), 0u) << r;
    }
    {
        Exchange x(Get(""));
        x.link->SetAuthRequired("r");
        EXPECT_NE(x.Response().find("\r\nWWW-Authenticate: Basic Realm=\"r\"\r\n"),
                  std::string::npos);
    }
    {
        Exchange x(Get(""));
        x.link->Init();
        x.link->write("0123456789", 10);
        EXPECT_EQ(x.Response(),
                  "Status: 200 OK\r\nMIME-Version: 1.0\r\nContent-type:text/html\r\n"
                  "Pragma: No-Cache\r\nContent-Length: 10\r\n"
                  "Content-Transfer-Encoding: binary\r\n\r\n0123456789");
    }
    {
        Exchange x(Get(""));
        x.link->SetCache(1);
        x.link->SetMIMEHeader("text/plain");
        x.link->AddHTTPHeader("X-A: 1");
        x.link->AddHTTPCookie("s=1");
        *x.link << "n=" << 5 << ' ' << 2.5f;
        x.link->SetResultCode(HTTP_ERROR);
        EXPECT_EQ(x.Response(),
                  "Status: 500 Internal Server Error\r\nMIME-Version: 1.0\r\n"
                  "Content-type:text/plain\r\nX-A: 1\r\nset-cookie: s=1\r\nContent-Length: 7\r\n"
                  "Content-Transfer-Encoding: binary\r\n\r\nn=5 2.5");
    }
}

TEST_F(CgiLink, HeaderTextsCannotAddLines) {
    Exchange x(Get(""));
    x.link->SetRedirect("/x\r\nSet-Cookie: a=b");
    x.link->AddHTTPHeader("X-B: 1\nX-C: 2");
    x.link->AddHTTPCookie("c=1\r\nX-D: 3");
    x.link->SetMIMEHeader("text/html\r\nX-E: 4");
    const std::string r = x.Response();
    EXPECT_NE(r.find("\r\nLocation: /xSet-Cookie: a=b\r\n"), std::string::npos) << r;
    EXPECT_NE(r.find("\r\nX-B: 1X-C: 2\r\n"), std::string::npos);
    EXPECT_NE(r.find("\r\nset-cookie: c=1X-D: 3\r\n"), std::string::npos);
    EXPECT_NE(r.find("\r\nContent-type:text/htmlX-E: 4\r\n"), std::string::npos);
}

TEST_F(CgiLink, Helpers) {
    struct Case {
        const char* path;
        std::size_t size;
        const char* out;
        std::size_t outSize;
    } cases[] = {{"/a/b", 10, "/a/b/", 5}, {"/a/b", 5, "", 0}, {"/a/b", 6, "/a/b/", 5},
                 {"/a/", 10, "/a/", 3},    {"", 10, "/", 1},   {nullptr, 10, "", 0}};
    for (const auto& c : cases) {
        char buffer[16];
        std::memset(buffer, 'z', sizeof buffer);
        std::size_t size = c.size;
        NormalizePath(c.path, buffer, &size);
        EXPECT_STREQ(buffer, c.out);
        EXPECT_EQ(size, c.outSize);
    }
    char text[] = "ab\r\ncd\r\n";
    ReplaceCRLFWithNull(text);
    EXPECT_STREQ(text, "ab");
    EXPECT_STREQ(text + 3, "cd");

    CNVP pairs;
    EXPECT_EQ(pairs.Add("a", nullptr), 0);
    pairs.Add("a", "1");
    pairs.Add("A", "2");
    EXPECT_STREQ(pairs.GetValue("a"), "2");
    CNVP copy;
    copy = pairs;
    const char *n = nullptr, *v = nullptr;
    copy.GetFirst(&n, &v);
    EXPECT_STREQ(v, "2");
    copy.GetNext(&n, &v);
    EXPECT_STREQ(v, "1");
    copy.GetNext(&n, &v);
    EXPECT_EQ(n, nullptr);
}

TEST_F(CgiLink, CheckAccessByServer) {
    const std::string account = ::getpwuid(::geteuid())->pw_name;
    struct Case {
        const char* software;
        const char* remoteUser;  // null: unset
        const char* user;
        int result;
    } cases[] = {
        {"Microsoft-IIS/4.0", "someone", account.c_str(), 0},
        {"Microsoft-IIS/4.0", "someone", "someone", 3},
        {"Microsoft-IIS/4.0", "", "someone", 1},
        {"Other/1.0", "", "someone", 2},
        {"Other/1.0", nullptr, "someone", 2},
        {"Other/1.0", "Someone", "someone", 0},
        {"Other/1.0", "someone", "other", 3},
    };
    for (const auto& c : cases) {
        Env env = Get("");
        env["SERVER_SOFTWARE"] = c.software;
        if (c.remoteUser) env["REMOTE_USER"] = c.remoteUser;
        Exchange x(env);
        x.link->Init();
        EXPECT_EQ(CheckAccess(*x.link, c.user), c.result) << c.software << " " << c.user;
    }
}

}  // namespace
