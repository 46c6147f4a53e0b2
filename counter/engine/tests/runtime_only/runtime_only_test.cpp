// The runtime linked alone, with no engine above it: what it needs from above comes through the
// table the test fills, in the order the runtime asks for it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/engine_globals.h"
#include "runtime/fatal.h"
#include "runtime/number_strings.h"
#include "runtime/numbered_files.h"
#include "runtime/runtime_hooks.h"
#include "win32/message_box.h"

namespace zov {
namespace {

std::vector<std::string> calls;

struct RuntimeAloneTest : ::testing::Test {
    std::string root;
    win32::MessageBoxHandler previousBoxes;

    void SetUp() override {
        ResetEngineGlobals();
        calls.clear();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zov-runtime-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern + "/";
        previousBoxes = win32::set_message_box_handler([](const win32::MessageBoxRequest& r) {
            calls.push_back("box:" + r.text);
            return win32::default_button_answer(r.style);
        });
    }
    void TearDown() override {
        for (std::int32_t n = 1; n <= kMaxFileNumber; ++n) {
            std::int32_t number = n;
            FileClose(number);
        }
        SetRuntimeHooks({});
        win32::set_message_box_handler(previousBoxes);
        std::filesystem::remove_all(root);
        ResetEngineGlobals();
    }

    // A table that records every call; names of the data kind are put in the test's folder.
    void Record() {
        RuntimeHooks h;
        h.showStatus = [](const Str& text) { calls.push_back("status:" + text); };
        h.askYesNo = [](std::int32_t n, std::int32_t, std::int32_t& answer) {
            calls.push_back("ask:" + std::to_string(n));
            answer = 0;
        };
        h.expandFileName = [](Str& name, std::int32_t, std::int32_t kind) {
            calls.push_back("expand:" + name + ":" + std::to_string(kind));
            if (kind == kDirData) name = G().DataDirectory + name;
        };
        h.amountToCents = [](const Str& amount) {
            calls.push_back("cents:" + amount);
            return Str(amount == "-0.05" ? "-5" : "0");
        };
        SetRuntimeHooks(h);
    }
};

TEST_F(RuntimeAloneTest, ReachesTheLayersAboveThroughTheTable) {
    Record();
    G().DataDirectory = root;
    Str name = "SALES.TXT";
    std::int32_t mode = kOpenWrite, number = 0, status = -1;
    FileOpen(name, mode, number, status);
    ASSERT_EQ(0, status);
    std::int32_t quote = 0;
    FilePrintLine(number, "one", quote);
    FileClose(number);
    EXPECT_TRUE(std::filesystem::exists(root + "SALES.TXT"));

    EXPECT_EQ(-1, StrSignOfAmount("-0.05"));

    G().RtMessageText = "TOTALS";
    EXPECT_THROW(RtFatalError(0), EngineFatalEnd);

    const std::vector<std::string> expected = {
        "expand:SALES.TXT:" + std::to_string(kDirData),
        "status:no file:" + root + "SALES.TXT",
        "status:File:" + root + "SALES.TXT 1 1",
        "cents:-0.05",
        "status:TOTALS",
        "box:Application error:",
    };
    EXPECT_EQ(expected, calls);
}

TEST_F(RuntimeAloneTest, WorksWithAnEmptyTable) {
    // Names stay as they are, questions get no answer, amounts are taken as cents.
    Str name = root + "LINES.TXT";
    std::int32_t mode = kOpenWrite, number = 0, status = -1;
    FileOpen(name, mode, number, status);
    ASSERT_EQ(0, status);
    std::int32_t quote = -1;
    FilePrintLine(number, "A", quote);
    FileClose(number);

    Str line;
    FileReadNextLine(name, status, line);
    EXPECT_EQ("\"A\"", line);
    EXPECT_EQ(1, StrSignOfAmount("12"));

    std::int32_t answer = -2;
    hooks::AskYesNo(9, 0, answer);
    EXPECT_EQ(0, answer);
    EXPECT_TRUE(calls.empty());
}

TEST_F(RuntimeAloneTest, FilesItWritesAreOwnerOnlyWhateverTheUmask) {
    auto modeOf = [](const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    };
    std::ofstream(root + "OLD.000") << "\"12-26-2026\"\n";
    ::chmod((root + "OLD.000").c_str(), 0644);
    const mode_t previous = ::umask(0);
    for (std::int32_t mode : {kOpenWrite, kOpenAppend, kOpenUpdateBinary}) {
        for (const char* file : {"NEW.000", "OLD.000"}) {
            if (mode == kOpenUpdateBinary && std::string(file) == "NEW.000") continue;
            ::chmod((root + "OLD.000").c_str(), 0644);
            std::filesystem::remove(root + "NEW.000");
            Str name = root + file;
            std::int32_t m = mode, number = 0, status = -1;
            FileOpen(name, m, number, status);
            ASSERT_EQ(0, status) << file << " " << mode;
            FileClose(number);
            EXPECT_EQ(0600u, modeOf(root + file)) << file << " " << mode;
        }
    }
    // Reading changes nothing, and a rename keeps the new file's mode.
    ::chmod((root + "OLD.000").c_str(), 0644);
    Str name = root + "OLD.000";
    std::int32_t mode = kOpenRead, number = 0, status = -1;
    FileOpen(name, mode, number, status);
    FileClose(number);
    EXPECT_EQ(0644u, modeOf(root + "OLD.000"));
    name = root + "NEW.000";
    mode = kOpenWrite;
    FileOpen(name, mode, number, status);
    FileClose(number);
    EXPECT_TRUE(FileReplace(root + "NEW.000", root + "OLD.000"));
    EXPECT_EQ(0600u, modeOf(root + "OLD.000"));
    ::umask(previous);
}

}  // namespace
}  // namespace zov
