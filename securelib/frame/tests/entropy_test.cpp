#include <dirent.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "crypto/bsafe_crypto_library.h"
#include "frame/entropy.h"
#include "recording_trace.h"

namespace {

std::vector<unsigned char> RandomBytes(int n, unsigned seed) {
    std::mt19937 generator(seed);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(n));
    for (auto& b : bytes) b = static_cast<unsigned char>(generator() >> 13);
    return bytes;
}

std::vector<unsigned char> Counter(int n) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(i);
    return bytes;
}

// Sources that each fail, give poor bytes (a counter) or good ones, as the test says.
class ScriptedSources : public CVKLOSEntropy {
public:
    enum Kind { kFail, kPoor, kGood };
    Kind sound = kFail, timer = kFail, disk = kFail, rand = kFail;
    int calls = 0;
    unsigned seed = 1;

    int EntropyFromSoundCard(unsigned char* b, int n) override { return Give(sound, b, n); }
    int EntropyFromTimerSkew(unsigned char* b, int n) override { return Give(timer, b, n); }
    int EntropyFromPhysicalDiskIOTiming(unsigned char* b, int n) override {
        return Give(disk, b, n);
    }
    int EntropyFromRandFunction(unsigned char* b, int n) override { return Give(rand, b, n); }

    std::vector<unsigned char> last;

private:
    int Give(Kind kind, unsigned char* buffer, int n) {
        ++calls;
        if (kind == kFail) return 0;
        last = kind == kGood ? RandomBytes(n, seed++) : Counter(n);
        std::memcpy(buffer, last.data(), last.size());
        return n;
    }
};

const std::string kPrefix = "CVKLEntropyPool::GenerateOSEntropy - ";

class EntropyPool : public ::testing::Test {
protected:
    EntropyPool() { pool.SetOSEntropy(&sources); }
    CVKLBSAFECryptoLibrary library;
    ScriptedSources sources;
    CVKLEntropyPool pool;
    RecordingTrace trace;
};

TEST_F(EntropyPool, InitializeChecksThePoolSize) {
    sources.timer = ScriptedSources::kGood;
    struct Case {
        int size, fips;
        EVKLErrorCode result;
        const char* line;
    };
    const Case cases[] = {
        {255, 0, eVKL_InvalidArgument, "CVKLEntropyPool::Initialize - Error:nPoolSize < 256"},
        {3053, 0, eVKL_InvalidArgument,
         "CVKLEntropyPool::Initialize - Error:nPoolSize > sizeof (m_pucPool)-20"},
        {2499, 1, eVKL_InvalidArgument,
         "CVKLEntropyPool::Initialize - Error:(FIPS1401TestEnabled) && (nPoolSize<2500)"},
        {256, 0, eVKL_OK, nullptr},
        {3052, 0, eVKL_OK, nullptr},
        {2500, 1, eVKL_OK, nullptr},
    };
    for (const Case& c : cases) {
        CVKLEntropyPool fresh;
        fresh.SetOSEntropy(&sources);
        RecordingTrace lines;
        EXPECT_EQ(fresh.Initialize(&library, &lines, c.size, c.fips), c.result) << c.size;
        if (c.line != nullptr) {
            EXPECT_EQ(lines.lines, std::vector<std::string>{c.line});
        }
    }
}

TEST_F(EntropyPool, SourcesAreTriedInTurnUntilOnePassesTheQualityTest) {
    sources.timer = ScriptedSources::kPoor;
    sources.disk = ScriptedSources::kGood;
    ASSERT_EQ(pool.Initialize(&library, &trace, 256, 0), eVKL_OK);
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i) {
        expected.push_back(kPrefix + "Generating Entropy From Sound Card");
        expected.push_back(kPrefix + "Entropy generation failed at EntropyFromSoundCard");
    }
    for (int i = 0; i < 3; ++i) {
        expected.push_back(kPrefix + "Generating Entropy By Timer Skew");
        expected.push_back(kPrefix + "Entropy Quality test failed at EntropyFromTimerSkew");
    }
    expected.push_back(kPrefix + "Generating Entropy From Disk Seek");
    expected.push_back(kPrefix + "Entropy Generation By Disk Seek Succeeded");
    EXPECT_EQ(trace.lines, expected);

    // The pool hands out exactly what the source gave while it lasts.
    std::vector<unsigned char> out(256);
    ASSERT_EQ(pool.GetEntropy(out.data(), 256, nullptr), eVKL_OK);
    EXPECT_EQ(out, sources.last);
}

