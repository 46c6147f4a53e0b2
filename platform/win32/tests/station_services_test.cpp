// Resource modules, text formatting, child programs, date pictures and durable rewrites.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "win32/date_pictures.h"
#include "win32/durable_file.h"
#include "win32/process.h"
#include "win32/resource_module.h"
#include "win32/string_table.h"
#include "win32/text_format.h"

namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "zov-w32-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempDir() { fs::remove_all(path); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST(ResourceModule, StringsMessagesAndRawDataInTheirByteLayouts) {
    TempDir dir;
    dir.write("mod.dll",
              "# comment\r\n"
              "STRING 11326 \"US\"\r\n"
              "STRING 12129 \"\\\"EE\\\"\\r\\n\"\n"
              "MESSAGE 17207 \"Tip %. end%!\\nsecond\"\n"
              "DATA 9000 i16 -1 -6144\n"
              "DATA 9000 i32 27204 -2\n");
    std::string error;
    ASSERT_TRUE(win32::load_module("Mod.DLL", (dir.path / "mod.dll").string(), &error)) << error;
    const auto* m = win32::find_module("mod.dll");
    ASSERT_NE(nullptr, m);
    EXPECT_EQ("US", win32::load_string("Mod.DLL", 11326));
    EXPECT_EQ("\"EE\"\r\n", m->string(12129));
    EXPECT_EQ("Tip %. end%!\r\nsecond\r\n", m->message(17207));
    EXPECT_EQ("Tip . end!\r\nsecond\r\n", win32::format_message_text(*m->message(17207)));
    const std::string bytes("\xFF\xFF\x00\xE8\x44\x6A\x00\x00\xFE\xFF\xFF\xFF", 12);
    EXPECT_EQ(bytes, m->data(9000));
    EXPECT_FALSE(m->string(1));
    win32::free_module("MOD.dll");
    EXPECT_EQ(nullptr, win32::find_module("mod.dll"));
    EXPECT_FALSE(win32::load_string("Mod.DLL", 11326));

    for (const char* bad : {"STRING x \"a\"", "STRING 1 \"open", "DATA 1 i8 3", "DATA 1 i16 70000",
                            "MESSAGE 1 \"a\" extra", "LABEL 1 \"a\""}) {
        EXPECT_EQ(nullptr, win32::ResourceModule::parse(bad, &error)) << bad;
        EXPECT_EQ("line 1 is malformed", error);
    }
    EXPECT_FALSE(win32::load_module("none", (dir.path / "missing.dll").string()));
}

TEST(TextFormat, ConversionsTakeTheirOwnKindOnly) {
    struct Case {
        const char* picture;
        std::string expected;
    } cases[] = {
        {"vandr%03d.req", "vandr007.req"},
        {"%s in %s !", "ZQSETUP.EXE in /data !"},
        {"100%% %5s|%-4d|", "100%  abcd|7   |"},
        {"%d %s %s", "%d x %s"},  // a text where a number is wanted: that one stays as written
    };
    EXPECT_EQ(cases[0].expected, win32::format_text(cases[0].picture, {7}));
    EXPECT_EQ(cases[1].expected, win32::format_text(cases[1].picture, {"ZQSETUP.EXE", "/data"}));
    EXPECT_EQ(cases[2].expected, win32::format_text(cases[2].picture, {"abcd", 7}));
    EXPECT_EQ(cases[3].expected, win32::format_text(cases[3].picture, {"x"}));
    EXPECT_EQ("-05", win32::format_text("%03d", {-5}));
    EXPECT_EQ("only one: a %s", win32::format_text("only one: %s %s", {"a"}));
}

TEST(Process, ArgumentsWorkingDirectoryAndExitStatus) {
    TempDir dir;
    dir.write("tool", "#!/bin/sh\npwd > where\nprintf '%s|' \"$0\" \"$@\" > args\nexit 224\n");
    fs::permissions(dir.path / "tool", fs::perms::owner_all);
    const std::string tool = (dir.path / "tool").string();
    EXPECT_EQ(224, win32::run_and_wait(tool, {tool, "a b", "$HOME;x"}, dir.path.string()));
    EXPECT_EQ(fs::canonical(dir.path).string() + "\n", dir.read("where"));
    EXPECT_EQ(tool + "|a b|$HOME;x|", dir.read("args"));
    EXPECT_EQ(-1, win32::run_and_wait((dir.path / "none").string(), {"none"}));
    // A Windows program name finds the program installed without its extension.
    EXPECT_EQ(224, win32::run_and_wait(tool + ".EXE", {"TOOL.EXE"}, dir.path.string()));
    EXPECT_EQ(-1, win32::run_and_wait((dir.path / "none.exe").string(), {"none.exe"}));
    EXPECT_EQ(-1, win32::run_and_wait(tool, {tool}, (dir.path / "no-such-dir").string()));
    EXPECT_EQ(255, win32::run_and_wait("sh", {"sh", "-c", "exit 255"}));
    EXPECT_EQ(128 + 9, win32::run_and_wait("sh", {"sh", "-c", "kill -9 $$"}));

    setenv("ZOV_SHELL_OPEN", "true", 1);
    EXPECT_TRUE(win32::shell_open("/any/file.hlp"));
    setenv("ZOV_SHELL_OPEN", "false", 1);
    EXPECT_FALSE(win32::shell_open("/any/file.hlp"));
    unsetenv("ZOV_SHELL_OPEN");
}

