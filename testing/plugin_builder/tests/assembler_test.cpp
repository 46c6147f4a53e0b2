#include "plugin_builder/assembler.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "plugin_builder/plugin_builder.h"
#include "plugin_builder/sample.h"

namespace orlen::builder {
namespace {

using namespace std::string_literals;

std::string Data(const std::string& bytes) { return bytes.substr(44); }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Assembler, ScriptHeaderCommandsAndTags) {
    AssembleResult r = Assemble(".resource ScrP 2 \"auth\"\n  Say \"AB\"\n  Exit\n.end\n");
    ASSERT_TRUE(r.ok) << r.line << ": " << r.error;
    ASSERT_EQ(r.bytes.size(), 44u + 8u);
    EXPECT_EQ(r.bytes.substr(0, 17),
              "ScrP\x02\x00\x08\x00\x00\x00\x00\x00"
              "auth\0"s);
    EXPECT_EQ(r.bytes.substr(17, 27), std::string(27, '\0'));
    EXPECT_EQ(Data(r.bytes), "\x05\x00\x02\x41\x42\x00\x01\x00"s);

    r = Assemble(".resource ScrP 1 \"\"\nTag 7\n.end");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(Data(r.bytes), "\x0E\x00\xFE\xFE\xFE\xFE\x07\x00"s);
}

TEST(Assembler, CommandsMatchTheBuildersWords) {
    // Named labels take the numbers that no numbered Tag uses; mnemonics ignore case.
    const char* source = R"(
.equ Item 0x0801
.resource ScrP 3 "s"   ; a comment
top:
    Tag 1
    stringif done Item 2 "X\x1C"
    NumIf top Item 4 -1
    MultSee 60 top "OK" done "NO"
    MakeBlockedPacket 3 2 9 1 2 3 4 4 4 4
    SearchWaitQueue done 1 2 3 4 5 6 7 8
    Goto done
done:
    .word 0
.end
)";
    AssembleResult r = Assemble(source);
    ASSERT_TRUE(r.ok) << r.line << ": " << r.error;
    Script expected;
    expected.Tag(2).Tag(1).StringIf(3, 0x0801, kEqual, "X\x1C").NumIf(2, 0x0801, kGreater, -1);
    expected.Words({20, 60}).WithText({8, 0, 2}, "OK").WithText({8, 0, 3}, "NO");
    expected.Words({32, 3, 2, 9, 1, 2, 3, 4, 4, 4, 4, 0, 0, 0, 0});
    expected.Words({42, 0, 3, 1, 2, 3, 4, 5, 6, 7, 8}).Goto(3).Tag(3).Stop();
    EXPECT_EQ(Data(r.bytes), expected.bytes());
}

TEST(Assembler, RecordsListsAndTemplates) {
    const char* source = R"(
.resource AgcY 7 "North"
    range_list 7
    block_check 1
    dedicated_line 1
    receive_script 4
    framing 1
.end
.resource Issu 1 "Visa"
    card_type 1
    max_length 16
.end
.resource Rang 7 ""
    Range 7 1 "4" "49"
.end
.resource STR# 1001 ""
    String "one"
    String "two"
.end
.resource PckT 2 ""
    Code 1 "A"
    Code 20 "BC"
.end
.resource PpcK 1 ""
    Text 0x0811 0 0 0x1C
    End
.end
.resource PacK 1 ""
    Literal "\x02"
    Text 0x0803 0 8
.end
.resource Xtra 9 ""
    .byte 1 255
    .long -2
    .text "ab"
.end
)";
    AssembleResult r = Assemble(source);
    ASSERT_TRUE(r.ok) << r.line << ": " << r.error;
    AgencyEntry agency;
    agency.range_list = 7;
    agency.block_check = true;
    agency.dedicated_line = 1;
    agency.receive_script = 4;
    agency.framing = 1;
    IssuerRecord issuer;
    issuer.card_type = 1;
    issuer.max_length = 16;
    PackTemplate pack;
    pack.Literal("\x02").Text(0x0803, 0, 8);
    PluginFile f;
    f.Add("AgcY", 7, "North", agency.bytes())
        .Add("Issu", 1, "Visa", issuer.bytes())
        .Add("Rang", 7, "", RangeList({{7, 1, "4", "49"}}))
        .Add("STR#", 1001, "", StringList({"one", "two"}))
        .Add("PckT", 2, "", CodeTable({{1, "A"}, {20, "BC"}}))
        .Add("PpcK", 1, "", ParseTemplate().Field(0x0811, 0x1C).End().bytes())
        .Add("PacK", 1, "", pack.bytes())
        .Add("Xtra", 9, "",
             "\x01\xFF\xFE\xFF\xFF\xFF"
             "ab"s);
    EXPECT_TRUE(r.bytes == f.bytes());
}