TEST_F(EntropyPool, NoSourceLeavesThePoolUnusable) {
    sources.rand = ScriptedSources::kPoor;
    EXPECT_EQ(pool.Initialize(&library, &trace, 256, 0), eVKL_NoEntropy);
    ASSERT_GE(trace.lines.size(), 4u);
    const std::vector<std::string> tail(trace.lines.end() - 4, trace.lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        kPrefix + "Entropy generation failed at EntropyFromPhysicalDiskIOTiming",
                        "Using low quality RNG",
                        kPrefix + "Entropy quality test failed at EntropyFromRandFunction",
                        "CVKLEntropyPool::Initialize - Entropy Generation failed"}));
    unsigned char out[8];
    RecordingTrace lines;
    EXPECT_EQ(pool.GetEntropy(out, 8, &lines), eVKL_NotInitialized);
    EXPECT_EQ(lines.lines, std::vector<std::string>{"CVKLEntropyPool::GetEntropy - Poolsize == 0"});
}

TEST_F(EntropyPool, FailingTheFIPSTestLeavesThePoolUnusable) {
    // Noise good enough for the quality test, with one run of 40 one bits that FIPS 140-1 fails.
    class Biased : public ScriptedSources {
        int EntropyFromTimerSkew(unsigned char* b, int n) override {
            auto bytes = RandomBytes(n, 3);
            for (int i = 200; i < 205; ++i) bytes[i] = 0xFF;
            std::memcpy(b, bytes.data(), bytes.size());
            return n;
        }
    } biased;
    pool.SetOSEntropy(&biased);
    EXPECT_EQ(pool.Initialize(&library, &trace, 2500, 1), eVKL_EntropyFIPS);
    EXPECT_TRUE(trace.Has("CVKLEntropyPool::Initialize - Entropy FIPS1401QualityTest Failed"));
    unsigned char out[8];
    EXPECT_EQ(pool.GetEntropy(out, 8, nullptr), eVKL_NotInitialized);
}

TEST(EntropyTests, QualityAndFIPSTellPatternsFromNoise) {
    const auto noise = RandomBytes(2500, 7);
    const auto counter = Counter(2500);
    const std::vector<unsigned char> fives(2500, 0x55);
    EXPECT_EQ(VKLCheckEntropyForHighQuality(noise.data(), 2500), 1);
    EXPECT_EQ(VKLCheckEntropyForHighQuality(counter.data(), 2500), 0);
    EXPECT_EQ(VKLCheckEntropyForHighQuality(fives.data(), 2500), 0);
    EXPECT_EQ(VKLCheckEntropyForFIPS1401(noise.data(), 2500), 1);
    EXPECT_EQ(VKLCheckEntropyForFIPS1401(noise.data(), 2499), 0);
    EXPECT_EQ(VKLCheckEntropyForFIPS1401(fives.data(), 2500), 0);

    // A run of 34 equal bits in otherwise good noise fails only the long-run test.
    auto longRun = noise;
    for (int i = 100; i < 105; ++i) longRun[i] = 0xFF;
    EXPECT_EQ(VKLCheckEntropyForFIPS1401(longRun.data(), 2500), 0);
}

TEST_F(EntropyPool, StretchesWhenDryAndRegeneratesAfter1024Stretches) {
    sources.timer = ScriptedSources::kGood;
    ASSERT_EQ(pool.Initialize(&library, nullptr, 256, 0), eVKL_OK);
    const std::vector<unsigned char> first = sources.last;
    const int callsAfterInit = sources.calls;
    std::vector<unsigned char> out(256);
    ASSERT_EQ(pool.GetEntropy(out.data(), 200, nullptr), eVKL_OK);
    ASSERT_EQ(pool.GetEntropy(out.data(), 56, nullptr), eVKL_OK);  // exactly what is left
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 56, first.begin() + 200));

    std::vector<unsigned char> previous = first;
    for (int stretch = 1; stretch <= 1024; ++stretch) {
        ASSERT_EQ(pool.GetEntropy(out.data(), 256, nullptr), eVKL_OK) << stretch;
        ASSERT_NE(out, previous) << stretch;
        previous = out;
    }
    EXPECT_EQ(sources.calls, callsAfterInit);
    ASSERT_EQ(pool.GetEntropy(out.data(), 1, nullptr), eVKL_OK);
    EXPECT_EQ(sources.calls, 2 * callsAfterInit);  // the same turn of sources once more
    EXPECT_EQ(out[0], sources.last[0]);

    unsigned char small[8];
    RecordingTrace lines;
    EXPECT_EQ(pool.GetEntropy(small, 257, &lines), eVKL_InvalidArgument);
    EXPECT_EQ(pool.GetEntropy(nullptr, 8, &lines), eVKL_InvalidArgument);
    EXPECT_EQ(lines.lines, (std::vector<std::string>{
                               "CVKLEntropyPool::GetEntropy - nEntropyLen > m_nPoolsize",
                               "CVKLEntropyPool::GetEntropy - pucEntropy == NULL"}));
}

