#include "iisnudge.h"

#include "extension_fixture.h"

namespace {

constexpr auto kHive = registry::Hive::LocalMachine;

TEST(ShopperIdFromQuery, TakesTheParameterFormDecoded) {
    const std::pair<const char*, const char*> cases[] = {
        {"ShopperID=A17", "A17"},
        {"a=1&shopperid=b%20c+d&ShopperID=x", "b c d"},
        {"ShopperIDx=1&ShopperID=", ""},
        {"ShopperID", ""},
        {"", ""},
        {"ShopperID=%2e%2E%2Fx", "../x"},
        {"ShopperID=%4", "%4"},
        {"Shopper%49D=k", "k"}};
    for (const auto& [query, id] : cases)
        EXPECT_EQ(iisnudge::ShopperIdFromQuery(query), id) << query;
    EXPECT_EQ(iisnudge::ShopperIdFromQuery("ShopperID=a%00b"), std::string("a\0b", 3));
}

class Iisnudge : public jlttest::ExtensionTest {
  protected:
    void SetUp() override {
        Mount(ZOV_IISNUDGE);
        // Written by the commerce component under its own spelling of the value's name.
        registry::write_string(kHive, iisnudge::kFolderKey, "WakeUpFile", folder_.string() + "/");
        registry::write_string(kHive, iisnudge::kLogKey, "LogGroup", "LOGDEBUG");
    }
};

TEST_F(Iisnudge, ServesTheWakeUpFileAsItsHeaderLinesAndBody) {
    const std::string inner = "MIME-version: 1.0\r\nContent-type: text/plain\r\n\r\nOne book\r\n";
    const std::string file =
        "MIME-version: 1.0\r\nContent-type: application/set-payment-initiation\r\n"
        "Content-length: " +
        std::to_string(inner.size()) + "\r\nContent-Transfer-Encoding: Binary\r\n\r\n" + inner;
    std::ofstream(folder_ / "A17.txt", std::ios::binary) << file;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const jlttest::HttpReply r = Get("ShopperID=A17");
        EXPECT_EQ(r.status, 200);
        EXPECT_TRUE(r.Has("Content-type: application/set-payment-initiation")) << r.head;
        EXPECT_TRUE(r.Has("MIME-version: 1.0"));
        EXPECT_TRUE(r.Has("Content-Length: " + std::to_string(inner.size())));
        EXPECT_EQ(r.head.find("Content-Transfer-Encoding"), std::string::npos);
        EXPECT_EQ(r.body, inner);
        EXPECT_EQ(Events(), (std::vector<std::string>{"I 1"}));
    }
    EXPECT_TRUE(std::filesystem::exists(folder_ / "A17.txt"));
}

TEST_F(Iisnudge, NamesNoFileOutsideTheFolderAndSendsNothingWithoutOne) {
    std::ofstream(folder_ / "x") << "MIME-version: 1.0\r\n\r\nnot a wake-up file";
    std::filesystem::create_directories(folder_ / "sub");
    std::ofstream(folder_ / "sub" / "y.txt") << "MIME-version: 1.0\r\n\r\nelsewhere";
    std::ofstream(folder_.parent_path() / (folder_.filename().string() + "z.txt")) << "outside";
    for (const char* query :
         {"ShopperID=nobody", "ShopperID=", "", "ShopperID=x%00", "ShopperID=sub%2Fy",
          "ShopperID=..%2F", "ShopperID=C%3Ay", "ShopperID=sub%5Cy"}) {
        SCOPED_TRACE(query);
        const jlttest::HttpReply r = Get(query);
        EXPECT_EQ(r.status, 500);
        EXPECT_EQ(r.body, "");
        EXPECT_EQ(Events(), (std::vector<std::string>{"I 1", "E 2"}));
    }
    std::filesystem::remove(folder_.parent_path() / (folder_.filename().string() + "z.txt"));

    const std::string id(260 - folder_.string().size() - 5, 'a');
    EXPECT_EQ(Get("ShopperID=" + id).status, 500);
    EXPECT_EQ(Events(), (std::vector<std::string>{"I 1", "E 5"}));

    registry::delete_value(kHive, iisnudge::kFolderKey, "WakeUpFile");
    EXPECT_EQ(Get("ShopperID=A17").body, "");
    EXPECT_EQ(Events(), (std::vector<std::string>{"I 1", "E 4"}));
}

}  // namespace
