// The setup program ZQSETUP: one instance per set file, then the wizard course or the editor.
#include <unistd.h>
#include <wx/app.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "setup_app.h"
#include "setup_strings.h"
#include "ui/message_boxes.h"
#include "ui/single_instance.h"
#include "windows/setup_windows.h"

namespace zqsetup {
namespace {

int g_exitCode = 0;

std::string CurrentFolder() {
    char path[PATH_MAX] = {};
    return ::getcwd(path, sizeof path) ? std::string(path) : std::string(".");
}

class SetupProgram : public wxApp {
  public:
    bool OnInit() override {
        ui::install_message_box_dialogs();
        std::vector<std::string> words;
        for (int i = 1; i < argc; ++i) words.emplace_back(argv[i].utf8_str());
        const SetupCommandLine line = ParseSetupCommandLine(words);
        // The instance is known by its set file's name, so two set files can be edited at once.
        ui::SingleInstance instance(
            InstanceKey(line.setFile.empty() ? SetupString(114) : line.setFile));
        ui::install_signal_flags();
        WxSetupWindows windows;
        CSetupApp app(CurrentFolder(), windows,
                      [&instance](const std::string&) { return instance.raise_first(); });
        g_exitCode = app.Run(words);
        return false;
    }
};

}  // namespace
}  // namespace zqsetup

wxIMPLEMENT_APP_NO_MAIN(zqsetup::SetupProgram);

int main(int argc, char** argv) {
    wxEntry(argc, argv);
    return zqsetup::g_exitCode;
}
