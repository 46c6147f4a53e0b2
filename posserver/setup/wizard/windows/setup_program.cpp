// The installer `setup`: its wizard in front of a background window until the last page.
#include <wx/app.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "answerer/answerer.h"
#include "setup_windows.h"
#include "win32/program_folder.h"

namespace setup {
namespace {

int g_exitCode = 1;

// Store management's dialogs answered in an unattended run: $ZOV_SETUP_STORE_ANSWERS holds
// answers in the store driver's syntax ("203:store=s1,...", "205:...", or "#205#2" to cancel the
// second of a template), separated by ";".
void InstallStoreAnswers() {
    const char* setting = std::getenv("ZOV_SETUP_STORE_ANSWERS");
    if (!setting || !*setting) return;
    std::vector<answerer::Answer> answers;
    std::vector<answerer::Cancel> cancels;
    std::string text = setting;
    while (!text.empty()) {
        const std::size_t end = text.find(';');
        const std::string item = text.substr(0, end);
        text = end == std::string::npos ? "" : text.substr(end + 1);
        if (item.empty()) continue;
        std::string error;
        bool ok;
        if (item[0] == '#') {
            answerer::Cancel cancel;
            ok = answerer::ParseCancel(item.substr(1), cancel, error);
            if (ok) cancels.push_back(cancel);
        } else {
            answerer::Answer answer;
            ok = answerer::ParseAnswer(item, answer, error);
            if (ok) answers.push_back(answer);
        }
        if (!ok) std::fprintf(stderr, "setup: store answer %s: %s\n", item.c_str(), error.c_str());
    }
    answerer::InstallAnswers(std::move(answers), std::move(cancels));
}

class SetupProgram : public wxApp {
  public:
    bool OnInit() override {
        delete wxLog::SetActiveTarget(new wxLogStderr);
        std::vector<std::string> arguments;
        for (int i = 1; i < argc; ++i) arguments.push_back(std::string(argv[i].utf8_str().data()));
        InstallStoreAnswers();
        m_app = std::make_unique<CSetupApp>(m_ui, win32::program_folder() + "/setup");
        m_ui.SetApp(m_app.get());
        bool batch = false;
        for (const std::string& a : arguments) batch = batch || a == "-B";
        m_ui.CreateBackground(LoadString(4), batch);
        if (!m_app->InitInstance(arguments)) {
            // Another instance, or no administrator: the message was shown and the program ends.
            m_app->ExitInstance();
            m_finished = true;
            g_exitCode = 1;
            m_ui.EndWizard();
        }
        return true;
    }

    int OnExit() override {
        if (m_app && !m_finished) {
            m_finished = true;
            g_exitCode = m_app->ExitInstance();
        }
        m_ui.SetApp(nullptr);
        m_app.reset();
        return wxApp::OnExit();
    }

  private:
    WxSetupUi m_ui;
    std::unique_ptr<CSetupApp> m_app;
    bool m_finished = false;
};

}  // namespace
}  // namespace setup

wxIMPLEMENT_APP_NO_MAIN(setup::SetupProgram);

int main(int argc, char** argv) {
    static_cast<void>(&wxGetApp);
    const int result = wxEntry(argc, argv);
    return result != 0 ? result : setup::g_exitCode;
}
