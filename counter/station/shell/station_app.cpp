#include "shell/station_app.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "shared/exit_codes.h"
#include "shell/path_cleanup.h"
#include "shell/station_strings.h"
#include "shell/station_ui.h"
#include "shell/station_view.h"
#include "win32/clock.h"
#include "win32/date_pictures.h"
#include "win32/file_names.h"
#include "win32/process.h"

namespace station {
namespace {

CZOVgui32App* g_app = nullptr;

constexpr unsigned kDefaultDebugLog = 11405, kLogTimePicture = 11430, kLogSeparator = 11432;
constexpr unsigned kDefaultSetFile = 15002;

}  // namespace

CZOVgui32App* TheApp() { return g_app; }

EngineRequest::EngineRequest(std::string text, int answerBlanks, ZQNOTIFYPROC progress)
    : text_(std::move(text)), answer_(static_cast<std::size_t>(answerBlanks), ' ') {
    answer_.push_back('\0');
    block_.cbRequestStringSize = static_cast<int16_t>(text_.size() > 32767 ? 32767 : text_.size());
    block_.lpszRequestString = text_.c_str();
    block_.cbAnswerStringSize = static_cast<uint32_t>(answerBlanks);
    block_.lpszAnswerString = answer_.data();
    block_.nOwner = 0;
    block_.nNotifyMode = 0;
    block_.pNotifyTarget = reinterpret_cast<uintptr_t>(progress);
}

std::string EngineRequest::Answer() const { return std::string(block_.lpszAnswerString); }

std::string RequestText(std::initializer_list<std::string> fields) {
    return RequestText(std::vector<std::string>(fields));
}

std::string RequestText(const std::vector<std::string>& fields) {
    std::string text;
    for (const auto& f : fields) {
        if (!text.empty()) text += ',';
        text += '"';
        for (char c : f) text += (c == '"' || c == '\r' || c == '\n') ? '~' : c;
        text += '"';
    }
    return text;
}

CZOVgui32App::CZOVgui32App(registry::Profile profile)
    : profile_(std::move(profile)), engine_([](ZQREQUEST* r) { return D32ZQProcess(r); }) {
    g_app = this;
}

CZOVgui32App::~CZOVgui32App() {
    if (g_app == this) g_app = nullptr;
}

void CZOVgui32App::Attach(CMainFrame* frame, CZOVgui32View* view, StationUi* ui) {
    frame_ = frame;
    view_ = view;
    ui_ = ui;
}

void CZOVgui32App::ParseCommandLine(const std::string& rest) {
    StationCommandLine line = ParseStationCommandLine(rest, S(kDefaultDebugLog));
    m_strDebugLog = line.debugLog;
    m_strEngineOptions = line.engineOptions;
    m_strWorkDir = line.workDir;
    m_bHadSetFileName = !line.setFileName.empty();
    m_strSetFile = line.setFileName;
}

void CZOVgui32App::CompleteWorkDir(const std::string& currentDir) {
    StationCommandLine line{m_strDebugLog, m_strEngineOptions, m_strWorkDir, m_strSetFile};
    station::CompleteWorkDir(line, currentDir);
    m_strEngineOptions = line.engineOptions;
    m_strWorkDir = line.workDir;
    m_strSetFile = m_strWorkDir + (m_bHadSetFileName ? m_strSetFile : S(kDefaultSetFile));
}

bool CZOVgui32App::SetFileExists() const {
    std::FILE* f = std::fopen(win32::map_file_name(m_strSetFile).c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

int CZOVgui32App::ReadProfileList(unsigned sectionId, unsigned countKeyId, unsigned itemKeyFormatId,
                                  std::vector<std::string>& list) {
    const std::string section = S(sectionId);
    if (countKeyId == 0) {
        list.push_back(profile_.get_string(section, S(itemKeyFormatId)));
        return static_cast<int>(list.size());
    }
    const int count = std::min(profile_.get_int(section, S(countKeyId), 0), kMaxProfileListItems);
    if (count <= 0) return 0;
    for (int i = 0; i < count; ++i)
        list.push_back(profile_.get_string(section, SFormat(itemKeyFormatId, {i})));
    return static_cast<int>(list.size());
}

void CZOVgui32App::WriteProfileList(unsigned sectionId, unsigned countKeyId,
                                    unsigned itemKeyFormatId,
                                    const std::vector<std::string>& list) {
    const std::string section = S(sectionId);
    if (countKeyId == 0) {
        if (!list.empty()) profile_.write_string(section, S(itemKeyFormatId), list[0]);
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i)
        profile_.write_string(section, SFormat(itemKeyFormatId, {static_cast<int>(i)}), list[i]);
    profile_.write_int(section, S(countKeyId), static_cast<int>(list.size()));
}

int32_t CZOVgui32App::LogProgressText(const char* text) {
    CZOVgui32App* app = g_app;
    if (!app || !text) return 0;
    std::FILE* f = std::fopen(win32::map_file_name(app->m_strDebugLog).c_str(), "ab");
    if (!f) {
        std::fputc('\a', stderr);
        return 0;
    }
    const std::string stamp =
        win32::format_time_picture(S(kLogTimePicture), win32::clock::local_now());
    std::fprintf(f, "%s%s%s", stamp.c_str(), S(kLogSeparator).c_str(), text);
    std::fclose(f);
    return 0;
}

int32_t CZOVgui32App::ViewProgress(const char* text) {
    CZOVgui32App* app = g_app;
    if (app && app->view_ && text) app->view_->OnEngineProgress(text);
    return -1;
}

}  // namespace station
