#pragma once
// The multi-user request-file processor's main dialog, without a toolkit: it starts the engine
// with "I1" and then has it answer the request directory with "M0" at a fixed interval. The
// window (windows/) shows the values and hands the buttons and timers on.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win32/timers.h"
#include "zovdll32.h"

namespace zovmlt32 {

inline constexpr const char* kTitle = "VANDRELL Multi-User Request File Processor";  // 2000
inline constexpr const char* kProgramName = "ZOVMLT32";                              // 2003
inline constexpr const char* kHelpFile = "ZOVMLT32.HLP";                             // 2001
inline constexpr unsigned kStringHelpMissing = 2002, kStringNoDirectory = 2008,
                          kStringInitFailed = 2010;

// Control and timer numbers.
inline constexpr int kInitString = 1045, kInitialize = 1057, kRequestDir = 1062, kBrowse = 1063,
                     kInterval = 1059, kHelp = 1056, kStatus = 1051, kProgress = 1065;
inline constexpr int kAutoStartTimer = 1057, kProcessTimer = 1;

// The engine's entry, replaceable for tests.
using EngineProcess = std::function<int(ZQREQUEST*)>;

// Registers the program's strings and its own message table (string ids of error numbers).
void RegisterStrings();
std::string LoadText(unsigned id);

struct Values {
    std::string initString;
    std::string requestDir;
    int interval = 3;
    std::string status;
    std::string progress;
};

// The dialog's values within their rules (interval 1 to 999, texts of at most 255 characters).
bool ValuesValid(const Values& v);

// What the window does for the dialog.
class DialogView {
  public:
    virtual ~DialogView() = default;
    // The values from the controls; false when one breaks its rule (the window says which).
    virtual bool TakeValues(Values& values) {
        (void)values;
        return true;
    }
    virtual void ShowValues(const Values&) {}
    // Shows the progress text at once (the engine is still working).
    virtual void ShowProgressNow(const std::string&) {}
    // Initialised: Initialize and Browse off, the three settings read-only.
    virtual void ShowInitialized() {}
    virtual void Focus(int control) { (void)control; }
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
};

class CZovmlt32Dlg {
  public:
    // workingDir: the current directory at start; the settings file and help file live there.
    CZovmlt32Dlg(EngineProcess engine, std::string workingDir, bool autoStart,
                 DialogView* view = nullptr);
    ~CZovmlt32Dlg();
    CZovmlt32Dlg(const CZovmlt32Dlg&) = delete;
    CZovmlt32Dlg& operator=(const CZovmlt32Dlg&) = delete;

    void OnInitDialog();
    void OnInitialize();
    void OnTimer(int id);
    void ProcessRequestFiles();
    void ShowEngineStatus(int result, const ZQREQUEST& block);
    // The engine's progress callback.
    static int32_t ShowProgress(const char* text);
    void LoadSettings();
    void SaveSettings();
    std::string GetEngineVersion();
    void OnHelp();
    void OnDestroy();
    // The About box's lines; the engine line is left out while the version is empty.
    std::vector<std::string> AboutLines();

    std::string SettingsPath() const;
    const Values& values() const { return values_; }
    Values& values() { return values_; }
    bool initialized() const { return initialized_; }

  private:
    // One engine call; the block as the engine left it (its text pointers cleared).
    int Send(const std::string& request, unsigned capacity, bool progress, std::string* answer,
             ZQREQUEST* block);
    bool TakeValues();
    void ShowValues();
    void StopTimers();

    EngineProcess engine_;
    std::string workingDir_;
    bool autoStart_;
    DialogView fallbackView_;
    DialogView* view_;
    Values values_;
    bool initialized_ = false;
    std::string version_;
    bool versionAsked_ = false;
    win32::timers::TimerId autoTimer_ = 0, processTimer_ = 0;
};

// Start-up: whether argv[0] names this program, and the auto-start switch ("-A" in any case,
// or the framework's "-Embedding" / "-Automation").
bool AcceptedProgramName(const std::string& argv0);
bool AutoStartRequested(const std::vector<std::string>& arguments);

}  // namespace zovmlt32
