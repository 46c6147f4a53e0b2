// The day change through the library's own entry point on a copy of the sample installation.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sample_installation.h"

namespace zov::testing {
namespace {

std::string Quoted(const std::vector<std::string>& items) {
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i) line += (i ? ",\"" : "\"") + items[i] + "\"";
    return line + "\r\n";
}

std::string Record(const std::string& code, const std::string& flags) {
    std::vector<std::string> main = {code, "36111111111111", "1227", "5.00"};
    main.resize(22);
    return Quoted(main) + Quoted({"12-25-2026", "10:00:00", "APPROVED 123456", flags, "", ""});
}

struct DayEndTest : SampleInstallationTest {
    std::string Text(const char* name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    unsigned Mode(const char* name) const {
        struct stat st {};
        return ::stat((dir / name).c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }
};

TEST_F(DayEndTest, YesterdaysBatchGetsItsMarkerAndGoesToTheMonthlyFileAtTheFirstRequest) {
    std::ofstream(dir / "VANDRELC.000", std::ios::binary)
        << "\"12-25-2026\"\r\n" + Record("C1", "") + Record("C4", "A");
    std::filesystem::permissions(dir / "VANDRELC.000", std::filesystem::perms(0644));
    Request init("\"I1\"");
    EXPECT_EQ(0, init.run());
    const std::string current = Text("VANDRELC.000");
    EXPECT_EQ(0u, current.find("\"12-26-2026\"")) << current;
    EXPECT_NE(std::string::npos, current.find("\"C4\"")) << current;
    EXPECT_EQ(std::string::npos, current.find("\"C1\"")) << current;
    const std::string month = Text("VANDRELC.612");
    EXPECT_NE(std::string::npos, month.find("\"C1\"")) << month;
    EXPECT_NE(std::string::npos, month.find("\"ST\"")) << month;
    EXPECT_NE(std::string::npos, month.find("OK AUTO")) << month;
    for (const char* file : {"VANDRELC.000", "VANDRELC.612", "VANDRELC.UPD"})
        EXPECT_EQ(0600u, Mode(file)) << file;
}

}  // namespace
}  // namespace zov::testing
