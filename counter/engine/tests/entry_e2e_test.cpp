// A sale from request to the completion step on a copy of the sample installation: keyed and
// swiped card data must reach the record alike.
#include "program/main_program.h"
#include "sample_installation.h"

namespace zov::testing {
namespace {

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

struct EntryEndToEnd : SampleInstallationTest {
    ChainProgram saved = nullptr;
    Reached reached;

    void SetUp() override {
        SampleInstallationTest::SetUp();
        g_reached = &reached;
        saved = SetChainProgram('2', &RecordCompletion);
    }
    void TearDown() override {
        SetChainProgram('2', saved);
        g_reached = nullptr;
        SampleInstallationTest::TearDown();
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
