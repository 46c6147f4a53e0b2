#include "shared/export_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlen {
namespace {

struct Entry {
    std::uint16_t id;
    std::string text;
};

std::vector<std::uint8_t> List(const std::vector<Entry>& entries) {
    std::vector<std::uint8_t> bytes = {std::uint8_t(entries.size()), 0};
    for (const Entry& e : entries) {
        bytes.insert(bytes.end(), {std::uint8_t(e.id), std::uint8_t(e.id >> 8), 0, 0, std::uint8_t(e.text.size())});
        bytes.insert(bytes.end(), e.text.begin(), e.text.end());
        if ((5 + e.text.size()) % 2) bytes.push_back(0);
    }
    return bytes;
}

const std::vector<Entry> kFull = {{0x0301, "Account"}, {0, "Blank"}, {0x0302, "Amount"}};

TEST(ExportDialogTest, MoveAllTwiceAddsOnlyTheIdZeroEntriesAgain) {
    // Room for the id-0 entry once more; a third Move All finds none.
    std::vector<std::uint8_t> full = List(kFull);
    full.resize(full.size() + 10, 0);
    CExportBatchDlg dialog(full, {}, 0, 0);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.itemList.rows, (std::vector<std::string>{"Account", "Blank", "Amount"}));
    EXPECT_TRUE(dialog.outputOrder.rows.empty());
    dialog.MoveAll();
    dialog.MoveAll();
    EXPECT_EQ(dialog.outputOrder.rows, (std::vector<std::string>{"Account", "Blank", "Amount", "Blank"}));
    // The next id-0 entry would pass the buffer: refused, nothing added.
    EXPECT_FALSE(dialog.Move(1));
    EXPECT_EQ(CountedItemList(dialog.OutputBuffer().data(), dialog.OutputBuffer().size()).Count(), 4);
    EXPECT_EQ(dialog.OutputBuffer().size(), full.size());
}

TEST(ExportDialogTest, RemoveClosesTheGapAndClearAllLeavesAnEmptyListToRemember) {
    const std::vector<std::uint8_t> saved = List({{0x0302, "Amount"}, {0x0301, "Account"}});
    CExportBatchDlg dialog(List(kFull), saved, ',', '"');
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.outputOrder.rows, (std::vector<std::string>{"Amount", "Account"}));
    EXPECT_FALSE(dialog.Move(0));  // already there
    dialog.Remove(0);
    dialog.Remove(5);
    const CountedItemList out(dialog.OutputBuffer().data(), dialog.OutputBuffer().size());
    EXPECT_EQ(out.Count(), 1);
    EXPECT_EQ(out.Text(0), "Account");
    EXPECT_EQ(dialog.outputOrder.rows, std::vector<std::string>{"Account"});
    dialog.ClearAll();
    EXPECT_EQ(CountedItemList(dialog.OutputBuffer().data(), dialog.OutputBuffer().size()).Count(), 0);
    EXPECT_TRUE(dialog.outputOrder.rows.empty());
    EXPECT_EQ(dialog.separatorText, ",");
    std::uint8_t separator = 0, quote = 0;
    dialog.separatorText = "T";
    dialog.quoteText.clear();
    ASSERT_TRUE(dialog.OnExport(separator, quote));
    EXPECT_EQ(separator, 'T');
    EXPECT_EQ(quote, 0);
}

TEST(ExportDialogTest, ShortOrDamagedListsReadOnlyTheirWholeEntries) {
    std::vector<std::uint8_t> bytes = List(kFull);
    bytes[0] = 9;  // claims more than it holds
    const CountedItemList list(bytes.data(), bytes.size() - 1);
    EXPECT_EQ(list.Text(1), "Blank");
    EXPECT_EQ(list.Text(2), "");
    std::size_t offset = 0, size = 0;
    EXPECT_FALSE(list.Nth(2, offset, size));
    CExportBatchDlg dialog(List(kFull), bytes, 0, 0);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.outputOrder.rows.size(), 3u);
}

}  // namespace
}  // namespace orlen
