// The start-up's engine start and its run of the setup program: both follow the frame's
// settings (a multi-user client station only checks the set file; quitting saves them).
#include "shared/exit_codes.h"
#include "shell/main_frame.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_ui.h"
#include "win32/file_names.h"
#include "win32/process.h"

namespace station {
namespace {

constexpr unsigned kAskRunSetup = 11294, kSetupNotStartable = 11295, kAskQuit = 11446,
                   kSetupAlreadyRunning = 12128, kSetupProgram = 15005, kAskLeaveMultiUser = 15068,
                   kSectionStation = 11640, kEntryMultiUser = 11644;

}  // namespace

bool CZOVgui32App::HandleMissingSetFile() {
    if (m_bHadSetFileName && ShowMessage(kAskRunSetup, win32::kMbYesNo | win32::kMbIconWarning,
                                         {m_strSetFile}) == win32::kIdNo)
        return false;
    m_bSetupAtStartUp = true;
    m_bQuitStartUp = false;
    RunSetupProgram();
    return !m_bQuitStartUp;
}

bool CZOVgui32App::StartEngine() {
    m_bSetupAtStartUp = false;
    m_bQuitStartUp = false;
    if (!frame_->Settings().m_bMultiUser) {
        SendEngineRequest(nullptr, true);
        return m_bEngineReady && CheckSetFile();
    }
    if (CheckSetFile()) return true;
    if (ShowMessage(kAskLeaveMultiUser, win32::kMbYesNo | win32::kMbIconWarning) == win32::kIdYes)
        profile_.write_string(S(kSectionStation), S(kEntryMultiUser), "OFF");
    return false;
}

void CZOVgui32App::RunSetupProgram() {
    for (;;) {
        if (ui_) ui_->MinimizeFrame();
        const std::string name = S(kSetupProgram);
        const int code = win32::run_and_wait(m_strWorkDir + name, {name, m_strSetFile},
                                             win32::map_file_name(m_strWorkDir));
        if (code == counter::kSetupAlreadyRunningExit) {
            if (ui_) ui_->RestoreFrame();
            ShowMessage(kSetupAlreadyRunning, win32::kMbOk);
            return;
        }
        if (code == counter::kNotStartable || code == counter::kNotStartableExit) {
            std::string dir = m_strWorkDir;
            if (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
            ShowMessage(kSetupNotStartable, win32::kMbOk | win32::kMbIconWarning, {name, dir});
            m_bQuitStartUp = true;
            if (!m_bSetupAtStartUp && ui_) ui_->RestoreFrame();
            return;
        }
        if (SetFileExists()) {
            if (ui_) ui_->RestoreFrame();
            return;
        }
        if (ShowMessage(kAskQuit, win32::kMbYesNo | win32::kMbIconWarning) == win32::kIdYes) {
            if (m_bSetupAtStartUp) {
                m_bQuitStartUp = true;
                m_bSetupAtStartUp = false;
            } else if (frame_) {
                frame_->SaveSettings();
            }
            return;
        }
    }
}

}  // namespace station
