#include "hostmsg/slot_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "file_steps_support.h"
#include "runtime/messages.h"
#include "setfile/set_file.h"

namespace zov {
namespace {

struct SlotSettingsTest : testing::EngineTest {
    std::filesystem::path dir;
    void SetUp() override {
        EngineTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("slot_settings_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        EngineGlobals& g = G();
        g.FileDirectory = dir.string() + "/";
        g.WorkString = "HOSTS.SET";
        MsgText(-508);
        g.WorkString.clear();
        g.TildeText = "~";
        g.YesLetter = "J";
        g.NoLetter = "N";
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    std::vector<std::vector<Str>> Records() const {
        std::ifstream in(dir / "HOSTS.SET");
        std::vector<std::vector<Str>> records;
        Str line;
        while (std::getline(in, line)) {
            std::vector<Str> values;
            std::size_t p = 0;
            while (p < line.size() && line[p] == '"') {
                const std::size_t end = line.find('"', p + 1);
                values.push_back(line.substr(p + 1, end - p - 1));
                p = end + 2;
            }
            records.push_back(values);
        }
        return records;
    }
};

TEST_F(SlotSettingsTest, SixteenRecordsInOrder) {
    EngineGlobals& g = G();
    for (std::int32_t s = 0; s < 12; ++s) {
        g.StrStore5x12Tables[4][s] = "SLOT" + std::to_string(s);  // table 5: the record code
        g.StrStore5x12Tables[0][s] = "HOST" + std::to_string(s);
        g.StrStore5x12Tables[3][s] = "BATCH" + std::to_string(s);
        g.AuthProcessorLetters[s] = 'A' + s;
        g.SettleProcessorLetters[s] = 'a' + s;
        g.StrStore3x2ATables[2][0][s] = "ROW2A";
        g.StrStore3x2BTables[2][0][s] = "B20";
        g.StrStore3x2BTables[2][1][s] = "B21";
        g.StrStore3x2BTables[0][1][s] = "B01";
    }
    g.IntStore3x4Cells[(2 * 3 + 0) * 2 + 1] = 2400;  // slot 2, row 0, column 1
    g.FormatSettings[1] = "F1";
    g.FormatSettings[26] = "SETTING26";
    g.MerchantField7Mode = 1;
    g.MerchantField15Flag = -1;
    g.WorkString = "KEEP";
    g.FieldValueArray[5] = "kept";

    ASSERT_EQ(SaveSlotSettings(), 0);
    const auto records = Records();
    ASSERT_EQ(records.size(), 16u);
    for (const auto& r : records) ASSERT_EQ(r.size(), 22u);
    EXPECT_EQ(records[0][0], "");
    EXPECT_EQ(records[0][3], "BATCH3");
    EXPECT_EQ(records[1][0], "F1");
    EXPECT_EQ(records[1][8], "B");         // field 7
    EXPECT_EQ(records[1][16], "J");        // field 15
    EXPECT_EQ(records[1][17], "SETTING");  // without its last two characters
    const std::vector<std::size_t> slotLines = {2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15};
    for (std::size_t s = 0; s < slotLines.size(); ++s) {
        const auto& r = records[slotLines[s]];
        EXPECT_EQ(r[0], "SLOT" + std::to_string(s));
        EXPECT_EQ(r[4], "B01");
        EXPECT_EQ(r[13], "B20");
        EXPECT_EQ(r[14], "B21");
        EXPECT_EQ(r[15], Str(1, char('A' + s)));  // the processor letter, not the row-2 text
        EXPECT_EQ(r[16], Str(1, char('a' + s)));
        EXPECT_EQ(r[17], s >= 7 ? "HOST" + std::to_string(s) + "~BATCH" + std::to_string(s)
                                : "HOST" + std::to_string(s));
    }
    EXPECT_EQ(records[4][5], "2400");
    EXPECT_EQ(records[2][5], "0");
    for (std::size_t e : {9u, 10u}) {
        for (const Str& v : records[e]) EXPECT_EQ(v, "");
    }
    EXPECT_EQ(g.WorkString, "KEEP");  // the record context is back
    EXPECT_EQ(g.FieldValueArray[5], "kept");
    EXPECT_FALSE(std::filesystem::exists(dir / "HOSTS.SET~"));
}

TEST_F(SlotSettingsTest, HeaderLetterAndYesFlagFallBack) {
    G().MerchantField7Mode = -2;
    ASSERT_EQ(SaveSlotSettings(), 0);
    const auto records = Records();
    ASSERT_EQ(records.size(), 16u);
    EXPECT_EQ(records[1][8], "S");
    EXPECT_EQ(records[1][16], "N");
}

// The header's letter and flag write back the merchant line's fields 7 and 15 in letters the
// loader takes back as the same values, whatever the message file's yes and no letters.
TEST_F(SlotSettingsTest, HeaderFieldsComeBackAsTheLoaderTookThem) {
    EngineGlobals& g = G();
    for (const char* keys : {"YN", "JX"}) {
        g.AnswerKeys = keys;
        g.YesLetter = Str(1, keys[0]);
        g.NoLetter = Str(1, keys[1]);
        const Str yes = g.YesLetter, no = g.NoLetter;
        for (const Str& field7 : {Str("S"), yes, no, Str("B"), Str("L"), Str()}) {
            for (const Str& field15 : {yes, no, Str()}) {
                SCOPED_TRACE(Str(keys) + " " + field7 + " " + field15);
                g.WorkString = "SHOP";
                for (Str& field : g.FieldValueArray) field.clear();
                g.FieldValueArray[7] = field7;
                g.FieldValueArray[15] = field15;
                TakeMerchantLine(kPassMain, kLoadStartup);
                const std::int32_t mode = g.MerchantField7Mode, flag = g.MerchantField15Flag;
                ASSERT_EQ(SaveSlotSettings(), 0);
                const auto records = Records();
                ASSERT_EQ(records.size(), 16u);
                // With the usual letters the header is the fixed letters "SYNBL" and "N".
                if (Str(keys) == "YN") {
                    EXPECT_EQ(records[1][8], Str(1, "SYNBL"[mode + 2]));
                    EXPECT_EQ(records[1][16], flag != 0 ? "Y" : "N");
                }
                g.WorkString = "SHOP";
                for (Str& field : g.FieldValueArray) field.clear();
                g.FieldValueArray[7] = records[1][8];
                g.FieldValueArray[15] = records[1][16];
                TakeMerchantLine(kPassMain, kLoadStartup);
                EXPECT_EQ(g.MerchantField7Mode, mode);
                EXPECT_EQ(g.MerchantField15Flag, flag);
            }
        }
    }
}

// The settings reach the disk whole: the work file flushed and renamed over them, the folder
// flushed; a step that fails fails the store.
TEST_F(SlotSettingsTest, SettingsAreFlushedWithTheirFolder) {
    const std::vector<std::string> all = {"sync", "rename", "sync folder"};
    for (const std::string failing : {"", "sync", "rename", "sync folder"}) {
        SCOPED_TRACE(failing);
        { std::ofstream(dir / "HOSTS.SET") << "\"OLD\"\n"; }
        std::int32_t result = 0;
        std::vector<std::string> steps, folders;
        {
            testing::FileSteps watch("HOSTS.SET");
            watch.failing = failing;
            result = SaveSlotSettings();
            steps = watch.steps;
            folders = watch.folders;
        }
        std::vector<std::string> expected = all;
        if (!failing.empty())
            expected.erase(std::find(expected.begin(), expected.end(), failing) + 1,
                           expected.end());
        EXPECT_EQ(steps, expected);
        EXPECT_EQ(result, failing.empty() ? 0 : -1);
        if (failing.empty()) {
            EXPECT_EQ(folders, std::vector<std::string>{dir.string() + "/"});
        }
        EXPECT_EQ(Records().size(), failing == "sync" || failing == "rename" ? 1u : 16u);
        EXPECT_FALSE(std::filesystem::exists(dir / "HOSTS.SET~"));
    }
}

TEST_F(SlotSettingsTest, OldFileStaysWhenNothingCanBeWritten) {
    { std::ofstream(dir / "HOSTS.SET") << "\"OLD\"\n"; }
    G().NoWriteMode = -1;
    EXPECT_EQ(SaveSlotSettings(), 0);
    std::ifstream in(dir / "HOSTS.SET");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "\"OLD\"\n");
}

}  // namespace
}  // namespace zov
