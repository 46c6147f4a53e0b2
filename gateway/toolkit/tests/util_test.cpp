#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jw_util.h"
#include "registry/registry.h"
#include "win32/mutex.h"

namespace {

namespace fs = std::filesystem;

TEST(BitVectorTest, PacksElementsFromTheHighBits) {
    unsigned char byte = 0xA5;
    JwBitVector halves(&byte, 2, 4);
    EXPECT_EQ(halves.nGet(0), 10);
    EXPECT_EQ(halves.nGet(1), 5);
    EXPECT_EQ(halves.nGet(2), -1);
    EXPECT_EQ(halves.nGet(-1), -1);
    EXPECT_EQ(halves.nSet(1, 0x1F), 0x1F);
    EXPECT_EQ(byte, 0xAF);
    EXPECT_EQ(halves.nSet(2, 1), -1);

    unsigned char bits[2] = {};
    JwBitVector map(bits, 16, 1);
    map.nSet(0, 1);
    map.nSet(9, 1);
    EXPECT_EQ(bits[0], 0x80);
    EXPECT_EQ(bits[1], 0x40);
    EXPECT_TRUE(map.bIsSet(9));
    EXPECT_FALSE(map.bIsSet(8));
    map.vSetBuf(bits, 8, 2);
    EXPECT_EQ(map.nGet(0), 2);
    map.vSetBuf(bits, -1, -1);
    EXPECT_EQ(map.nGetDim(), 8);
    EXPECT_EQ(map.nGet(4), 1);
    map.vClear(0);
    EXPECT_EQ(bits[0] | bits[1], 0);
    // Three 4-bit elements: the value masked into each, the rest of the last byte kept.
    unsigned char three[2] = {0x00, 0x0F};
    JwBitVector nibbles(three, 3, 4);
    nibbles.vClear(0x1B);
    EXPECT_EQ(three[0], 0xBB);
    EXPECT_EQ(three[1], 0xBF);
}

TEST(CircleBufTest, HoldsOneByteLessThanItsSizeAndWrapsAround) {
    JwCircleBuf ring(8);
    EXPECT_TRUE(ring.bPut("abcdefg", 7));
    EXPECT_FALSE(ring.bPut("h", 1));
    char out[8];
    EXPECT_TRUE(ring.bGet(out, 3, false));
    EXPECT_STREQ(out, "abc");
    EXPECT_TRUE(ring.bPut("xyz", 3));
    EXPECT_EQ(ring.unGetCurrentLength(), 7u);
    EXPECT_FALSE(ring.bPut("!", 1));

    JwCircleBuf copy(2);
    copy = ring;
    std::memset(out, '-', sizeof out);
    EXPECT_TRUE(copy.bGet(out, 7, true));
    EXPECT_EQ(std::string(out, 8), "defgxyz-");
    EXPECT_EQ(copy.unGetCurrentLength(), 7u);
    EXPECT_TRUE(ring.bGet(out, 7, false));
    EXPECT_STREQ(out, "defgxyz");
    EXPECT_FALSE(ring.bGet(out, 1, false));
    EXPECT_EQ(out[0], 0);
    EXPECT_TRUE(copy.bGet(out, 7, false));  // the copy's storage is its own
    EXPECT_STREQ(out, "defgxyz");
}

TEST(StrTokTest, EmptyTokensOnlyInModeZero) {
    struct Case {
        const char* text;
        int mode;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"a,,b", JwStrTok::kEach, {"a", "", "b"}},
        {"a,,b", JwStrTok::kRuns, {"a", "b"}},
        {",a", JwStrTok::kEach, {"", "a"}},
        {",a", JwStrTok::kRuns, {"a"}},
        {"a,", JwStrTok::kEach, {"a", ""}},
        {",,", JwStrTok::kRuns, {}},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        JwStrTok tok(text.data(), ",", c.mode);
        std::vector<std::string> got;
        while (const char* token = tok()) got.emplace_back(token);
        EXPECT_EQ(got, c.tokens) << c.text << " mode " << c.mode;
    }
    std::string text = "k=v;w";
    JwStrTok tok(text.data(), ";", JwStrTok::kEach);
    EXPECT_STREQ(tok("="), "k");
    EXPECT_STREQ(tok(), "v");
    EXPECT_STREQ(tok(), "w");
    EXPECT_EQ(tok(), nullptr);
}

