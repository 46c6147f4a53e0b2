#pragma once
// The station's command line: an optional debug-log name, then the options the engine gets
// ("-E" working directory, "-P" set file and any others).
#include <string>

namespace station {

struct StationCommandLine {
    std::string debugLog;       // the word before the options, or the default log name
    std::string engineOptions;  // from the first option to the end
    std::string workDir;        // the first -E value, cleaned; empty without one
    std::string setFileName;    // the first -P value; empty without one
};

// Reads the rest of the command line (after the program's name). A switch is a "-" at the
// start or after a blank; defaultLog is the log name when no word comes before the options.
StationCommandLine ParseStationCommandLine(const std::string& rest, const std::string& defaultLog);

// Completes the working directory: without -E it becomes currentDir and " -E <currentDir>" is
// appended to the engine options; then it gets a separator at its end.
void CompleteWorkDir(StationCommandLine& line, const std::string& currentDir);

}  // namespace station
