// A sale from request to the completion step on a copy of the sample installation: keyed and
// swiped card data must reach the record alike.
#include <unistd.h>

#include <filesystem>

#include "engine_fixture.h"
#include "program/main_program.h"
#include "runtime/numbered_files.h"

namespace zov::testing {
namespace {

namespace fs = std::filesystem;

struct Reached {
    int calls = 0;
    Str code, codes;
    Str fields[21];
};
Reached* g_reached;

void RecordCompletion() {
    EngineGlobals& g = G();
    ++g_reached->calls;
    g_reached->code = g.WorkString;
    g_reached->codes = g.FieldCodeList;
    for (int i = 0; i < 21; ++i) g_reached->fields[i] = g.FieldValueArray[i];
    g.AnswerText = "YREACHED";
}

struct EntryEndToEnd : EngineTest {
    fs::path dir, previous;
    ChainProgram saved = nullptr;
    Reached reached;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zov-entry-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        for (const auto& entry : fs::directory_iterator(ZOV_ENGINE_DATA_DIR))
            fs::copy_file(entry.path(), dir / entry.path().filename());
        previous = fs::current_path();
        fs::current_path(dir);
        EngineTest::SetUp();
        g_reached = &reached;
        saved = SetChainProgram('2', &RecordCompletion);
    }
    void TearDown() override {
        SetChainProgram('2', saved);
        g_reached = nullptr;
        for (std::int32_t n = 1; n <= kMaxFileNumber; ++n) {
            std::int32_t number = n;
            FileClose(number);
        }
        EngineTest::TearDown();
        fs::current_path(previous);
        fs::remove_all(dir);
    }

    // Runs the request and returns the account, expiry and amount fields of the record.
    std::vector<Str> Sale(const std::string& request) {
        reached = Reached{};
        Request r(request, 128);
        r.run();
        EXPECT_EQ(1, reached.calls) << request << " answered " << r.answer();
        EXPECT_EQ("C1", reached.code);
        return {reached.fields[0], reached.fields[1], reached.fields[2]};
    }
};

TEST_F(EntryEndToEnd, KeyedAndSwipedSalesReachTheCompletionStepAlike) {
    Request init("I1");
    ASSERT_EQ(0, init.run());

    const std::vector<Str> keyed = Sale("\"C1\",\"4111111111111111\",\"1227\",\"12.50\"");
    EXPECT_EQ("ACT|EXP|AMT|TIP|INV|CMx|", reached.codes);
    EXPECT_EQ("4111111111111111", keyed[0]);
    EXPECT_EQ("12.50", keyed[2]);
    EXPECT_EQ("2712", keyed[1]);  // the record keeps expiry dates as YYMM

    // The reader's track 2 as a request carries it: in the expiry field after the date. The
    // record keeps the parsed card data after the four expiry characters.
    const Str track = "4111111111111111=27121011234567890?";
    std::vector<Str> swiped = Sale("\"C1\",\"4111111111111111\",\"1227;" + track + "\",\"12.50\"");
    EXPECT_EQ(track, swiped[1].substr(4));
    swiped[1].resize(4);
    EXPECT_EQ(keyed, swiped);
}

}  // namespace
}  // namespace zov::testing
