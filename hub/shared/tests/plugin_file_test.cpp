#include "shared/plugin_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plugin_builder/plugin_builder.h"
#include "shared/program_strings.h"
#include "win32/message_box.h"

namespace orlen {
namespace {

namespace fs = std::filesystem;
using builder::PluginFile;

std::string Data(const std::uint8_t* p, int size) {
    return p == nullptr ? "<null>" : std::string(reinterpret_cast<const char*>(p), size);
}

// The data block that Get finds, or "<null>".
std::string Got(const PluginResourceTable& t, std::string_view type, int id) {
    int size = -1;
    const std::uint8_t* p = t.Get(type, id, &size);
    return Data(p, size);
}

std::string PStr(const unsigned char* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

TEST(PluginTable, LookUpsByTypeAndId) {
    PluginResourceTable t;
    PluginFile f;
    f.Add("STR#", 5, "texts", builder::StringList({"one", "two", "three"}))
        .Add("AgcY", 7, std::string(31, 'N'), "first")
        .Add("Issu", 0, "", "")
        .Add("agcy", 8, "lower case", "other type")
        .Add("AgcY", 7, "Later", "second");
    t.LoadBytes(f.bytes());
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t.agency_count(), 2);

    int size = -1;
    // Right after loading the later duplicate is the last hit; a scan finds the earlier one.
    EXPECT_EQ(Got(t, "AgcY", 7), "second");
    EXPECT_NE(t.Get("STR#", 5), nullptr);
    EXPECT_EQ(Got(t, "AgcY", 7), "first");
    // Size 0 still has a block; a miss clears the size.
    EXPECT_NE(t.Get("Issu", 0, &size), nullptr);
    EXPECT_EQ(size, 0);
    size = 9;
    EXPECT_EQ(t.Get("AgcY", 9, &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(t.Get("AgcY", 8), nullptr);  // types compare case-sensitively
    EXPECT_EQ(t.Get("Agc", 7), nullptr);

    int id = -1;
    const std::uint8_t* nth = t.GetNth("AgcY", 2, &size, &id);
    EXPECT_EQ(Data(nth, size), "second");
    EXPECT_EQ(id, 7);
    for (int n : {0, -1, 3}) {
        size = id = -1;
        EXPECT_EQ(t.GetNth("AgcY", n, &size, &id), nullptr) << n;
        EXPECT_EQ(size, 0);
        EXPECT_EQ(id, 0);
    }

    unsigned char name[kPluginNameSize];
    t.Info("AgcY", 7, &size, name);  // the later entry answers
    EXPECT_EQ(size, 6);
    EXPECT_EQ(PStr(name), "Later");
    t.Info("Issu", 3, &size, name);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(name[0], 0);

    PluginResourceTable names;
    names.LoadBytes(PluginFile().Add("AgcY", 1, std::string(40, 'x'), "").bytes());
    names.Info("AgcY", 1, &size, name);
    EXPECT_EQ(PStr(name), std::string(31, 'x'));
}

TEST(PluginTable, IndexedStrings) {
    PluginResourceTable t;
    PluginFile f;
    f.Add("STR#", 5, "", builder::StringList({"one", "", "three"}));
    // A count that promises more than the block holds.
    f.Add("STR#", 6, "", std::string("\x05\x00\x02hi", 5));
    t.LoadBytes(f.bytes());
    unsigned char out[256];
    ASSERT_TRUE(t.IndexedString(out, 5, 3));
    EXPECT_EQ(PStr(out), "three");
    ASSERT_TRUE(t.IndexedString(out, 5, 2));
    EXPECT_EQ(PStr(out), "");
    EXPECT_FALSE(t.IndexedString(out, 5, 4));
    EXPECT_EQ(out[0], 0);
    EXPECT_FALSE(t.IndexedString(out, 7, 1));
    EXPECT_TRUE(t.IndexedString(out, 6, 1));
    EXPECT_FALSE(t.IndexedString(out, 6, 2));
}

TEST(PluginTable, DamagedFilesKeepWhatCameBefore) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> loaded;  // data of each entry
    };
    const std::string good = PluginFile().Add("AgcY", 1, "", "abc").bytes();
    const std::vector<Case> cases = {
        {"empty file", "", {}},
        {"shorter than a header", std::string(30, 'A'), {}},
        {"ends inside the second header", good + std::string(43, 'B'), {"abc"}},
        {"negative size ends the file",
         good + PluginFile().AddHeader("ScrP", 2, -1).AddBytes("xyz").bytes() + good,
         {"abc"}},
        {"data cut short keeps a zero tail",
         good + PluginFile().AddHeader("ScrP", 2, 5).AddBytes("xy").bytes(),
         {"abc", std::string("xy\0\0\0", 5)}},
    };
    for (const auto& c : cases) {
        PluginResourceTable t;
        t.LoadBytes(c.bytes);
        ASSERT_EQ(t.size(), c.loaded.size()) << c.what;
        for (std::size_t i = 0; i < t.size(); ++i)
            EXPECT_EQ(Data(t.entry(i).data.get(), t.entry(i).size), c.loaded[i]) << c.what;
    }
}

class PluginFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/orlen-plugins-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        previous_ = win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes_.push_back(r);
            return win32::kIdOk;
        });
    }
    void TearDown() override {
        SetPluginFreeHooks({}, {});
        FreePluginResources();
        win32::set_message_box_handler(previous_);
        fs::remove_all(dir_);
    }
    void Write(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(PluginFile().AddBytes(bytes).Write(dir_ + "/" + name));
    }

    std::string dir_;
    std::vector<win32::MessageBoxRequest> boxes_;
    win32::MessageBoxHandler previous_;
};