TEST(Assembler, ErrorsNameTheirLine) {
    struct Case {
        const char* source;
        int line;
    } cases[] = {
        {".resource ScrP 1 \"\"\n  Exit\n  Jump 3\n.end", 3},
        {".resource ScrP 1 \"\"\n  Goto nowhere\n.end", 2},
        {".resource ScrP 1 \"\"\n  Flush\n.end", 2},
        {".resource ScrP 1 \"\"\n  Flush 70000\n.end", 2},
        {".resource ScrP 1 \"\"\n  Exit 1\n.end", 2},
        {".resource ScrP 1 \"\"\nx:\nx:\n.end", 3},
        {".resource ScrP 1 \"\"\n  Say \"AB\n.end", 2},
        {".resource ScrP 1 \"\"\n  Say \"\\q\"\n.end", 2},
        {".resource ScrP 1 \"\"\n  Exit\n", 1},
        {"\n  Exit\n", 2},
        {".end\n", 1},
        {".resource Scr 1 \"\"\n.end", 1},
        {".resource PacK 1 \"\"\n  Literal \"\\xF8\"\n.end", 2},
        {".resource PacK 1 \"\"\n  Jump 1\n.end", 2},
        {".resource AgcY 1 \"\"\n  colour 1\n.end", 2},
        {".resource AgcY 1 \"\"\n  kind 1\n  kind 2\n.end", 3},
        {".resource Rang 1 \"\"\n  Range 1 1 \"1234567\" \"2\"\n.end", 2},
        {".resource Xtra 1 \"\"\n  Exit\n.end", 2},
        {".resource Xtra 1 \"\"\n  .byte 256\n.end", 2},
    };
    for (const Case& c : cases) {
        AssembleResult r = Assemble(c.source);
        EXPECT_FALSE(r.ok) << c.source;
        EXPECT_EQ(r.line, c.line) << c.source;
        EXPECT_FALSE(r.error.empty()) << c.source;
        EXPECT_TRUE(r.bytes.empty()) << c.source;
    }
}

TEST(Assembler, TheCheckedInSampleIsItsSourceAssembled) {
    EXPECT_TRUE(ReadFile(ORLEN_SAMPLE_PLUGIN) == SamplePlugin())
        << "run orlen-plugin-build on testing/agencysim/sample/NORTH.src to renew "
        << ORLEN_SAMPLE_PLUGIN;
}

TEST(Assembler, TheProgramWritesTheFileOrSaysWhichLineFailed) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orlen-asm-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern;
    auto run = [&](const std::string& source) {
        std::ofstream(dir + "/in.src") << source;
        std::filesystem::remove(dir + "/out.PLG");
        const std::string command = std::string(ORLEN_PLUGIN_BUILD) + " '" + dir + "/in.src' '" +
                                    dir + "/out.PLG' 2>'" + dir + "/err'";
        return std::system(command.c_str());
    };
    EXPECT_EQ(run(".resource ScrP 2 \"auth\"\nSay \"AB\"\nExit\n.end\n"), 0);
    EXPECT_EQ(ReadFile(dir + "/out.PLG").size(), 52u);
    EXPECT_NE(run(".resource ScrP 2 \"auth\"\nSay \"AB\"\nSing \"AB\"\n.end\n"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.PLG"));
    EXPECT_NE(ReadFile(dir + "/err").find("in.src:3:"), std::string::npos)
        << ReadFile(dir + "/err");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orlen::builder