TEST_F(EntropyPool, AddEntropyAppendsWhatFits) {
    const auto bytes = RandomBytes(CVKLEntropyPool::ePoolBytes, 5);
    EXPECT_EQ(pool.AddEntropy(nullptr, 5), 0);
    EXPECT_EQ(pool.AddEntropy(bytes.data(), 0), 0);
    EXPECT_EQ(pool.AddEntropy(bytes.data(), 3000), 3000);
    EXPECT_EQ(pool.AddEntropy(bytes.data(), 100), 72);
    EXPECT_EQ(pool.AddEntropy(bytes.data(), 100), 0);
}

TEST(EntropyFactory, SerialisesOneLibrarysPool) {
    CVKLBSAFECryptoLibrary library;
    ScriptedSources sources;
    sources.timer = ScriptedSources::kGood;
    library.GetEntropyPool()->SetOSEntropy(&sources);
    ASSERT_EQ(library.Init(nullptr, 256, 0), eVKL_OK);
    CVKLEntropyFactory* factory = CVKLEntropyFactory::Instance();
    EXPECT_EQ(CVKLEntropyFactory::Instance(), factory);
    ASSERT_EQ(factory->Init(&library), eVKL_OK);
    unsigned char out[16];
    EXPECT_EQ(factory->GetEntropy(out, sizeof out, nullptr), eVKL_OK);
    EXPECT_TRUE(std::equal(out, out + 16, sources.last.begin()));
    EXPECT_EQ(factory->Destroy(), eVKL_OK);
}

std::vector<std::string> RndFiles() {
    std::vector<std::string> names;
    if (DIR* dir = opendir(".")) {
        while (dirent* entry = readdir(dir)) {
            if (std::strncmp(entry->d_name, "RND", 3) == 0) names.emplace_back(entry->d_name);
        }
        closedir(dir);
    }
    return names;
}

// Each real source runs once: it fills the bytes or fails, and writes nothing past them.
TEST(MachineEntropy, EachSourceFillsTheBufferOrFails) {
    CVKLMachineEntropy& machine = CVKLMachineEntropy::Instance();
    using Draw = int (CVKLMachineEntropy::*)(unsigned char*, int);
    const Draw draws[] = {&CVKLMachineEntropy::EntropyFromSoundCard,
                          &CVKLMachineEntropy::EntropyFromTimerSkew,
                          &CVKLMachineEntropy::EntropyFromPhysicalDiskIOTiming,
                          &CVKLMachineEntropy::EntropyFromRandFunction};
    const auto before = RndFiles();
    for (Draw draw : draws) {
        std::vector<unsigned char> buffer(33, 0xA5);
        const int got = (machine.*draw)(buffer.data(), 32);
        EXPECT_TRUE(got == 32 || got == 0) << got;
        EXPECT_EQ(buffer[32], 0xA5);
        EXPECT_EQ((machine.*draw)(nullptr, 32), 0);
        EXPECT_EQ((machine.*draw)(buffer.data(), 0), 0);
    }
    EXPECT_EQ(RndFiles(), before);

    std::vector<unsigned char> timer(17, 0);
    EXPECT_EQ(machine.EntropyFromTimerSkew(timer.data(), 16), 16);
    EXPECT_EQ(timer[16], 0);
    std::vector<unsigned char> rand(64, 0);
    EXPECT_EQ(machine.EntropyFromRandFunction(rand.data(), 64), 64);
    EXPECT_NE(rand, std::vector<unsigned char>(64, 0));
}

}  // namespace
