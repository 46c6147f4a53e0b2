#include "progman_recorder.h"

#include "dde/dde.h"

namespace setup_peers {

ProgmanRecorder::ProgmanRecorder(std::vector<std::string> groups) : groups_(std::move(groups)) {
    std::uint32_t instance = 0;
    const auto callback = [this](unsigned type, unsigned, dde::Hconv, dde::Hsz,
                                            dde::Hsz item, dde::Hddedata data, std::uintptr_t,
                                            std::uintptr_t) -> dde::Hddedata {
        if (type == dde::kXtypConnect) return 1;
        if (type == dde::kXtypExecute) {
            std::string command = dde::DdeGetData(data).value_or("");
            if (!command.empty() && command.back() == '\0') command.pop_back();
            commands.push_back(command);
            return dde::kDdeFack;
        }
        if (type == dde::kXtypRequest) {
            std::string text;
            for (const std::string& g : groups_) text += g + "\r\n";
            text += '\0';
            return dde::DdeCreateDataHandle(instance_, text.data(), std::uint32_t(text.size()),
                                            item, dde::kCfText);
        }
        return 0;
    };
    if (dde::DdeInitialize(&instance, callback, dde::kCbfFailAdvises | dde::kCbfSkipRegistrations) !=
        dde::kDmlErrNoError)
        return;
    const dde::Hsz name = dde::DdeCreateStringHandle(instance, "PROGMAN");
    const bool named = dde::DdeNameService(instance, name, 0, dde::kDnsRegister) != 0;
    dde::DdeFreeStringHandle(instance, name);
    if (named)
        instance_ = instance;
    else
        dde::DdeUninitialize(instance);
}

ProgmanRecorder::~ProgmanRecorder() {
    if (instance_) dde::DdeUninitialize(instance_);
}

}  // namespace setup_peers
