#include "client_strings.h"

#include <cstdlib>
#include <map>
#include <sstream>

#include "shared/program_strings.h"

extern const char* const kClientStringTable;

namespace orlen {

namespace {

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return out;
}

const std::map<unsigned, std::string>& Table() {
    static const std::map<unsigned, std::string> table = [] {
        std::map<unsigned, std::string> parsed;
        std::istringstream lines(kClientStringTable);
        std::string line;
        while (std::getline(lines, line)) {
            const std::size_t tab = line.find('\t');
            if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
            parsed[unsigned(std::strtoul(line.c_str(), nullptr, 10))] =
                Unescape(line.substr(tab + 1));
        }
        return parsed;
    }();
    return table;
}

}  // namespace

std::string ClientString(unsigned id) {
    const auto found = Table().find(id);
    return found != Table().end() ? found->second : ProgramString(id);
}

}  // namespace orlen