TEST(DatePictures, TimeAndDatePictures) {
    const win32::clock::LocalDateTime morning{2026, 3, 7, 9, 5, 4, 6};
    const win32::clock::LocalDateTime night{2009, 12, 25, 0, 30, 59, 5};
    EXPECT_EQ("9:05 AM", win32::format_time_picture("h:mm tt", morning));
    EXPECT_EQ("12:30 AM", win32::format_time_picture("h:mm tt", night));
    EXPECT_EQ("00:30:59 A", win32::format_time_picture("HH:mm:ss t", night));
    EXPECT_EQ("3/7/26", win32::format_date_picture("M/d/yy", morning));
    EXPECT_EQ("Saturday, March 07, 2026",
              win32::format_date_picture("dddd, MMMM dd, yyyy", morning));
    EXPECT_EQ("Fri 25 Dec 09 'x'", win32::format_date_picture("ddd d MMM yy '''x'''", night));
}

TEST(DurableFile, ReplacesWholeOwnerOnlyAndLeavesNoWorkFile) {
    TempDir dir;
    const std::string path = (dir.path / "data.txt").string();
    dir.write("data.txt", "old");
    ASSERT_TRUE(win32::replace_file_durably(path, "new\r\n"));
    EXPECT_EQ("new\r\n", dir.read("data.txt"));
    struct stat st;
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);
    EXPECT_FALSE(fs::exists(win32::durable_work_name(path)));
    // The target is a folder: the rename fails, the folder stays, no work file is left.
    fs::create_directory(dir.path / "sub");
    const std::string folder = (dir.path / "sub").string();
    EXPECT_FALSE(win32::replace_file_durably(folder, "x"));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(fs::exists(win32::durable_work_name(folder)));
}

}  // namespace

// The steps of the rewrites, seen through the calls; the step named by failing fails.
struct StepLog : win32::durable_file_calls {
    std::vector<std::string> steps;
    std::string failing;
    StepLog() { win32::set_durable_file_calls(this); }
    ~StepLog() override { win32::set_durable_file_calls(nullptr); }
    bool Step(const char* name) {
        steps.push_back(name);
        return failing != name;
    }
    bool write(int fd, std::string_view bytes) override {
        return Step("write") && durable_file_calls::write(fd, bytes);
    }
    bool sync(int fd) override { return Step("sync") && durable_file_calls::sync(fd); }
    bool rename(const std::string& from, const std::string& to) override {
        return Step("rename") && durable_file_calls::rename(from, to);
    }
    bool sync_folder(const std::string& folder) override {
        return Step("sync folder") && durable_file_calls::sync_folder(folder);
    }
};

// The steps up to the failing one, that one included.
std::vector<std::string> UpTo(std::vector<std::string> steps, const std::string& failing) {
    const auto at = std::find(steps.begin(), steps.end(), failing);
    if (at != steps.end()) steps.erase(at + 1, steps.end());
    return steps;
}

TEST(DurableFile, StepsRunInOrderAndAFailedStepBeforeTheRenameKeepsTheOldFile) {
    for (const std::string failing : {"write", "sync", "rename", "sync folder", ""}) {
        SCOPED_TRACE(failing);
        TempDir dir;
        const std::string path = (dir.path / "data.txt").string();
        dir.write("data.txt", "old");
        StepLog log;
        log.failing = failing;
        EXPECT_EQ(failing.empty(), win32::replace_file_durably(path, "new"));
        EXPECT_EQ(UpTo({"write", "sync", "rename", "sync folder"}, failing), log.steps);
        // The folder's flush comes after the rename: the new file has the name by then.
        EXPECT_EQ(failing == "sync folder" || failing.empty() ? "new" : "old",
                  dir.read("data.txt"));
        EXPECT_FALSE(fs::exists(win32::durable_work_name(path)));

        // A work file already written: flushed, renamed, the folder flushed.
        dir.write("work", "moved");
        log.steps.clear();
        const bool moved = win32::move_file_durably((dir.path / "work").string(), path);
        EXPECT_EQ(failing.empty() || failing == "write", moved);
        EXPECT_EQ(UpTo({"sync", "rename", "sync folder"}, failing), log.steps);
        // A work file that did not get the name stays the caller's.
        EXPECT_EQ(failing == "sync" || failing == "rename", fs::exists(dir.path / "work"));
    }
}
