#include "purchase/line_items.h"

#include "shell/path_cleanup.h"

namespace station {

std::string McLineItemRecord(const std::vector<std::string>& item) {
    // Record position: list column and width.
    static const struct {
        std::size_t column, width;
    } fields[] = {{1, 12}, {0, 35}, {2, 5}, {3, 3}, {4, 13}, {6, 13}, {5, 1}};
    std::string line = "\"P1\"";
    for (const auto& f : fields) {
        const std::string text = f.column < item.size() ? Trimmed(item[f.column]) : std::string();
        line += ",\"" + text.substr(0, f.width) + "\"";
    }
    return line + "\n";
}

}  // namespace station
