// The message file delivered beside the engine, read through the engine's own loader.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "runtime/messages.h"

namespace zov::testing {
namespace {

struct MessageFileDataTest : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        auto& g = G();
        g.SystemKind = 0;
        g.PathSeparator = "/";
        g.ProgramDirectory = ZOV_ENGINE_DATA_DIR "/";
        g.SetBaseName = "VANDRELL.";
        MsgText(0);
    }

    static std::string FileBytes() {
        std::ifstream in(ZOV_ENGINE_DATA_DIR "/VANDRELL.MSG", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(MessageFileDataTest, FixedTextsComeBackAsTheyStand) {
    const std::vector<std::pair<std::int32_t, Str>> texts{
        {146, "ERROR"}, {162, "NONE"},         {301, "BKSP"},    {302, "ENTER"},   {303, "HOME"},
        {304, "PGUP"},  {305, "END"},          {306, "PGDN"},    {307, "INS"},     {308, "DEL"},
        {309, "F11"},   {310, "F12"},          {311, "RSHIFT-"}, {312, "LSHIFT-"}, {313, "CTRL-"},
        {314, "ALT-"},  {523, "VANDRELL.MSG"},  // the "U4" update must edit the file that is loaded
        {532, "REQ"},   {534, "SET"},          {537, "TMP"},
    };
    for (const auto& [n, text] : texts) EXPECT_EQ(text, MsgText(n)) << n;
}

TEST_F(MessageFileDataTest, EveryLineLoadsAndKeepsTheStructuralRules) {
    // Every line: number, comma, quoted printable text, CR LF; numbers rise; the loader gives the
    // text back whole.
    std::string bytes = FileBytes();
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ("\r\n", bytes.substr(bytes.size() - 2));
    std::int32_t previous = -1;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        ASSERT_NE(std::string::npos, end) << "line from byte " << start;
        std::string line = bytes.substr(start, end - start);
        start = end + 2;
        std::size_t comma = line.find(',');
        ASSERT_NE(std::string::npos, comma) << line;
        std::string number = line.substr(0, comma);
        ASSERT_FALSE(number.empty()) << line;
        for (char c : number) ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << line;
        std::int32_t n = std::stoi(number);
        EXPECT_GT(n, previous) << line;
        EXPECT_LE(n, kMaxMessageNumber) << line;
        previous = n;
        ASSERT_GE(line.size(), comma + 3) << line;
        EXPECT_EQ('"', line[comma + 1]) << line;
        EXPECT_EQ('"', line.back()) << line;
        std::string text = line.substr(comma + 2, line.size() - comma - 3);
        for (char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << line;
        EXPECT_LE(text.size(), 127u) << line;  // longer texts would be read back cut
        if (n > 0) {
            EXPECT_EQ(text, MsgText(n)) << line;
        }
    }

    EXPECT_GE(G().AnswerKeys.size(), 3u);
    EXPECT_LT(MsgText(315).size(), 59u);  // scan codes 59 to 68 stay F1 to F10
    EXPECT_EQ("1234567890-=", MsgText(315).substr(1, 12));

    // Texts whose uses fix their length.
    const std::vector<std::pair<std::int32_t, std::size_t>> lengths{
        {5, 5},   {502, 3},  {512, 3}, {519, 3}, {532, 3}, {534, 3},
        {541, 3}, {722, 12}, {729, 4}, {624, 5}, {330, 25}};
    for (const auto& [n, length] : lengths) EXPECT_EQ(length, MsgText(n).size()) << n;
    EXPECT_EQ(12u, MsgText(452).size() + MsgText(501).size());  // a 200-character file header
    EXPECT_EQ(30u, MsgText(319).size());                        // six labels of five
    EXPECT_EQ(0u, MsgText(320).size() % 4);
    // The role list: three-character codes, each place starting at 4k - 3.
    const Str roles = MsgText(351);
    EXPECT_EQ(27u * 4 - 1, roles.size());
    for (std::size_t at = 3; at < roles.size(); at += 4) EXPECT_EQ(' ', roles[at]) << at;

    // Purchase-card prefix ranges: six digits low, six digits high, ending with "END" before
    // the next list (770) and before the variance limits (781).
    for (const auto& [first, limit] : {std::pair{760, 770}, std::pair{770, 781}}) {
        std::int32_t n = first;
        for (; n < limit && MsgText(n) != "END"; ++n) {
            const Str range = MsgText(n);
            ASSERT_EQ(12u, range.size()) << n;
            for (char c : range) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << n;
            EXPECT_LE(range.substr(0, 6), range.substr(6)) << n;
        }
        EXPECT_LT(n, limit) << "list from " << first << " has no END";
    }
    for (std::int32_t n : {781, 782, 783}) EXPECT_GT(std::stoi(MsgText(n)), 0) << n;

    // The sample installation's set, menu and entry-form files carry the extensions named here.
    for (std::int32_t n : {534, 511, 506}) {
        EXPECT_TRUE(std::filesystem::exists(ZOV_ENGINE_DATA_DIR "/VANDRELL." + MsgText(n))) << n;
    }
}

}  // namespace
}  // namespace zov::testing
