// Requests through the library entry on a copy of the sample installation, answered by the
// completion step.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "sample_installation.h"

namespace zov::testing {
namespace {

struct CompletionEndToEnd : SampleInstallationTest {
    std::string Answer(const std::string& request) {
        Request r(request, 128);
        r.run();
        return r.answer();
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Every file of the installation with its size, data files included.
    std::map<std::string, std::uintmax_t> Sizes() const {
        std::map<std::string, std::uintmax_t> sizes;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            if (e.is_regular_file()) sizes[e.path().string()] = e.file_size();
        return sizes;
    }
};

TEST_F(CompletionEndToEnd, SettingQueryMessageUpdateAndADeclinedSale) {
    ASSERT_EQ("", Answer("I1").substr(0, 0));
    EXPECT_EQ("Y217-555-0100", Answer("\"UI\",\"4\""));

    const std::string before = Read("VANDRELL.MSG");
    EXPECT_EQ("YOK", Answer("\"U4\",\"201\",\"abc \""));
    std::string expected = before;
    const std::string anchor = "199,\"APPROVE\"\r\n";
    expected.insert(expected.find(anchor) + anchor.size(), "201,\"ABC\"\r\n");
    EXPECT_EQ(expected, Read("VANDRELL.MSG"));

    EXPECT_EQ('N', Answer("\"RD\"").at(0));  // a report that took no record fails
    EXPECT_EQ("YN", Answer("\"UI\",\"23\",\"4111111111111111\""));  // a card of a per-record host

    const auto sizes = Sizes();
    EXPECT_EQ("NNOT AVAILABLE", Answer("\"C1\",\"4111111111111111\",\"1227\",\"1.00\""));
    for (const auto& [name, size] : Sizes())
        if (name.find(".000") != std::string::npos || name.find(".INB") != std::string::npos) {
            ASSERT_TRUE(sizes.count(name)) << name << " appeared";
            EXPECT_EQ(sizes.at(name), size) << name;
        }
}

}  // namespace
}  // namespace zov::testing
