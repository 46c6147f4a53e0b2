#include <gtest/gtest.h>

#include <string>

#include "util/pairs.h"
#include "util/url.h"

namespace {

TEST(NVPairs, NamesIgnoreCaseAndNewestComesFirst) {
    CVKLNVPairs pairs;
    EXPECT_EQ(pairs.Insert("", "a"), 0);
    EXPECT_EQ(pairs.Insert("Name", ""), 0);
    EXPECT_EQ(pairs.Insert(nullptr, "a"), 0);
    EXPECT_EQ(pairs.Insert("Name", "a"), 1);
    EXPECT_EQ(pairs.Insert("NAME", "b"), 1);
    EXPECT_EQ(pairs.Insert("other", "c"), 1);
    EXPECT_STREQ(pairs.GetValueByName("name"), "b");
    EXPECT_EQ(pairs.GetValueByName("none"), nullptr);
    EXPECT_EQ(pairs.GetValueByName(""), nullptr);
    EXPECT_EQ(pairs.GetCountByName("nAmE"), 2);
    EXPECT_EQ(pairs.GetTotalCount(), 3);

    char first[8] = {}, second[8] = {};
    char* buffers[] = {first, second};
    EXPECT_EQ(pairs.GetValuesByName("name", buffers, 1), 0);
    EXPECT_STREQ(first, "");
    EXPECT_EQ(pairs.GetValuesByName("name", buffers, 2), 2);
    EXPECT_STREQ(first, "b");
    EXPECT_STREQ(second, "a");
}

TEST(URL, SplitsHttpURLs) {
    struct Case {
        std::string url;
        std::string scheme, host;
        int port;
        std::string path;
    };
    const Case cases[] = {
        {"http://host", "http", "host", 80, "/"},
        {"http://host/a", "http", "host", 80, "/a"},
        {"HTTP://h:8080/a/b", "HTTP", "h", 8080, "/a/b"},
        {"http://h:443", "http", "h", 443, "/"},
        {"http://h:/x", "http", "h", 0, "/x"},
        {"http://h:12ab/x", "http", "h", 12, "/x"},
    };
    for (const Case& c : cases) {
        CVKLURL url;
        ASSERT_EQ(url.Parse(c.url.c_str()), 1) << c.url;
        EXPECT_STREQ(url.GetScheme(), c.scheme.c_str());
        EXPECT_STREQ(url.GetHostName(), c.host.c_str());
        EXPECT_EQ(url.GetPort(), c.port) << c.url;
        EXPECT_STREQ(url.GetURLPath(), c.path.c_str());
        EXPECT_STREQ(url.GetURL(), c.url.c_str());
    }
}

TEST(URL, RefusesOtherSchemesAndOverlongText) {
    for (const char* text : {"", "https://h", "ftp://h", "http:/h", "host", "http:h"}) {
        CVKLURL url;
        EXPECT_EQ(url.Parse(text), 0) << text;
    }
    CVKLURL url;
    EXPECT_EQ(url.Parse(nullptr), 0);
    EXPECT_EQ(url.Parse("https://h"), 0);
    EXPECT_STREQ(url.GetScheme(), "https");  // filled as far as the parse got

    // Host and path longer than any fixed field still parse whole.
    const std::string host(600, 'h');
    const std::string longest = "http://" + host + "/" + std::string(1000 - 8 - host.size(), 'p');
    ASSERT_EQ(longest.size(), 1000u);
    ASSERT_EQ(url.Parse(longest.c_str()), 1);
    EXPECT_EQ(std::string(url.GetHostName()), host);
    EXPECT_EQ(std::string(url.GetURLPath()).size(), 1000u - 7 - host.size());
    EXPECT_EQ(url.Parse((longest + "p").c_str()), 0);
}

}  // namespace
