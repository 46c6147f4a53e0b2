// Writes the report program's delivered data from text tables (lines of tab-separated columns;
// "#" lines and blank lines skipped):
//   yvdata kvm TABLE OUT      label, value                 -> a text-to-text map
//   yvdata kvt TABLE OUT      label, field, String|Number|Date -> a map of field types
//   yvdata strings TABLE OUT  number, text                 -> C++ registering the string table
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "yvreports/archive.h"
#include "yvreports/query_model.h"

namespace {

std::vector<std::vector<std::string>> ReadTable(const char* path, std::size_t columns) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        std::stringstream s(line);
        for (std::string cell; std::getline(s, cell, '\t');) cells.push_back(cell);
        if (cells.size() != columns)
            throw std::runtime_error(std::string(path) + ":" + std::to_string(number) + ": " +
                                     std::to_string(columns) + " columns expected");
        rows.push_back(cells);
    }
    return rows;
}

void Write(const char* path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error(std::string("cannot write ") + path);
}

std::string CString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\%03o", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: yvdata kvm|kvt|strings TABLE OUT\n";
        return 2;
    }
    const std::string mode = argv[1];
    try {
        fwd::RegisterReportClasses();
        if (mode == "kvm") {
            std::vector<std::pair<std::string, std::string>> entries;
            for (auto& row : ReadTable(argv[2], 2)) entries.emplace_back(row[0], row[1]);
            fwd::CArchive ar;
            fwd::WriteStringMap(ar, entries);
            Write(argv[3], ar.Bytes());
        } else if (mode == "kvt") {
            const auto rows = ReadTable(argv[2], 3);
            fwd::CArchive ar;
            ar.WriteCount(static_cast<std::uint32_t>(rows.size()));
            for (const auto& row : rows) {
                fwd::YKeyValueType type;
                type.SetColumn(row[1]);
                if (row[2] == "String") type.SetType(fwd::kStringValue);
                else if (row[2] == "Number") type.SetType(fwd::kNumberValue);
                else if (row[2] == "Date") type.SetType(fwd::kDateValue);
                else throw std::runtime_error("unknown type " + row[2]);
                ar.WriteString(row[0]);
                ar.WriteObject(&type);
            }
            Write(argv[3], ar.Bytes());
        } else if (mode == "strings") {
            std::string out =
                "// Made by yvdata from the string table; not edited by hand.\n"
                "#include \"yvreports/report_strings.h\"\n\n#include \"win32/string_table.h\"\n\n"
                "namespace fwd {\n\nvoid RegisterReportStrings() {\n"
                "    win32::register_string_table(\"yvreports\", {\n";
            for (const auto& row : ReadTable(argv[2], 2))
                out += "        {" + std::to_string(std::stoul(row[0])) + ", " + CString(row[1]) + "},\n";
            out += "    });\n}\n\n}  // namespace fwd\n";
            Write(argv[3], out);
        } else {
            std::cerr << "yvdata: unknown mode " << mode << "\n";
            return 2;
        }
    } catch (const std::exception& e) {
        std::cerr << "yvdata: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
