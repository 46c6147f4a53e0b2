#include "modem_setup.h"

#include <fstream>
#include <sstream>

#include "win32/file_names.h"
#include "win32/message_box.h"

namespace zqsetup {

bool LoadModemList(SetupData& data) {
    std::ifstream in(win32::map_file_name(data.dataDirectory + kModemFileName), std::ios::binary);
    if (!in) {
        win32::message_box({}, "Unable to open file:\nVANDRELL.mdm\n Configure modem manually...",
                           "ZQSETUP", win32::kMbOk | win32::kMbIconWarning);
        return false;
    }
    std::stringstream all;
    all << in.rdbuf();
    for (const auto& line : SplitLines(all.str())) {
        const auto v = SplitQuotedLine(line);
        if (v.empty() || v[0].size() <= 3) continue;
        data.modemNames.push_back(v[0]);
        data.modemInits.push_back(v.size() > 1 ? v[1] : std::string());
    }
    return true;
}

std::string BuildDialSuffix(const std::string& initString, const std::string& prefix,
                            const std::string* listInitString) {
    const std::string dial = "~ATDT";
    const std::size_t at = initString.find(dial);
    if (at != std::string::npos) return initString.substr(0, at + dial.size()) + prefix;
    if (listInitString) return *listInitString + prefix;
    return initString;
}

}  // namespace zqsetup
