#include "certs/browser.h"

#include <gtest/gtest.h>

namespace {

TEST(Browser, TheValueViewersColumnUnderTheMouse) {
    const std::vector<int> widths = {100, 0, 50};
    for (auto [x, column] : {std::pair{-1, -1}, {0, 0}, {99, 0}, {100, 2}, {149, 2}, {150, -1}})
        EXPECT_EQ(column, certs::ColumnAt(x, widths)) << x;
}

TEST(Browser, UnprintableColumnsAreThoseWithAnEllipsisOrAControlCharacter) {
    const std::vector<std::vector<std::string>> cells = {{"a", "...", "b", "c"},
                                                         {"a", "x", std::string("b\x01", 2), "c..."}};
    EXPECT_EQ(std::vector<bool>({false, true, true, false}), certs::UnprintableColumns(cells, 4));
}

TEST(Browser, TheListsContextMenuByTable) {
    auto texts = [](int table, int selected) {
        std::string all;
        for (const auto& e : certs::ListMenuEntries(table, selected))
            all += std::to_string(e.command) + (e.check ? "*" : "") + " " + e.text + "|";
        return all;
    };
    const std::string common = "32802 &Font|32807* Hexadecimal display|32806* Hide Unprintable Columns|"
                               "32805* Hide Unprintable Strings|";
    EXPECT_EQ("32798 &Save Certificate|154 Request New Certificate|32797 &Delete Record|" + common,
              texts(certs::kCertificateTable, 1));
    EXPECT_EQ("32804 Add New Keyset|32797 &Delete Records|" + common, texts(certs::kKeySetTable, 2));
    EXPECT_EQ("32797 &Delete Records|" + common, texts(certs::kBrandTable, 0));
    EXPECT_EQ("", texts(certs::kConfigurationTable, 1));
}

TEST(Browser, PrintPutsEachColumnOnALineAndBreaksPages) {
    printer::RecordingPageDevice device("test", 60, 30);
    const auto& columns = certs::TableColumns(certs::kConfigurationTable);
    std::vector<std::vector<std::string>> cells;
    for (int r = 0; r < 6; ++r)
        cells.push_back({"d" + std::to_string(r), "u", std::string("s\x02", 2), "t", "e"});
    ASSERT_TRUE(certs::PrintTable(device, "certdesk", certs::kConfigurationTable, cells));
    ASSERT_EQ(1u, device.documents().size());
    const auto& pages = device.documents()[0].rows;
    // 3 heading lines, then 6 lines a row: 30 lines on the first page, the rest on the second.
    ASSERT_EQ(2u, pages.size());
    EXPECT_EQ("certdesk", pages[0][0]);
    EXPECT_EQ("Configuration", pages[0][1]);
    EXPECT_EQ("", pages[0][2]);
    // The values start past the widest title ("Master Key Salt 1:") and ":  ".
    const std::string indent = " ";
    auto line = [&](const std::string& title, const std::string& value) {
        std::string text = indent + title + ":";
        text.resize(indent.size() + 18 + 3, ' ');
        return text + value;
    };
    EXPECT_EQ(line(columns[0].title, "d0"), pages[0][3]);
    EXPECT_EQ(line(columns[2].title, "..."), pages[0][5]);
    EXPECT_EQ("", pages[0][8]);
    EXPECT_EQ(line(columns[0].title, "d1"), pages[0][9]);
    EXPECT_EQ(line(columns[0].title, "d4"), pages[0][27]);
    EXPECT_EQ(30u, pages[0].size());
    EXPECT_EQ(line(columns[3].title, "t"), pages[1][0]);
    EXPECT_EQ(line(columns[0].title, "d5"), pages[1][3]);
}

}  // namespace
