#pragma once
// Selected, sorted rows laid out as text pages, and the text forms of the outputs.
#include <string>
#include <string_view>
#include <vector>

#include "printengine/rpt_file.h"

namespace printengine {

struct SectionRows {
    std::string title;
    std::vector<ColumnSpec> columns;
    std::vector<std::vector<std::string>> cells;  // one text per column, already masked
};

struct PageHeading {
    std::string title;
    std::string company;
    std::string range;  // "From ... To ..." or empty
};

// "*" for every character but the last four.
std::string MaskAllButLastFour(std::string_view text);

// Each page begins with the heading and its number; a section's column headings open it and
// repeat on every page it runs onto.
std::vector<std::vector<std::string>> LayOutPages(const PageHeading& heading,
                                                  const std::vector<SectionRows>& sections,
                                                  int lines_per_page);

std::string PagesAsRtf(const std::vector<std::vector<std::string>>& pages);
std::string PagesAsHtml(const std::string& title,
                        const std::vector<std::vector<std::string>>& pages);
// A heading line and one line per row of each section, tab-separated.
std::string SectionsAsTabSeparated(const std::vector<SectionRows>& sections);

}  // namespace printengine
