#include "hostmsg/table_lookup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "files_test_support.h"
#include "runtime/engine_globals.h"

namespace zov {
namespace {

// Message 505 lists three tables: "PCX" (nine records, value stored), "ABC" (no file) and "QQQ"
// (a "DATAB." file, marked to be looked up without storing).
struct TableLookup : testing::FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        G().FileDirectory = "VANDRELL.";
        SetMessage(kTableCodeListMessage, "PCX ABC QQQ*");
        std::string nine;
        for (int k = 1; k <= 9; ++k)
            nine += "\"K" + std::to_string(k) + "\",\"VALUE " + std::to_string(k) + "\"\n";
        Write("data/VANTABLE.PCX", nine);
        Write("data/VANDATAB.QQQ", "\"Q1\",\"QUIET\"\n");
    }
    void Build() {
        std::int32_t row = kBuildTableCache, codePosition = 0, endPosition = 0, valuePosition = 0,
                     notFound = 0;
        Str key;
        TableLookupField(row, codePosition, key, endPosition, valuePosition, notFound);
        lastEnd = endPosition;
    }
    // The clerk keyed key into a field of the code at index 2; the value goes to index 3.
    struct Result {
        Str key;
        std::int32_t codePosition, endPosition, valuePosition, notFound;
    };
    Result Lookup(const std::string& code, const std::string& key) {
        auto& g = G();
        g.FieldCodes[2][0] = code;
        g.CurrentField = 2;
        Result r{key, -7, -7, -7, -7};
        std::int32_t row = 5;
        TableLookupField(row, r.codePosition, r.key, r.endPosition, r.valuePosition, r.notFound);
        return r;
    }
    std::int32_t lastEnd = 0;
};

TEST_F(TableLookup, BuildCachesSevenEntriesAndBlanksMissingTables) {
    Build();
    const auto& g = G();
    std::string expected;
    for (int k = 1; k <= 7; ++k)
        expected += "~PCXK" + std::to_string(k) + "|VALUE " + std::to_string(k);
    expected += "~QQQQ1|QUIET~";
    EXPECT_EQ(expected, g.TableLookupCache);
    EXPECT_EQ("PCX     QQQ*", g.TableCodeList);
    EXPECT_EQ(0, lastEnd);  // one entry in the last table
}

TEST_F(TableLookup, KeyBeyondTheCacheIsReadFromTheTableFile) {
    Build();
    auto& g = G();
    g.WorkString = "C1";
    g.FieldValueArray[0] = "kept";
    g.FieldValueArray[20] = "kept too";
    const Result r = Lookup("PCX", "K8");
    EXPECT_EQ(1, r.codePosition);
    EXPECT_EQ(-1, r.valuePosition);
    EXPECT_EQ(0, r.notFound);
    EXPECT_EQ("VALUE 8", g.FieldValueArray[3]);
    // Reading the table file leaves the record as it was.
    EXPECT_EQ("C1", g.WorkString);
    EXPECT_EQ("kept", g.FieldValueArray[0]);
    EXPECT_EQ("kept too", g.FieldValueArray[20]);
    EXPECT_EQ(std::string::npos, g.TableLookupCache.find("K8"));
}

TEST_F(TableLookup, CachedKeyAndEmptyKey) {
    Build();
    auto& g = G();
    Result r = Lookup("PCX", "K3");
    EXPECT_EQ("VALUE 3", g.FieldValueArray[3]);
    EXPECT_EQ(-1, r.valuePosition);
    EXPECT_EQ('~', g.TableLookupCache[static_cast<std::size_t>(r.endPosition - 1)]);
    EXPECT_EQ("VALUE 3~",
              g.TableLookupCache.substr(static_cast<std::size_t>(r.endPosition - 8), 8));

    r = Lookup("PCX", "");
    EXPECT_EQ("K1", r.key);  // the table's first entry
    EXPECT_EQ("VALUE 1", g.FieldValueArray[3]);
    EXPECT_EQ(0, r.notFound);
}

TEST_F(TableLookup, UnknownKeyIsReportedAndStoresNothing) {
    Build();
    auto& g = G();
    g.FieldValueArray[3] = "as keyed";
    const Result r = Lookup("PCX", "K10");
    EXPECT_EQ(1, r.notFound);
    EXPECT_EQ(0, r.valuePosition);
    EXPECT_EQ("as keyed", g.FieldValueArray[3]);
}

TEST_F(TableLookup, MarkedTableIsLookedUpWithoutStoring) {
    Build();
    auto& g = G();
    g.FieldValueArray[3] = "as keyed";
    const Result r = Lookup("QQQ", "Q1");
    EXPECT_EQ(9, r.codePosition);
    EXPECT_EQ(0, r.notFound);
    EXPECT_EQ(0, r.valuePosition);
    EXPECT_EQ("as keyed", g.FieldValueArray[3]);
}

TEST_F(TableLookup, FieldsWithoutATableFindNone) {
    Build();
    for (const char* code : {"ABC", "   ", "", "XYZ"}) {
        SCOPED_TRACE(code);
        const Result r = Lookup(code, "K1");
        EXPECT_EQ(0, r.codePosition);
        EXPECT_EQ(0, r.notFound);
        EXPECT_TRUE(G().FieldValueArray[3].empty());
    }
}

TEST_F(TableLookup, NothingIsLookedUpBeforeTheCacheIsBuilt) {
    const Result r = Lookup("PCX", "K1");
    EXPECT_EQ(0, r.codePosition);
    EXPECT_TRUE(G().FieldValueArray[3].empty());
}

}  // namespace
}  // namespace zov
