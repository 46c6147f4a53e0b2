#include "dialogs/batch_commands.h"

#include "shell/main_frame.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_view.h"

namespace station {
namespace {

constexpr unsigned kBatchNumberTitle = 11360, kClearTitle = 11361, kDeleteTitle = 11363,
                   kYmodemTitle = 11403, kClearCode = 11313, kDeleteCode = 11314,
                   kTransmitTitle = 11371, kTransmitCode = 11318, kTransmitted = 15062;
constexpr unsigned kNoOkNumber = 14000, kAskDelete = 15053, kNoPath = 14009,
                   kShortTelephone = 14012, kNoInput = 14005, kNoResults = 14006;
constexpr std::size_t kMinTelephone = 7;

std::string CleanPath(const std::string& text) {
    std::string path = Trimmed(text);
    NormalizeDirectoryPath(path);
    return path;
}

}  // namespace

void CardTypeChoice::Load(CMainFrame& frame) {
    types.clear();
    if (frame.View()) frame.View()->QueryCardTypes(types);
    selected = types.empty() ? -1 : 0;
}

std::string CardTypeChoice::Current() const {
    return selected < 0 ? std::string() : types[static_cast<std::size_t>(selected)].second;
}

char CardTypeChoice::Letter() const {
    return selected < 0 ? '\0' : types[static_cast<std::size_t>(selected)].first;
}

unsigned BatchNumberOk(CMainFrame& frame, char cardType, const std::string& number,
                       const EndDialog& endDialog) {
    if (endDialog) endDialog();
    frame.SendRequestWithStatus(RequestText({"U1", std::string(1, cardType), Trimmed(number)}),
                                S(kBatchNumberTitle), false);
    return 0;
}

unsigned ClearBatchOk(CMainFrame& frame, const std::string& okNumber, const EndDialog& endDialog) {
    const std::string number = Trimmed(okNumber);
    if (number.empty()) {
        ShowMessage(kNoOkNumber);
        return kNoOkNumber;
    }
    if (endDialog) endDialog();
    if (frame.SendRequestWithStatus(RequestText({S(kClearCode), number}), S(kClearTitle), false) &&
        frame.View())
        frame.View()->RefreshCurrentList();
    return 0;
}

unsigned DeleteBatchOk(CMainFrame& frame, char cardType, const EndDialog& endDialog) {
    if (ShowMessage(kAskDelete, win32::kMbYesNo | win32::kMbIconWarning) != win32::kIdYes)
        return kAskDelete;
    if (endDialog) endDialog();
    if (frame.SendRequestWithStatus(RequestText({S(kDeleteCode), std::string(1, cardType), "Y"}),
                                    S(kDeleteTitle), false) &&
        frame.View())
        frame.View()->RefreshCurrentList();
    return 0;
}

unsigned YmodemSendOk(CMainFrame& frame, const std::string& typedPath,
                      const std::string& typedTelephone, const EndDialog& endDialog) {
    const std::string path = CleanPath(typedPath), telephone = Trimmed(typedTelephone);
    if (path.empty()) {
        ShowMessage(kNoPath);
        return kNoPath;
    }
    if (telephone.size() < kMinTelephone) {
        ShowMessage(kShortTelephone);
        return kShortTelephone;
    }
    if (endDialog) endDialog();
    frame.SendRequestWithStatus(RequestText({"TR", path, telephone}), S(kYmodemTitle), false);
    return 0;
}

unsigned OffLineGroupFiles::OnOk() {
    if (defaultFile) return 0;
    input = CleanPath(input);
    results = CleanPath(results);
    if (input.empty()) {
        ShowMessage(kNoInput);
        return kNoInput;
    }
    if (results.empty()) {
        ShowMessage(kNoResults);
        return kNoResults;
    }
    return 0;
}

void TransmitOffLineGroup(CMainFrame& frame, const OffLineGroupFiles& files) {
    std::string request;
    if (files.defaultFile) {
        if (!frame.CheckOffLineGroupFile()) return;
        request = RequestText({S(kTransmitCode)});
    } else {
        request = RequestText({S(kTransmitCode), "", files.input, files.results});
    }
    if (frame.SendRequestWithStatus(request, S(kTransmitTitle), false) && frame.View()) {
        frame.View()->RefreshCurrentList();
        frame.View()->AddMessage(S(kTransmitted));
    }
}

}  // namespace station
