#include "shell/sequence_generator.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>

#include "registry/registry.h"

namespace {

namespace fs = std::filesystem;

struct Sequence : ::testing::Test {
    fs::path dir;
    fwd::CServerConfiguration config;
    std::vector<std::uint32_t> events;
    fwd::EventSink sink = [this](const fwd::EventReport& r) { events.push_back(r.id); };
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tessaro-sequence-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        registry::set_root((dir / "hives").string());
        config.EnsureDefaults();
    }
    void TearDown() override {
        registry::set_root({});
        fs::remove_all(dir);
    }
};

TEST_F(Sequence, NumbersComeInBlocksAndARestartNeverRepeatsOne) {
    EXPECT_EQ("000000010", config.GetSequenceNumber());
    std::set<std::string> seen;
    {
        fwd::SequenceGenerator generator(config, sink);
        generator.Reserve();
        EXPECT_EQ("000000030", config.GetSequenceNumber());
        EXPECT_EQ("001000000010", generator.Next());
        for (int i = 0; i < 25; ++i) EXPECT_TRUE(seen.insert(generator.Next()).second);
        EXPECT_EQ("000000050", config.GetSequenceNumber());
    }
    // The process ends without a word: the next one starts at the stored end.
    fwd::SequenceGenerator after(config, sink);
    after.Reserve();
    const std::string first = after.Next();
    EXPECT_EQ("001000000050", first);
    EXPECT_FALSE(seen.count(first));
    EXPECT_TRUE(events.empty());
}

TEST_F(Sequence, PastTheLastNumberItRefusesAndSaysSoOnce) {
    config.SetSequenceNumber("999999998");
    fwd::SequenceGenerator generator(config, sink);
    generator.Reserve();
    EXPECT_EQ("001999999998", generator.Next());
    EXPECT_EQ("001999999999", generator.Next());
    EXPECT_EQ("", generator.Next());
    EXPECT_EQ("", generator.Next());
    EXPECT_EQ((std::vector<std::uint32_t>{fwd::kEventSequenceExhausted}), events);
    fwd::SequenceGenerator restarted(config, sink);
    restarted.Reserve();
    EXPECT_EQ("", restarted.Next());
}

}  // namespace
