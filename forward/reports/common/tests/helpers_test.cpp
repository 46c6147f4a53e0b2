#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/file_helpers.h"
#include "common/name_value_list.h"

namespace {

TEST(NameValueList, PairsSkipLeadingSeparatorsAndGrowPastTheirCapacity) {
    const struct {
        const char* text;
        const char* name;
        const char* value;
    } cases[] = {{"DSN=abc", "DSN", "abc"}, {"=abc", "abc", ""}, {"", "", ""}, {"a=b=c", "a", "b"}};
    for (const auto& c : cases) {
        fwd::CNameValuePair pair(c.text, '=');
        EXPECT_EQ(c.name, pair.GetName()) << c.text;
        EXPECT_EQ(c.value, pair.GetValue()) << c.text;
    }
    fwd::CNameValueList list(100);
    for (int i = 0; i < 101; ++i) list.Add("N" + std::to_string(i) + "=" + std::to_string(i), '=');
    list.Add("N0=again", '=');
    EXPECT_EQ(102u, list.Count());
    EXPECT_EQ("0", *list.Find("N0"));
    EXPECT_EQ("100", list.GetAt(100)->GetValue());
    EXPECT_EQ(nullptr, list.Find("n0"));
    EXPECT_EQ(nullptr, list.GetAt(102));
    EXPECT_EQ("N0", list.First()->GetName());
    EXPECT_EQ("N1", list.Next()->GetName());
    EXPECT_EQ("O''Hara", fwd::DoubleCharacter("O'Hara", '\''));
}

class Profile : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/profile-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        std::ofstream(folder_ + "/info.ini", std::ios::binary)
            << "[Other]\nKey=other\n[Report]\r\nKey=first\r\nName =blank\r\nEmpty=\r\n"
               "Only\n[Report]\nKey=second\nMore=x\n";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    int Read(const char* section, const char* key, std::string& out, std::size_t size = 64) {
        std::string buffer(size, 'x');
        const int r = fwd::ReadProfileText(section, key, "dflt", buffer, folder_ + "/info.ini");
        out = buffer;
        return r;
    }
    std::string folder_;
};

TEST_F(Profile, KeysAreFoundInTheirFirstSectionExactlyAsWritten) {
    const struct {
        const char* section;
        const char* key;
        int result;
        const char* value;
    } cases[] = {{"Report", "Key", 0, "first"},   {"Other", "Key", 0, "other"},
                 {"Report", "Name", -1, "dflt"},  {"Report", "Name ", 0, "blank"},
                 {"Report", "Empty", 0, ""},      {"Report", "More", 0, "x"},
                 {"report", "Key", -1, "dflt"},   {"Missing", "Key", -1, "dflt"}};
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(c.result, Read(c.section, c.key, out)) << c.key;
        EXPECT_STREQ(c.value, out.c_str()) << c.key;
    }
    std::string names;
    EXPECT_EQ(0, Read("Report", nullptr, names));
    EXPECT_EQ(std::string("Key\0Name \0Empty\0Only\0\0", 23), names.substr(0, 23));
    // "Name " and "Empty" would not fit with the list's end; "Only" does.
    EXPECT_EQ(0, Read("Report", nullptr, names, 10));
    EXPECT_EQ(std::string("Key\0Only\0\0", 10), names);
    std::string buffer(8, 'x');
    EXPECT_EQ(-10, fwd::ReadProfileText("Report", "Key", "a long default", buffer,
                                        folder_ + "/none.ini"));
    EXPECT_STREQ("a long ", buffer.c_str());
}

TEST_F(Profile, DirectoryPathsAreMadePartByPart) {
    const std::string deep = folder_ + "/a/b/c";
    EXPECT_EQ(0, fwd::DirectoryExists(deep));
    EXPECT_EQ(0, fwd::CreateDirectoryPath(deep));
    EXPECT_EQ(1, fwd::DirectoryExists(deep));
    EXPECT_EQ(0, fwd::CreateDirectoryPath(deep));
    EXPECT_EQ(-1, fwd::CreateDirectoryPath(folder_ + "/info.ini/d"));
    EXPECT_EQ(0, fwd::DirectoryExists(folder_ + "/info.ini"));
    EXPECT_FALSE(fwd::GetProgramDirectory().empty());
}

}  // namespace
