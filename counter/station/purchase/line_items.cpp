#include "purchase/line_items.h"

#include "shell/station_app.h"
#include "shell/station_strings.h"

namespace station {
namespace {

inline constexpr unsigned kVisaUnitCostTitle = 15034;

std::string TrimmedBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string FieldValue(const std::string& cell, const LineItemColumn& c) {
    std::string text = TrimmedBlanks(cell).substr(0, c.width);
    if (!c.fourDecimals) return text;
    const std::size_t point = text.find('.');
    if (point == std::string::npos) {
        text += ".0000";
    } else if (point == 0) {
        text.insert(0, "0");
    } else if (text.size() - point - 1 > 4) {
        text.erase(point + 5);
    } else {
        while (text.size() - point - 1 < 4) text += '0';
    }
    if (text.size() > c.width) text = text.substr(text.size() - c.width);
    return text;
}

}  // namespace

bool LineItemList::Visa() const { return titles.size() > 4 && titles[4] == S(kVisaUnitCostTitle); }

std::string LineItemList::Cell(std::size_t row, std::size_t column) const {
    if (row >= rows.size() || column >= rows[row].size()) return {};
    return rows[row][column];
}

const std::vector<LineItemColumn>& LineItemRecordColumns(bool visa) {
    static const std::vector<LineItemColumn> kVisa = {
        {7, 12, false}, {0, 26, false},  {1, 12, false}, {2, 13, true}, {3, 12, false},
        {4, 13, true},  {11, 13, false}, {6, 5, false},  {8, 13, false}};
    static const std::vector<LineItemColumn> kMasterCard = {
        {1, 12, false}, {0, 35, false}, {2, 5, false}, {3, 3, false},
        {4, 13, false}, {6, 13, false}, {5, 1, false}};
    return visa ? kVisa : kMasterCard;
}

std::string LineItemRecord(const std::vector<std::string>& cells, bool visa) {
    std::vector<std::string> fields{visa ? "P0" : "P1"};
    for (const LineItemColumn& c : LineItemRecordColumns(visa))
        fields.push_back(FieldValue(static_cast<std::size_t>(c.column) < cells.size()
                                        ? cells[static_cast<std::size_t>(c.column)]
                                        : std::string(),
                                    c));
    return RequestText(fields) + "\n";
}

}  // namespace station
