// The entry screen's header, the date separator while a date is typed and the empty-file test.
#include "entry/entry_screen.h"

#include <vector>

#include "files_test_support.h"
#include "record/field_values.h"
#include "record/screen_frame.h"

namespace zov::testing {
namespace {

struct EntryScreenTest : FilesTest {};

TEST_F(EntryScreenTest, HeaderFramesLineOneAndLeavesTheRowAtFour) {
    std::vector<std::pair<Str, std::int32_t>> drawn;
    SetEntryScreenRecorder(
        [&drawn](const Str& t, std::int32_t r, std::int32_t) { drawn.emplace_back(t, r); });
    auto& g = G();
    g.ScreenLeftColumn = 3;  // screen mode 3: lines 74 wide
    g.VersionLine = "VERSION 10";
    std::int32_t row = 17;
    ScreenHeader(row, Str(1, '\x1c'));
    SetEntryScreenRecorder(nullptr);
    EXPECT_EQ(4, row);
    ASSERT_EQ(3u, drawn.size());
    EXPECT_EQ("+" + Str(32, '-') + "VERSION 10" + Str(32, '-') + "+", drawn[0].first);
    EXPECT_EQ((std::pair<Str, std::int32_t>("", 2)), drawn[1]);
    EXPECT_EQ((std::pair<Str, std::int32_t>("", 3)), drawn[2]);
}

TEST_F(EntryScreenTest, DateSeparatorFollowsTheDateOrder) {
    const struct {
        const char* order;
        const char* value;
        std::int32_t cursor;
        const char* after;
        std::int32_t cursorAfter;
    } cases[] = {
        {"1", "12", 2, "12-", 3},
        {"1", "12-31", 5, "12-31-", 6},
        {"2", "12", 2, "12", 2},
        {"2", "2024", 4, "2024-", 5},
        {"2", "2024-12", 7, "2024-12-", 8},
        {"1", "1234", 4, "1234", 4},
    };
    auto& g = G();
    g.CurrentField = 3;
    g.FieldTypes[3] = 2;
    for (const auto& c : cases) {
        StoreFormatSetting(30, c.order);
        g.FieldValueArray[3] = c.value;
        std::int32_t mode = 0, cursor = c.cursor;
        DateSeparatorInsert(mode, cursor);
        EXPECT_EQ(c.after, g.FieldValueArray[3]) << c.order << " " << c.value;
        EXPECT_EQ(c.cursorAfter, cursor) << c.order << " " << c.value;
    }
    g.FieldTypes[3] = 1;  // not a date field
    StoreFormatSetting(30, "1");
    g.FieldValueArray[3] = "12";
    std::int32_t mode = 0, cursor = 2;
    DateSeparatorInsert(mode, cursor);
    EXPECT_EQ("12", g.FieldValueArray[3]);
    EXPECT_EQ(2, cursor);
}

TEST_F(EntryScreenTest, FileMissingOrEmpty) {
    Write("EMPTY.DAT", "");
    Write("ONE.DAT", "\"A\"\n");
    const struct {
        const char* name;
        std::int32_t result;
    } cases[] = {{"EMPTY.DAT", -1}, {"MISSING.DAT", -1}, {"ONE.DAT", 0}};
    for (const auto& c : cases) {
        std::int32_t result = 7;
        FileMissingOrEmpty(root + c.name, result);
        EXPECT_EQ(c.result, result) << c.name;
    }
}

}  // namespace
}  // namespace zov::testing