TEST(ListTest, AppendsUpToItsCapacityAndClosesGaps) {
    JwList<int> list(3);
    EXPECT_EQ(list.nAppend(10), 0);
    EXPECT_EQ(list.nAppend(11), 1);
    EXPECT_EQ(list.nAppend(12), 2);
    EXPECT_EQ(list.nAppend(13), -1);
    list.vRemove(0);
    EXPECT_EQ(list.nGetCount(), 2);
    EXPECT_EQ(list[0], 11);
    EXPECT_EQ(list[1], 12);
    list.vRemove(5);
    EXPECT_EQ(list.nGetCount(), 2);
    JwVector<int> vector(4);
    EXPECT_EQ(vector.nGetCount(), 4);
}

TEST(ProfileTest, ReadsStringsAndIntegers) {
    const fs::path file = fs::temp_directory_path() / ("jwprofile-" + std::to_string(::getpid()));
    std::ofstream(file) << "[S]\nname = \"quoted value\" \nnumber=42x\n";
    JwProfile profile(file.c_str());
    char out[8];
    EXPECT_EQ(profile.nGetString("S", "name", "", out, sizeof out), 7);
    EXPECT_STREQ(out, "quoted ");
    EXPECT_EQ(profile.nGetString("S", "none", "dflt", out, sizeof out), 4);
    EXPECT_EQ(profile.nGetInt("S", "number", 0), 42);
    EXPECT_EQ(profile.nGetInt("S", "missing", 7), 7);
    fs::remove(file);
}

class CounterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("jwcounter-" + std::to_string(::getpid()));
        registry::set_root(root_.string());
        mutex_ = "jwcounter-test-" + std::to_string(::getpid());
    }
    void TearDown() override {
        registry::set_root("");
        win32::Mutex::remove(mutex_);
        fs::remove_all(root_);
    }
    std::vector<unsigned long> Count(bool zero, int times) {
        JwCounter counter("SOFTWARE\\Test", zero ? "Zero" : "One", mutex_.c_str(), 3, zero);
        std::vector<unsigned long> values;
        for (int i = 0; i < times; ++i) {
            unsigned long value = 99;
            EXPECT_EQ(counter.eIncrement(&value), GT_SUCCESS);
            values.push_back(value);
        }
        return values;
    }
    fs::path root_;
    std::string mutex_;
};

TEST_F(CounterTest, RestartsAtOneOrZeroPastTheMaximum) {
    EXPECT_EQ(Count(false, 5), (std::vector<unsigned long>{1, 2, 3, 1, 2}));
    EXPECT_EQ(Count(true, 5), (std::vector<unsigned long>{1, 2, 3, 0, 1}));
}

TEST_F(CounterTest, TwoProcessesShareTheCount) {
    // Parent and child take turns through a pipe each way; the values interleave.
    int to_child[2], to_parent[2];
    ASSERT_EQ(::pipe(to_child), 0);
    ASSERT_EQ(::pipe(to_parent), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    JwCounter counter("SOFTWARE\\Test", "Shared", mutex_.c_str(), 3, false);
    char token = 0;
    if (child == 0) {
        unsigned long values[2] = {};
        bool ok = true;
        for (auto& value : values) {
            ok = ok && ::read(to_child[0], &token, 1) == 1;
            ok = ok && counter.eIncrement(&value) == GT_SUCCESS;
            ok = ok && ::write(to_parent[1], &token, 1) == 1;
        }
        ::_exit(ok && values[0] == 2 && values[1] == 1 ? 0 : 1);
    }
    std::vector<unsigned long> mine;
    for (int i = 0; i < 2; ++i) {
        unsigned long value = 0;
        EXPECT_EQ(counter.eIncrement(&value), GT_SUCCESS);
        mine.push_back(value);
        ASSERT_EQ(::write(to_child[1], &token, 1), 1);
        ASSERT_EQ(::read(to_parent[0], &token, 1), 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(mine, (std::vector<unsigned long>{1, 3}));
    for (int fd : {to_child[0], to_child[1], to_parent[0], to_parent[1]}) ::close(fd);
}

}  // namespace
