#include "setup_strings.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

extern const char* const kSetupStringTable;

namespace setup {

namespace {

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return out;
}

const std::map<unsigned, std::string>& Table() {
    static const std::map<unsigned, std::string> table = [] {
        std::map<unsigned, std::string> parsed;
        std::istringstream lines(kSetupStringTable);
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

std::optional<std::string> FindString(unsigned id) {
    const auto found = Table().find(id);
    if (found == Table().end()) return std::nullopt;
    return found->second;
}

std::string LoadString(unsigned id) { return FindString(id).value_or(std::string()); }

std::string FormatTextV(const char* format, std::va_list arguments) {
    char buffer[1025];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    return n < 0 ? std::string() : std::string(buffer);
}

std::string FormatText(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::string out = FormatTextV(format, arguments);
    va_end(arguments);
    return out;
}

bool FormatResource(std::string& out, unsigned id, ...) {
    const auto format = FindString(id);
    if (!format) return false;
    std::va_list arguments;
    va_start(arguments, id);
    out = FormatTextV(format->c_str(), arguments);
    va_end(arguments);
    return true;
}

}  // namespace setup
