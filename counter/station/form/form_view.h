#pragma once
// The transaction form: the station's main view. It asks the engine for its data directories,
// card types and receipt header, keeps the status window, and answers what the shell asks of a
// view; members later parts of the form build are answered as the pending view does.
#include <string>
#include <vector>

#include "common/records.h"
#include "form/status_window.h"
#include "shell/pending_view.h"

namespace station {

class StationUi;

inline constexpr unsigned kQueryRunning = 12120, kQueryDone = 11842, kQueryRefused = 12121,
                          kDataPathsUnknown = 11941;
inline constexpr int kQueryAnswerSize = 255;
inline constexpr const char* kCardLettersAsked = "VMAS12345";

class TransactionFormView : public PendingView {
  public:
    explicit TransactionFormView(StationUi* ui = nullptr) : ui_(ui) {}

    // The engine's setting queries.
    bool QueryDataDirectories();
    bool QueryBatchLetters();
    bool QueryCardTypes(std::string& letters, std::vector<std::string>& names);
    bool LoadReceiptHeader(CTransRecord& record);
    CDataFileSet* GetDataFileSet() override;
    CTransRecord* GetCurrentRecord();
    void ResetDataPaths() override;
    std::string DataDirectory() const override { return m_dataFiles.m_strDataDir; }

    // The status window.
    void AddMessage(const std::string& text) override { m_status.AddMessage(text); }
    void ClearMessages() override { m_status.ClearMessages(); }
    int OnEngineProgress(const std::string& text) override;

    CDataFileSet m_dataFiles;
    char m_cDataDrive = 0;
    CTransRecord m_record;
    std::string m_strCustomerFile;
    CStatusDlg m_status;

  private:
    // One "UI" question: the trimmed answer, or false after message 12121 (a bridge error is not
    // shown at a multi-user station, whose bridge has told the clerk).
    bool Ask(std::initializer_list<std::string> fields, std::string& answer,
             bool answerMayLackY = false);
    bool MultiUser() const;
    StationUi* ui_;
};

}  // namespace station
