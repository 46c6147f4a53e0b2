#include "zovmlt32_dialog.h"

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <map>

#include "win32/clock.h"
#include "win32/durable_file.h"
#include "win32/file_names.h"
#include "win32/last_error.h"
#include "win32/message_box.h"
#include "win32/process.h"
#include "win32/request_files.h"
#include "win32/resource_module.h"
#include "win32/string_table.h"
#include "win32/text_format.h"

namespace zovmlt32 {
namespace {

constexpr const char* kSep = "\",\"";
constexpr std::uint32_t kOwnTable = 0x20000000;

// The dialog whose engine call is running, for the progress callback.
CZovmlt32Dlg* g_running = nullptr;

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The value of a "key=value" line, blanks trimmed; nothing when the line does not hold the key.
bool LineValue(const std::string& line, const std::string& key, std::string& value) {
    if (line.find(key + "=") == std::string::npos) return false;
    value = Trim(line.size() > key.size() + 1 ? line.substr(key.size() + 1) : std::string());
    return true;
}

// A system message: the C library's text of the error number; nothing for a number it has no
// text for.
bool SystemMessage(std::uint32_t error, std::string& text) {
    if (error > 4095) return false;
    char buffer[256];
    const char* t = ::strerror_r(static_cast<int>(error), buffer, sizeof buffer);
    if (!t || std::strncmp(t, "Unknown error", 13) == 0) return false;
    text = t;
    return true;
}

bool OwnMessage(std::uint32_t error, std::string& text) {
    const auto t = win32::load_string(kProgramName, error);
    if (!t) return false;
    text = *t;
    return true;
}

std::vector<std::string> Inserts(const void* block) {
    std::vector<std::string> inserts;
    const auto* list = static_cast<const char* const*>(block);
    for (int i = 0; list && list[i] && i < 99; ++i) inserts.push_back(list[i]);
    return inserts;
}

}  // namespace

void RegisterStrings() {
    win32::register_string_table(
        kProgramName,
        {{101, "&About VANDRELL Multi-User..."},
         {2000, kTitle},
         {2001, kHelpFile},
         {kStringHelpMissing,
          "Cannot open  %s  help file.\nPlease make sure this file exists in\n%s working "
          "directory."},
         {2003, kProgramName},
         {kStringNoDirectory, "Please fill in REQUEST DIRECTORY field."},
         {kStringInitFailed, "DLL failed to initialize !"},
         // The program's own message table: the engine's failure codes carry their text as the
         // first insert.
         {0x20000001u, "%1"},
         {0x60000001u, "%1"},
         {0xA0000001u, "%1"},
         {0xE0000001u, "%1"}});
}

std::string LoadText(unsigned id) { return win32::load_string(kProgramName, id).value_or(""); }

bool ValuesValid(const Values& v) {
    return v.interval >= 1 && v.interval <= 999 && v.initString.size() <= 255 &&
           v.requestDir.size() <= 255;
}

CZovmlt32Dlg::CZovmlt32Dlg(EngineProcess engine, std::string workingDir, bool autoStart,
                           DialogView* view)
    : engine_(std::move(engine)),
      workingDir_(workingDir.substr(0, 255)),
      autoStart_(autoStart),
      view_(view ? view : &fallbackView_) {
    RegisterStrings();
}

CZovmlt32Dlg::~CZovmlt32Dlg() {
    StopTimers();
    if (g_running == this) g_running = nullptr;
}

bool CZovmlt32Dlg::TakeValues() { return view_->TakeValues(values_) && ValuesValid(values_); }

void CZovmlt32Dlg::ShowValues() { view_->ShowValues(values_); }

void CZovmlt32Dlg::StopTimers() {
    if (autoTimer_) win32::timers::kill_timer(autoTimer_);
    if (processTimer_) win32::timers::kill_timer(processTimer_);
    autoTimer_ = processTimer_ = 0;
}

std::string CZovmlt32Dlg::SettingsPath() const {
    if (workingDir_.empty()) return {};
    std::string dir = workingDir_;
    if (dir.back() != '/' && dir.back() != '\\') dir += '/';
    std::string name = kProgramName;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return win32::map_file_name(dir + name + ".ini");
}

void CZovmlt32Dlg::OnInitDialog() {
    LoadSettings();
    ShowValues();
    if (autoStart_) {
        view_->Focus(kInitialize);
        autoTimer_ = win32::timers::set_timer(500, [this] { OnTimer(kAutoStartTimer); });
    }
}

void CZovmlt32Dlg::LoadSettings() {
    if (workingDir_.empty()) return;
    std::ifstream in(SettingsPath(), std::ios::binary);
    if (!in) return;
    const char* keys[] = {"InitializationString", "RequestDirectory", "Interval"};
    for (int i = 0; i < 3; ++i) {
        std::string line;
        if (!std::getline(in, line)) return;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string value;
        if (!LineValue(line, keys[i], value)) continue;
        if (i == 0) values_.initString = value;
        if (i == 1) values_.requestDir = value;
        if (i == 2) values_.interval = std::atoi(value.c_str());
    }
}

void CZovmlt32Dlg::SaveSettings() {
    if (workingDir_.empty()) return;
    const std::string text = "InitializationString=" + values_.initString + "\r\n" +
                             "RequestDirectory=" + values_.requestDir + "\r\n" +
                             "Interval=" + std::to_string(values_.interval) + "\r\n";
    win32::replace_file_durably(SettingsPath(), text, 0644);
}

int CZovmlt32Dlg::Send(const std::string& request, unsigned capacity, bool progress,
                       std::string* answer, ZQREQUEST* blockOut) {
    std::string buffer(capacity, ' ');
    buffer.push_back('\0');  // the engine writes up to the capacity and a terminating zero
    ZQREQUEST local{};
    ZQREQUEST& block = blockOut ? *blockOut : local;
    block = ZQREQUEST{};
    block.cbRequestStringSize = static_cast<int16_t>(request.size());
    block.lpszRequestString = request.c_str();
    block.cbAnswerStringSize = capacity;
    block.lpszAnswerString = buffer.data();
    block.nNotifyMode = 0;
    block.pNotifyTarget = progress ? reinterpret_cast<uintptr_t>(&CZovmlt32Dlg::ShowProgress) : 0;
    CZovmlt32Dlg* outer = g_running;
    g_running = this;
    const int result = engine_(&block);
    g_running = outer;
    if (answer) *answer = buffer.c_str();
    block.lpszRequestString = nullptr;
    block.lpszAnswerString = nullptr;
    return result;
}

void CZovmlt32Dlg::OnInitialize() {
    if (!TakeValues()) return;
    win32::set_last_error(0);
    values_.requestDir = Trim(values_.requestDir);
    if (values_.requestDir.empty()) {
        ShowValues();
        win32::message_box(0, LoadText(kStringNoDirectory), kTitle, win32::kMbOk);
        view_->Focus(kRequestDir);
        return;
    }
    view_->BeginWaitCursor();
    if (!workingDir_.empty()) {
        const int changed = ::chdir(workingDir_.c_str());  // else the engine starts where it is
        (void)changed;
    }
    ZQREQUEST block{};
    const int result =
        Send(std::string("\"I1") + kSep + values_.initString + "\"", 5, true, nullptr, &block);
    view_->EndWaitCursor();
    ShowEngineStatus(result, block);
    ShowValues();
    if (result != 0) {
        win32::message_box(0, LoadText(kStringInitFailed), kTitle, win32::kMbOk);
        return;
    }
    // The web controls and stations that put requests there share it through its group; a
    // directory that cannot be made is the engine's to report at its first pass.
    (void)win32::prepare_request_directory(win32::map_file_name(values_.requestDir));
    initialized_ = true;
    view_->ShowInitialized();
    view_->Focus(kHelp);
    processTimer_ = win32::timers::set_timer(static_cast<std::int64_t>(values_.interval) * 1000,
                                             [this] { OnTimer(kProcessTimer); });
}

void CZovmlt32Dlg::OnTimer(int id) {
    if (id == kAutoStartTimer) {
        if (autoTimer_) win32::timers::kill_timer(autoTimer_);
        autoTimer_ = 0;
        OnInitialize();
    } else if (id == kProcessTimer) {
        ProcessRequestFiles();
    }
}

void CZovmlt32Dlg::ProcessRequestFiles() {
    TakeValues();
    if (!values_.requestDir.empty() && values_.requestDir.back() != '\\')
        values_.requestDir += '\\';
    view_->BeginWaitCursor();
    win32::set_last_error(0);
    ZQREQUEST block{};
    const int result = Send(std::string("\"M0") + kSep + values_.requestDir + kSep + "\"", 255,
                            true, nullptr, &block);
    view_->EndWaitCursor();
    ShowEngineStatus(result, block);
    values_.progress.clear();
    ShowValues();
}

void CZovmlt32Dlg::ShowEngineStatus(int result, const ZQREQUEST& block) {
    const std::uint32_t r = static_cast<std::uint32_t>(result);
    const std::uint32_t e = win32::last_error();
    const bool own = (r & kOwnTable) != 0;
    std::string raw;
    std::vector<std::string> inserts;
    bool made = false;
    if (!block.pResultBlock) {
        made = own ? OwnMessage(e, raw) : SystemMessage(e, raw);
    } else {
        inserts = Inserts(block.pResultBlock);
        if (own && (r == 0x20000001u || r == 0x60000001u || r == 0xA0000001u || r == 0xE0000001u)) {
            raw = "%1";
            made = true;
        } else {
            made = own ? OwnMessage(e, raw) : SystemMessage(e, raw);
        }
    }
    std::string text = made ? win32::format_message_text(raw, inserts) : "";
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    values_.status = made ? text : "FormatMessage() failed!";
    ShowValues();
}

int32_t CZovmlt32Dlg::ShowProgress(const char* text) {
    if (CZovmlt32Dlg* d = g_running) {
        d->values_.progress = std::string(text ? text : "").substr(0, 255);
        d->view_->ShowProgressNow(d->values_.progress);
    }
    return -1;
}

std::string CZovmlt32Dlg::GetEngineVersion() {
    if (!initialized_) return {};
    if (versionAsked_ && !version_.empty()) return version_;
    std::string answer;
    const int result = Send(std::string("\"UI") + kSep + "0\"", 64, false, &answer, nullptr);
    answer = Trim(answer);
    if (result == 0 && !answer.empty() && answer[0] == 'Y') {
        version_ = answer.substr(1);
        versionAsked_ = true;
        return version_;
    }
    return {};
}

std::vector<std::string> CZovmlt32Dlg::AboutLines() {
    std::vector<std::string> lines{"VANDRELL for Windows",
                                   "VANDRELL Windows Multi-User Master Application",
                                   "Version  1.02  "};
    const std::string version = GetEngineVersion();
    if (!version.empty()) lines.push_back("VANDRELL  DLL      Version  " + version);
    return lines;
}

void CZovmlt32Dlg::OnHelp() {
    std::string dir = workingDir_;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    const std::string help = win32::map_file_name(dir + kHelpFile);
    if (win32::shell_open(help, workingDir_)) return;
    const std::string text = win32::format_text(LoadText(kStringHelpMissing), {help, workingDir_});
    win32::message_box(0, text, kTitle, win32::kMbOk | win32::kMbIconWarning);
}

void CZovmlt32Dlg::OnDestroy() {
    TakeValues();
    StopTimers();
    SaveSettings();
}

bool AcceptedProgramName(const std::string& argv0) {
    std::string first = argv0.substr(0, argv0.find(' '));
    return Upper(first).find(kProgramName) != std::string::npos;
}

bool AutoStartRequested(const std::vector<std::string>& arguments) {
    for (const std::string& a : arguments) {
        const std::string u = Upper(a);
        if (u.find("-A") != std::string::npos || u.find("-EMBEDDING") != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace zovmlt32
