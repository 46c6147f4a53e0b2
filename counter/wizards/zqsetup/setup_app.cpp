#include "setup_app.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "definitions.h"
#include "setup_strings.h"
#include "win32/file_names.h"
#include "win32/message_box.h"
#include "win32/process.h"

namespace zqsetup {
namespace {

std::string Upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void Show(const std::string& text, unsigned style) {
    win32::message_box({}, text, "ZQSETUP", style);
}

}  // namespace

SetupCommandLine ParseSetupCommandLine(const std::vector<std::string>& words) {
    SetupCommandLine line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w.size() >= 2 && w[0] == '-') {
            const std::string name = Upper(w.substr(1));
            if (name == "W") {
                line.wizard = true;
            } else if (std::string("REPORT").starts_with(name) && i + 1 < words.size()) {
                line.reportGiven = true;
                line.reportPrinter = words[++i];
            }
            continue;
        }
        if (line.setFile.empty()) line.setFile = w;
    }
    return line;
}

bool OpenSetupHelp(const std::string& dataDirectory) {
    const std::string help = win32::map_file_name(dataDirectory + "SETUP.HLP");
    if (::access(help.c_str(), R_OK) == 0 && win32::shell_open(help)) return true;
    std::string text = SetupString(4027);
    for (const std::string& value : {std::string("SETUP.HLP"), dataDirectory}) {
        const std::size_t at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, value);
    }
    Show(text, win32::kMbOk | win32::kMbIconWarning);
    return false;
}

std::string InstanceKey(const std::string& setFile) {
    const std::size_t cut = setFile.find_last_of("/\\:");
    std::string name = cut == std::string::npos ? setFile : setFile.substr(cut + 1);
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "zqsetup-" + name;
}

CSetupApp::CSetupApp(std::string dataDirectory, SetupWindows& windows,
                     std::function<bool(const std::string&)> bringForward)
    : dataDirectory_(std::move(dataDirectory)),
      windows_(windows),
      bringForward_(std::move(bringForward)) {
    if (!dataDirectory_.empty() && dataDirectory_.back() != '/') dataDirectory_ += '/';
}

std::unique_ptr<SetupData> CSetupApp::NewData() {
    auto data = std::make_unique<SetupData>();
    data->dataDirectory = dataDirectory_;
    std::string missing;
    if (!LoadDefinitions(*data, missing)) {
        Show(SetupString(4022) + missing, win32::kMbOk | win32::kMbIconError);
        definitionsMissing_ = true;
        return nullptr;
    }
    return data;
}

bool CSetupApp::Save(SetupData& data) {
    const std::string bytes = data.WriteSetFile(line_.reportGiven ? &line_.reportPrinter : nullptr);
    return lock_.Write(bytes);
}

int CSetupApp::Run(const std::vector<std::string>& words) {
    line_ = ParseSetupCommandLine(words);
    const std::string name = line_.setFile.empty() ? SetupString(114) : line_.setFile;
    std::string path = win32::map_file_name(name);
    if (!path.empty() && path[0] != '/') path = dataDirectory_ + path;

    if (!lock_.Open(path)) {
        if (bringForward_ && bringForward_(path)) return kExitAlreadyRunning;
        Show(FormatString(4024, name), win32::kMbOk | win32::kMbIconError);
        return kExitDone;
    }
    auto finish = [this](int code) {
        lock_.Close(false);
        return code;
    };

    std::unique_ptr<SetupData> data;
    auto readSetFile = [&]() -> bool {
        data = NewData();
        if (!data) return false;
        std::string bytes;
        lock_.Read(bytes);
        data->ReadSetFile(bytes);
        return true;
    };
    if (line_.reportGiven && !lock_.IsNew()) {
        if (!readSetFile()) return finish(kExitDefinitionsMissing);
        data->SetFieldText(10, 4, line_.reportPrinter, true);
    }

    bool editor = !lock_.IsNew() && !line_.wizard;
    if (line_.wizard || lock_.IsNew()) {
        if (!data) {
            if (lock_.IsNew()) {
                data = NewData();
                if (!data) return finish(kExitDefinitionsMissing);
            } else if (!readSetFile()) {
                return finish(kExitDefinitionsMissing);
            }
        }
        data->startupMarker = 1;
        editor = windows_.RunWizard(*this, data);
        if (!editor) {
            if (data->modified && !Save(*data))
                Show(SetupString(113), win32::kMbOk | win32::kMbIconError);
            return finish(exitCode_);
        }
    }
    if (editor) {
        startData_ = std::move(data);
        windows_.RunEditor(*this);
    }
    return finish(definitionsMissing_ ? kExitDefinitionsMissing : exitCode_);
}

}  // namespace zqsetup
