// The station's start-up command line: the input up to its first line feed is the rest of the
// command line, what follows it the current directory (a fixed one without a line feed). Both
// the parser and the program's start-up steps (its members, the working directory completed,
// the set file's name) read it; the directory cleaner gets every directory the line names.
#include <cstddef>
#include <cstdint>
#include <string>

#include "harness.h"
#include "shell/command_line.h"
#include "shell/path_cleanup.h"
#include "station_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(zov::fuzz::Text(data, size));
    const auto lf = input.find('\n');
    const std::string rest = input.substr(0, lf);
    const std::string current = lf == std::string::npos ? "/tmp/zov-fuzz" : input.substr(lf + 1);

    station::StationCommandLine line = station::ParseStationCommandLine(rest, "ZOVGUI32.LOG");
    station::CompleteWorkDir(line, current);
    for (std::string path : {line.workDir, line.setFileName, current}) {
        station::NormalizeDirectoryPath(path);
        (void)station::WithTrailingSeparator(path);
    }

    zov::fuzz::Station s;
    s.app->ParseCommandLine(rest);
    s.app->CompleteWorkDir(current);
    return 0;
}
