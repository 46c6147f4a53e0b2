#include "printengine/layout.h"

#include <cstdio>

namespace printengine {

std::string MaskAllButLastFour(std::string_view text) {
    if (text.size() <= 4) return std::string(text);
    return std::string(text.size() - 4, '*') + std::string(text.substr(text.size() - 4));
}

namespace {

void Cell(std::string& line, std::string_view text, int width) {
    const auto w = static_cast<std::size_t>(width);
    if (text.size() >= w) {
        line.append(text.substr(0, w));
    } else {
        line.append(text);
        line.append(w - text.size(), ' ');
    }
}

std::string RightTrimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

std::vector<std::vector<std::string>> LayOutPages(const PageHeading& heading,
                                                  const std::vector<SectionRows>& sections,
                                                  int lines_per_page) {
    std::vector<std::vector<std::string>> pages;
    const std::size_t page_lines = static_cast<std::size_t>(lines_per_page < 10 ? 10 : lines_per_page);
    auto new_page = [&] {
        pages.emplace_back();
        auto& p = pages.back();
        char number[32];
        std::snprintf(number, sizeof number, "Page %zu", pages.size());
        p.push_back(heading.title + "  -  " + number);
        if (!heading.company.empty()) p.push_back(heading.company);
        if (!heading.range.empty()) p.push_back(heading.range);
        p.emplace_back();
    };
    new_page();
    for (const auto& s : sections) {
        std::string head, rule;
        for (std::size_t i = 0; i < s.columns.size(); ++i) {
            if (i) {
                head += ' ';
                rule += ' ';
            }
            Cell(head, s.columns[i].heading, s.columns[i].width);
            rule.append(static_cast<std::size_t>(s.columns[i].width), '-');
        }
        head = RightTrimmed(head);
        auto open_section = [&](bool first) {
            if (first && !s.title.empty()) pages.back().push_back(s.title);
            if (!s.columns.empty()) {
                pages.back().push_back(head);
                pages.back().push_back(rule);
            }
        };
        if (pages.back().size() + 4 > page_lines) new_page();
        open_section(true);
        std::string line;
        for (const auto& row : s.cells) {
            if (pages.back().size() >= page_lines) {
                new_page();
                open_section(false);
            }
            line.clear();
            for (std::size_t i = 0; i < s.columns.size(); ++i) {
                if (i) line += ' ';
                Cell(line, i < row.size() ? row[i] : std::string_view(), s.columns[i].width);
            }
            pages.back().push_back(RightTrimmed(std::move(line)));
        }
        char count[64];
        std::snprintf(count, sizeof count, "%zu record%s", s.cells.size(),
                      s.cells.size() == 1 ? "" : "s");
        if (pages.back().size() + 2 > page_lines) new_page();
        pages.back().emplace_back();
        pages.back().push_back(count);
        pages.back().emplace_back();
    }
    return pages;
}

std::string PagesAsRtf(const std::vector<std::vector<std::string>>& pages) {
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\n"
                      "\\paperw12240\\paperh15840\\margl720\\margr720\\margt720\\margb720\\f0\\fs16\n";
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p) out += "\\page\n";
        for (const auto& line : pages[p]) {
            for (unsigned char c : line) {
                if (c == '\\' || c == '{' || c == '}') {
                    out += '\\';
                    out += static_cast<char>(c);
                } else if (c >= 0x80 || c < 0x20) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\'%02x", c);
                    out += hex;
                } else {
                    out += static_cast<char>(c);
                }
            }
            out += "\\par\n";
        }
    }
    out += "}\n";
    return out;
}

namespace {

void Escape(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
}

void TabCell(std::string& out, std::string_view text) {
    for (char c : text) out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
}

}  // namespace

std::string PagesAsHtml(const std::string& title,
                        const std::vector<std::vector<std::string>>& pages) {
    std::string out = "<html>\n<head><meta charset=\"windows-1252\"><title>";
    Escape(out, title);
    out += "</title></head>\n<body>\n";
    for (const auto& page : pages) {
        out += "<pre>\n";
        for (const auto& line : page) {
            Escape(out, line);
            out += '\n';
        }
        out += "</pre>\n<hr>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}

std::string SectionsAsTabSeparated(const std::vector<SectionRows>& sections) {
    std::string out;
    for (const auto& s : sections) {
        if (s.columns.empty()) continue;
        for (std::size_t i = 0; i < s.columns.size(); ++i) {
            if (i) out += '\t';
            TabCell(out, s.columns[i].heading);
        }
        out += '\n';
        for (const auto& row : s.cells) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (i) out += '\t';
                TabCell(out, row[i]);
            }
            out += '\n';
        }
    }
    return out;
}

}  // namespace printengine
