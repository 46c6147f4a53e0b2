#include "shell/command_line.h"

#include "shell/path_cleanup.h"

namespace station {
namespace {

// The next switch at or after from: a "-" at the start or after a blank.
std::size_t NextSwitch(const std::string& text, std::size_t from) {
    for (std::size_t at = text.find('-', from); at != std::string::npos;
         at = text.find('-', at + 1))
        if (at == 0 || text[at - 1] == ' ' || text[at - 1] == '\t') return at;
    return std::string::npos;
}

std::string LeadingBlanksRemoved(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first);
}

}  // namespace

StationCommandLine ParseStationCommandLine(const std::string& rawRest,
                                           const std::string& defaultLog) {
    StationCommandLine line;
    const std::string rest = Trimmed(rawRest);
    const std::size_t first = NextSwitch(rest, 0);
    if (rest.empty()) {
        line.debugLog = defaultLog;
    } else if (first == std::string::npos) {
        line.debugLog = rest.substr(0, rest.find_first_of(" \t"));
    } else if (first == 0) {
        line.debugLog = defaultLog;
        line.engineOptions = rest;
    } else {
        line.debugLog = rest.substr(0, first);
        line.engineOptions = rest.substr(first);
    }
    if (line.engineOptions.empty()) return line;

    const std::string scan = Trimmed(line.engineOptions);
    bool haveE = false, haveP = false;
    std::string rawE;
    for (std::size_t at = NextSwitch(scan, 0); at != std::string::npos;
         at = NextSwitch(scan, at + 1)) {
        const std::string after = LeadingBlanksRemoved(scan.substr(at + 1));
        if (after.empty() || after[0] == '-') continue;
        const char letter = after[0];
        const bool isE = (letter == 'E' || letter == 'e') && !haveE;
        const bool isP = (letter == 'P' || letter == 'p') && !haveP;
        if (!isE && !isP) continue;
        std::string value = LeadingBlanksRemoved(after.substr(1));
        if (value.empty() || value[0] == '-') continue;
        value = value.substr(0, value.find_first_of(" \t"));
        if (isE) {
            haveE = true;
            rawE = value;
        } else {
            haveP = true;
            line.setFileName = value;
        }
    }
    if (haveE) {
        line.workDir = rawE;
        NormalizeDirectoryPath(line.workDir);
        const auto found = line.engineOptions.find(rawE);
        if (found != std::string::npos)
            line.engineOptions.replace(found, rawE.size(), line.workDir);
    }
    return line;
}

void CompleteWorkDir(StationCommandLine& line, const std::string& currentDir) {
    if (line.workDir.empty()) {
        line.workDir = currentDir;
        line.engineOptions += (line.engineOptions.empty() ? "-E " : " -E ") + currentDir;
    }
    line.workDir = WithTrailingSeparator(line.workDir);
}

}  // namespace station
