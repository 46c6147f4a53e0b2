// The setup program's readers of outside input: a set file (any bytes) read into the shipped
// definitions, written and read again, which must give the same values; and its command line,
// one word a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "definitions.h"
#include "setup_app.h"
#include "setup_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    static const zqsetup::SetupData loaded = [] {
        zqsetup::SetupData d;
        d.dataDirectory = ZOV_ZQSETUP_DATA_DIR "/";
        std::string missing;
        if (!zqsetup::LoadDefinitions(d, missing)) std::abort();
        return d;
    }();
    zqsetup::SetupData first = loaded;
    first.ReadSetFile(input);
    zqsetup::SetupData second = loaded;
    second.ReadSetFile(first.WriteSetFile());
    for (int r = 1; r <= zqsetup::kSetFileRecords; ++r) {
        const auto& a = first.records[static_cast<std::size_t>(r)].fields;
        const auto& b = second.records[static_cast<std::size_t>(r)].fields;
        for (std::size_t i = 0; i < a.size(); ++i) {
            // Values holding a quote or a line end cannot travel in a set file.
            if (a[i].value.find_first_of("\"\r\n") != std::string::npos) continue;
            if (a[i].value != b[i].value) std::abort();
        }
    }
    const auto words = zqsetup::SplitLines(input);
    (void)zqsetup::ParseSetupCommandLine(words);
    return 0;
}
