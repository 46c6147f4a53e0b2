#include "printengine/rpt_file.h"

#include <charconv>

namespace printengine {

namespace {

std::string Trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

std::vector<std::string> Split(std::string_view s, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto at = s.find(separator, start);
        parts.push_back(Trim(s.substr(start, at == std::string_view::npos ? s.npos : at - start)));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

}  // namespace

bool ParseReport(std::string_view text, ReportSpec& report, std::string& error) {
    report = {};
    SectionSpec* section = nullptr;
    std::string key, value;
    int key_line = 0;
    bool have_main = false;
    auto fail = [&](int line, const std::string& why) {
        error = "line " + std::to_string(line) + ": " + why;
        return false;
    };
    auto finish = [&]() -> bool {
        if (key.empty()) return true;
        SectionSpec& s = *section;
        if (key == "sql") {
            s.sql = value;
        } else if (key == "fields") {
            s.fields = Split(value, ',');
            for (const auto& f : s.fields)
                if (f.empty()) return fail(key_line, "an empty field name");
        } else if (key == "selection") {
            s.selection = value;
        } else if (key == "sort") {
            const auto parts = Split(value, ' ');
            if (parts.size() != 2 || (parts[1] != "ascending" && parts[1] != "descending"))
                return fail(key_line, "a sort is a field and ascending or descending");
            s.sorts.push_back({parts[0], parts[1] == "ascending"});
        } else if (key == "column") {
            const auto parts = Split(value, '|');
            if (parts.size() < 3 || parts.size() > 4 || parts[0].empty())
                return fail(key_line, "a column is field | heading | width [| option]");
            ColumnSpec c{parts[0], parts[1], 0, false, false};
            const auto& w = parts[2];
            const auto r = std::from_chars(w.data(), w.data() + w.size(), c.width);
            if (r.ec != std::errc() || r.ptr != w.data() + w.size() || c.width < 1 || c.width > 200)
                return fail(key_line, "a column width is 1 to 200");
            if (parts.size() == 4) {
                if (parts[3] == "mask") c.mask = true;
                else if (parts[3] == "money") c.money = true;
                else return fail(key_line, "unknown column option");
            }
            s.columns.push_back(c);
        } else if (key == "parameter") {
            const auto parts = Split(value, ' ');
            if (parts.size() != 2 || parts[0].empty())
                return fail(key_line, "a parameter is a name and a type");
            ParameterSpec p{parts[0], ParameterType::kString};
            if (parts[1] == "number") p.type = ParameterType::kNumber;
            else if (parts[1] == "boolean") p.type = ParameterType::kBoolean;
            else if (parts[1] != "string") return fail(key_line, "unknown parameter type");
            for (const auto& q : s.parameters)
                if (q.name == p.name) return fail(key_line, "a parameter named twice");
            s.parameters.push_back(p);
        } else if (key == "hidden-by") {
            s.hidden_by = value;
        } else {
            return fail(key_line, "unknown key \"" + key + "\"");
        }
        key.clear();
        value.clear();
        return true;
    };
    int number = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !Trim(line).empty()) {
            if (key.empty()) return fail(number, "a continuation without a key");
            value += '\n';
            value += Trim(line);
            continue;
        }
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#') continue;
        if (!finish()) return false;
        if (trimmed[0] == '[') {
            const auto close = trimmed.find(']');
            if (close == std::string::npos) return fail(number, "a section without ]");
            const std::string head = Trim(std::string_view(trimmed).substr(1, close - 1));
            const std::string title = Trim(std::string_view(trimmed).substr(close + 1));
            if (head == "report") {
                if (have_main) return fail(number, "a second main report");
                have_main = true;
                section = &report.main;
            } else if (head.rfind("subreport ", 0) == 0 && !Trim(head.substr(10)).empty()) {
                SectionSpec s;
                s.name = Trim(head.substr(10));
                for (const auto& o : report.subreports)
                    if (o.name == s.name) return fail(number, "a subreport named twice");
                // The vector may move: finish() only runs on the last one.
                report.subreports.push_back(std::move(s));
                section = &report.subreports.back();
            } else {
                return fail(number, "unknown section");
            }
            section->title = title;
            continue;
        }
        if (!section) return fail(number, "a key before the first section");
        const auto eq = trimmed.find('=');
        if (eq == std::string::npos) return fail(number, "a line without =");
        key = Trim(std::string_view(trimmed).substr(0, eq));
        value = Trim(std::string_view(trimmed).substr(eq + 1));
        key_line = number;
        if (key.empty()) return fail(number, "an empty key");
    }
    if (!finish()) return false;
    if (!have_main) return fail(number, "no [report] section");
    auto check = [&](const SectionSpec& s) {
        if (!s.sql.empty() && s.fields.empty())
            return fail(0, "a query without fields in " + (s.name.empty() ? "the report" : s.name));
        return true;
    };
    if (!check(report.main)) return false;
    for (const auto& s : report.subreports)
        if (!check(s)) return false;
    return true;
}

}  // namespace printengine
