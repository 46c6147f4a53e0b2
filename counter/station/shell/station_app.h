#pragma once
// The station program's application object: start-up, the engine bridge, the set-file
// configuration items and the profile lists.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "registry/profile.h"
#include "shell/command_line.h"
#include "shell/station_settings.h"
#include "zovdll32.h"

namespace station {

class CMainFrame;
class CZOVgui32View;
class StationUi;

// The engine's entry; the real library's D32ZQProcess unless a test puts another behind it.
using EngineEntry = std::function<int(ZQREQUEST*)>;

// One request block with its own text and answer buffer of blanks.
class EngineRequest {
  public:
    EngineRequest(std::string text, int answerBlanks, ZQNOTIFYPROC progress);
    EngineRequest(const EngineRequest&) = delete;
    EngineRequest& operator=(const EngineRequest&) = delete;

    ZQREQUEST* block() { return &block_; }
    // The answer as the buffer holds it (up to its NUL).
    std::string Answer() const;
    const std::string& Text() const { return text_; }

  private:
    std::string text_;
    std::vector<char> answer_;
    ZQREQUEST block_{};
};

// A request text: each field in double quotes, joined by commas. A double quote, CR or LF inside
// a value becomes "~", so that no value adds fields or lines.
std::string RequestText(std::initializer_list<std::string> fields);
std::string RequestText(const std::vector<std::string>& fields);

// Results of the request-file path.
inline constexpr int kRequestFileFailure = 1053;
// The most items a profile list is read with: its count entry is outside input, and a count near
// the integer limit would otherwise read (and hold) that many empty items.
inline constexpr int kMaxProfileListItems = 1000;
// Limits of the request-file waits, in milliseconds, and the pause between two looks.
inline constexpr int kTakeWaitMs = 120000, kAnswerWaitMs = 300000, kWaitPauseMs = 100;
// Answer files larger than this are no answer.
inline constexpr long kMaxAnswerFileBytes = 64 * 1024;

class CZOVgui32App {
  public:
    explicit CZOVgui32App(registry::Profile profile);
    ~CZOVgui32App();

    // Bridge and state.
    bool m_bEngineReady = false;
    std::string m_strEngineOptions;
    std::string m_strDebugLog;
    std::string m_strWorkDir;
    std::string m_strSetFile;
    bool m_bSetupAtStartUp = false;
    bool m_bQuitStartUp = false;
    const bool m_bWin32s = false;  // no such platform here
    bool m_bNtVersion351 = false;
    std::string m_strVersionSingle, m_strVersionMulti;
    // Configuration items (set-file check).
    float m_fItem26 = 0;
    std::string m_strItem12;
    int m_bAddressFields = 3;
    int m_nAmountFormat = -1;
    int m_nItem27 = 0;
    int m_bTaxInclusive = 3;
    int m_nDateFormat = -1;
    float m_fItem58 = 0;
    bool m_bMod10Waiver = false;
    bool m_bHadSetFileName = false;  // a -P option was given
    bool m_bPrivateLabel = false;    // the card letters offer a private label

    void Attach(CMainFrame* frame, CZOVgui32View* view, StationUi* ui);
    CMainFrame* MainFrame() const { return frame_; }
    CZOVgui32View* View() const { return view_; }
    StationUi* Ui() const { return ui_; }
    registry::Profile& Profile() { return profile_; }
    void SetEngineEntry(EngineEntry entry) { engine_ = std::move(entry); }

    // The only road to the engine. block may be null only with initOnly. The request goes
    // under the frame's modes, or under the modes given.
    int SendEngineRequest(ZQREQUEST* block, bool initOnly);
    int SendEngineRequest(ZQREQUEST* block, bool initOnly, const EngineModes& modes);
    // Reads the twelve configuration items; FALSE after a message.
    bool CheckSetFile();
    std::string GetEngineVersion();

    // Start-up pieces, in their order (the program's start-up runs them).
    void ParseCommandLine(const std::string& rest);
    void CompleteWorkDir(const std::string& currentDir);
    bool SetFileExists() const;
    // The set file is missing: asks (with -P), runs setup; false when start-up must end.
    bool HandleMissingSetFile();
    // Engine initialisation (single or master station) or the check (client station); false
    // when start-up must end.
    bool StartEngine();
    void RunSetupProgram();

    int ReadProfileList(unsigned sectionId, unsigned countKeyId, unsigned itemKeyFormatId,
                        std::vector<std::string>& list);
    void WriteProfileList(unsigned sectionId, unsigned countKeyId, unsigned itemKeyFormatId,
                          const std::vector<std::string>& list);

    // Progress callbacks for request blocks: the debug log, and the view's status window.
    static int32_t LogProgressText(const char* text);
    // The engine's notify target: shows the text and answers -1.
    static int32_t ViewProgress(const char* text);

  private:
    int SendDirect(ZQREQUEST* block, bool initOnly, const EngineModes& modes);
    int SendByRequestFile(ZQREQUEST* block, const EngineModes& modes);
    int SendSimple(const std::string& text, ZQNOTIFYPROC progress, std::string* answer);

    registry::Profile profile_;
    CMainFrame* frame_ = nullptr;
    CZOVgui32View* view_ = nullptr;
    StationUi* ui_ = nullptr;
    EngineEntry engine_;
    // Last values sent per mode switch (debug, training, off-line); 3 is no flag's value.
    int lastSent_[3] = {3, 3, 3};
};

// The process's application object (null outside the program and its tests).
CZOVgui32App* TheApp();

}  // namespace station
