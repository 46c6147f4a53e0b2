#include "runtime/key_lists.h"

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"

namespace zov::testing {
namespace {

namespace fs = std::filesystem;

// The list file is message 524 ("KEY") after the set base name; the index and the lookups reach
// it as 524 and -524.
struct KeyLists : EngineTest {
    fs::path dir;
    fs::path list;

    void SetUp() override {
        EngineTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "zov-keylist-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        list = dir / "VANDRELL.KEY";
        EngineGlobals& g = G();
        g.PathSeparator = "/";
        g.SetBaseName = (dir / "VANDRELL.").string();
        g.SetBasePath = g.SetBaseName;
        g.DataDirectory = dir.string() + "/";
        // The first message stored lies at offset 0, where only message 1 is read.
        g.WorkString = "OK";
        MsgText(-1);
        g.WorkString = "KEY";
        MsgText(-524);
        g.WorkString.clear();
    }
    void TearDown() override {
        // Neither the index nor a lookup leaves the list file open.
        for (std::int32_t n = 1; n <= kMaxFileNumber; ++n) {
            EXPECT_EQ(nullptr, FileStream(n)) << n;
            std::int32_t number = n;
            FileClose(number);
        }
        EngineTest::TearDown();
        fs::remove_all(dir);
    }

    void UseFixture() {
        fs::copy_file(fs::path(ZOV_ENGINE_TESTDATA_DIR) / "amounts" / "keylist.dat", list);
    }
    // Records of the given keys; the flagged ones start a range.
    void WriteList(const std::vector<std::string>& keys, const std::vector<bool>& flags) {
        std::ofstream out(list, std::ios::binary);
        for (std::size_t i = 0; i < keys.size(); ++i)
            out << keys[i] << " R" << (flags[i] ? '1' : '0') << "\r\n";
    }
    void BuildIndex() {
        std::int32_t mode = kKeyListBuildIndex;
        KeyListLookup(mode, "");
        EXPECT_EQ(kKeyListBuildIndex, mode);
    }
    bool Matches(const std::string& key) {
        std::int32_t mode = 385;
        KeyListLookup(mode, key);
        EXPECT_TRUE(mode == 0 || mode == 385) << key;
        return mode == 0;
    }
};

std::string Key(std::int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%016lld", static_cast<long long>(value));
    return text;
}

TEST_F(KeyLists, EveryRecordOfTheListIsFoundFirstAndLastIncluded) {
    UseFixture();
    BuildIndex();
    for (std::int64_t k = 0; k < 40; ++k)
        EXPECT_TRUE(Matches(Key(1000000000000000 + k * 200000000000000))) << k;
}

TEST_F(KeyLists, KeysBetweenRecordsMatchOnlyAfterARangeStart) {
    UseFixture();
    BuildIndex();
    EXPECT_TRUE(Matches("2100000000000000"));   // after 2000... marked 1
    EXPECT_TRUE(Matches("5100000000000000"));   // after 5000... marked 1
    EXPECT_TRUE(Matches("8700000000000000"));   // after 8600... marked 1, before the last
    EXPECT_FALSE(Matches("4900000000000000"));  // after 4800... marked 0
    EXPECT_FALSE(Matches("1100000000000000"));
    EXPECT_FALSE(Matches("0500000000000000"));  // below the first record
    EXPECT_FALSE(Matches("8900000000000000"));  // above the last record
    EXPECT_FALSE(Matches("0000000000000000"));  // the index bounds are no records
    EXPECT_FALSE(Matches("9999999999999999"));
    EXPECT_FALSE(Matches("A000000000000000"));  // outside the index
    EXPECT_FALSE(Matches(""));
}

TEST_F(KeyLists, ASampledKeyMatchesFromTheIndexAlone) {
    UseFixture();
    BuildIndex();
    fs::remove(list);
    // Entry 1 samples record 40 / 15 = 2.
    EXPECT_TRUE(Matches(Key(1000000000000000 + 2 * 200000000000000)));
    EXPECT_FALSE(Matches(Key(1000000000000000 + 3 * 200000000000000)));
}

TEST_F(KeyLists, WithoutAListFileNothingMatches) {
    BuildIndex();
    EXPECT_EQ(0, G().KeyListIndexed);
    EXPECT_FALSE(Matches("1000000000000000"));
    // A lookup before any index is built matches nothing either.
    ResetEngineGlobals();
    EXPECT_FALSE(Matches("1000000000000000"));
}

TEST_F(KeyLists, ListsOfEverySizeAgreeWithAPlainSearch) {
    for (std::size_t count : {0u, 1u, 2u, 3u, 14u, 15u, 16u, 31u, 100u, 257u}) {
        std::vector<std::string> keys;
        std::vector<bool> flags;
        for (std::size_t i = 0; i < count; ++i) {
            keys.push_back(Key(1000000000000000 + static_cast<std::int64_t>(i) * 30000000000000));
            flags.push_back(i % 3 == 1);
        }
        WriteList(keys, flags);
        BuildIndex();
        for (std::size_t i = 0; i < count; ++i) {
            const std::int64_t after =
                1000000000000001 + static_cast<std::int64_t>(i) * 30000000000000;
            EXPECT_TRUE(Matches(keys[i])) << count << " record " << i;
            EXPECT_EQ(flags[i] && i + 1 < count, Matches(Key(after))) << count << " after " << i;
        }
        EXPECT_FALSE(Matches(Key(999999999999999))) << count << " below the first";
        fs::remove(list);
    }
}

}  // namespace
}  // namespace zov::testing