TEST_F(PluginFolder, TheSecondFileHoldsTheOnlyAgency) {
    Write("A.PLG", PluginFile().Add("ScrP", 1, "", "script").bytes());
    Write("b.plg", PluginFile().Add("AgcY", 7, "North", "agency").bytes());
    Write("C.TXT", PluginFile().Add("AgcY", 8, "", "not a plug-in").bytes());
    ASSERT_TRUE(LoadNetworkPlugins(dir_));
    EXPECT_EQ(PluginResources().agency_count(), 1);
    EXPECT_TRUE(boxes_.empty());
    int id = 0;
    EXPECT_NE(GetNthPluginResource("AgcY", 1, nullptr, &id), nullptr);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(GetNthPluginResource("AgcY", 2), nullptr);
    // File order follows the names: the script came first.
    EXPECT_EQ(std::string(PluginResources().entry(0).type, 4), "ScrP");
}

TEST_F(PluginFolder, NoAgencyShowsMessage711) {
    Write("ONLY.PLG", std::string(30, 'x'));
    EXPECT_FALSE(LoadNetworkPlugins(dir_));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, ProgramString(kStrPluginMissing));
    EXPECT_EQ(
        boxes_[0].text.rfind("Your network plugin is missing or damaged.\nInsure you have:\n", 0),
        0u);
    EXPECT_EQ(boxes_[0].caption, "");
    EXPECT_EQ(boxes_[0].owner, 0u);
    EXPECT_EQ(boxes_[0].style, win32::kMbOk | win32::kMbIconError);
    EXPECT_EQ(PluginResources().size(), 0u);

    boxes_.clear();
    EXPECT_FALSE(LoadNetworkPlugins(dir_ + "/missing"));
    EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(PluginFolder, FreeRunsItsHooksAroundTheEntries) {
    Write("N.PLG", PluginFile().Add("AgcY", 7, "", "x").bytes());
    ASSERT_TRUE(LoadNetworkPlugins(dir_));
    std::vector<std::string> seen;
    SetPluginFreeHooks(
        [&] { seen.push_back("before " + std::to_string(PluginResources().size())); },
        [&] { seen.push_back("after " + std::to_string(PluginResources().size())); });
    FreePluginResources();
    SetPluginFreeHooks({}, {});
    EXPECT_EQ(seen, (std::vector<std::string>{"before 1", "after 0"}));
    EXPECT_EQ(GetPluginResource("AgcY", 7), nullptr);
    EXPECT_EQ(PluginResources().agency_count(), 0);
}

}  // namespace
}  // namespace orlen
