#include "shell/station_ui.h"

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

}  // namespace station
