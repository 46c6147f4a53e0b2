#include "shell/station_ui.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace station {

std::string RecordingUi::MenuText(int commandId) const {
    auto f = menuTexts.find(commandId);
    return f == menuTexts.end() ? std::string() : f->second;
}

bool RecordingUi::ChooseQueue(std::string& queue) {
    if (chosenQueue.empty()) return false;
    queue = chosenQueue;
    return true;
}

bool RecordingUi::ShowHelpFile(const std::string& path, std::string& why, const HelpPage* page) {
    if (!std::ifstream(path)) {
        why = std::strerror(errno);
        return false;
    }
    helpFiles.push_back(path);
    helpPages.push_back(page ? page->key : std::string());
    return true;
}

}  // namespace station
