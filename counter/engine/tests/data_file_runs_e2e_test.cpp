// A list run of the main program over the sample installation's list file: every record read
// goes back to the file through the copy, which takes the file's place.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dispatch/dispatcher.h"
#include "program/main_program.h"
#include "record/file_names.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"
#include "sample_installation.h"

namespace zov::testing {
namespace {

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());  // either line end
    return text;
}

struct RunEndToEnd : SampleInstallationTest {};

TEST_F(RunEndToEnd, ListRunOverTheListFileKeepsEveryRecord) {
    Request init("I1");
    ASSERT_EQ(0, init.run());
    auto& g = G();
    const std::filesystem::path list = g.SetBaseName + MsgText(513);
    ASSERT_EQ("VANDRELL.DLN", list.filename().string());
    std::string records;
    for (const char* amount : {"12.50", "3.00", "7.25"}) {
        // Sales as the engine stores them: expiry as YYMM, the tip filled in.
        records += "\"C1\",\"4111111111111111\",\"2712\",\"" + std::string(amount) + "\",\"0.00\"";
        for (int i = 4; i < 21; ++i) records += ",\"\"";
        records += "\r\n";
    }
    std::ofstream(list, std::ios::binary) << records;

    // The step machine runs mode "V" from the run's start, with no library request in hand.
    ResetRequestRunState();
    g.CurrentProcessorCode = 'V';
    g.ProgramChain = "1B";
    EngineMainBody();

    EXPECT_EQ(-1, RunState().runOpened);  // no "no transactions in file"
    EXPECT_TRUE(std::filesystem::exists(list));
    Str copy = StrFromIntPlain(kMsgCopyFile);
    ExpandMessageText(copy, 0, kDirData);
    EXPECT_FALSE(std::filesystem::exists(copy)) << copy;
    std::string expected = records;
    expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
    EXPECT_EQ(expected, Slurp(list));
}

}  // namespace
}  // namespace zov::testing
