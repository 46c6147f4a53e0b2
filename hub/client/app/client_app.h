#pragma once
// The workstation client's application object: its start-up in a fixed order, the hub session
// (logon, reconnection, logoff), the hub address, the setup sheet and the application-wide
// commands. Windows are reached through ClientUi, so all of it runs without a display in tests.
#include <cstdint>
#include <memory>
#include <string>

#include "client_batch.h"
#include "host.h"
#include "link/hub_link.h"
#include "entry/auth_doc.h"
#include "registry/profile.h"
#include "shared/hub_address.h"
#include "shared/hub_socket.h"
#include "win32/timers.h"

namespace orlen {

class CBatchList;
class CClientDdeServer;
class ClientUi;

// The profile both programs of the line keep their settings in.
registry::Profile ClientProfile();

// Command ids of the menus and accelerators.
enum ClientCommand : int {
    kCmdAbout = 57664,
    kCmdSetup = 32772,
    kCmdFind = 32775,
    kCmdFileNew = 57600,
    kCmdFileOpen = 57601,
    kCmdShowTransactions = 32777,
    kCmdShowBatches = 32783,
    kCmdExit = 57665,
    kCmdPrintSetup = 57606,
    kCmdSwitchMerchant = 32785,
    kCmdExportBatch = 32774,
};

// Main-frame timers: 1 reconnects, 2 refreshes the batch header.
inline constexpr int kReconnectTimer = 1, kHeaderTimer = 2;
inline constexpr int kReconnectMs = 10000, kHeaderMs = 600000;
inline constexpr std::int64_t kLogoffWaitMs = 2000;
// The plug-ins' PIN pad models ('PINp').
inline constexpr int kPinPadModelsId = 800;

class CClientApp : public ClientLinkHost, public HubSocketHost {
  public:
    // The windows outlive the application object; the profile is where its settings live.
    CClientApp(ClientUi& ui, registry::Profile profile);
    ~CClientApp() override;
    CClientApp(const CClientApp&) = delete;
    CClientApp& operator=(const CClientApp&) = delete;

    // The process's application object while one exists, else null.
    static CClientApp* Get();

    // Start-up in its order, for the program in `folder` (ending in "/"); false ends the
    // program (exit 1): every message the user must see has been shown.
    bool InitInstance(const std::string& folder);
    // Logs off, frees the station's batch and the engine; the exit code.
    int ExitInstance();

    bool SetUpFolders(const std::string& folder);
    bool ChangeTransactionFolder();
    bool CheckVersion();
    void LoadHubIdentifiers();
    void SaveHubIdentifiers();

    bool LogOnToHub(bool showProgress);
    // Asked by the link from inside a session's close: the reconnection runs once that returns.
    bool ReconnectHub() override;
    bool ReconnectNow();
    bool LogOffHub();
    void RunSetupSheet();
    bool RequestOpenBatch(const std::string& batchName);
    CAuthDoc* OpenBatchDocument(const std::string& batchName);
    void ReportSocketError(int error) override;
    // Posts the engine's wake-up to the main window once the user interface is ready.
    void PostEngineCallback(std::uintptr_t function, std::intptr_t argument);

    // Commands.
    void OnSetup();
    void OnFileNew();
    void OnFileOpen();
    bool IsFileOpenEnabled();
    void OnShowBatches();
    // The batch window of the current document.
    void OnShowTransactions();
    bool IsShowBatchesEnabled() const { return batchesOk_; }
    void OnSwitchMerchant();
    // The current batch to a text file through the Export Batch dialog; false when nothing
    // was written.
    bool OnExportBatch();
    void OnExit();
    // The main frame's close: the placement is the frame's, the exiting flag the application's.
    void OnFrameClose() { exiting_ = true; }
    // The progress window's Cancel: a logon still unanswered is given up as a closed session.
    void OnProgressCancelled();

    // The main frame's timers, on the platform clock.
    void SetFrameTimer(int id, int ms);
    void KillFrameTimer(int id);
    bool IsFrameTimerSet(int id) const;
    void OnFrameTimer(int id);

    // ClientLinkHost.
    int HubSessionState() override { return sessionState_; }
    void SetHubSessionState(int state) override { sessionState_ = state; }
    CHubListenSocket* SessionSocket() override { return session_; }
    void ForgetSessionSocket() override { session_ = nullptr; }
    HubAddress GetHubAddress() override { return hubAddress_; }
    void ShowMessage(const std::string& text) override;
    void SetHubRights(bool settleOk, bool batchesOk, bool transOk) override;
    void CloseCurrentDocument() override;
    void OpenNewBatchDocument() override { OnFileNew(); }
    void BeginViewUpdate() override;
    void EndViewUpdate() override;
    void RefreshViews() override;
    std::string LinkText(unsigned id) override;
    // The hub's answer changed a listed batch: the batch list window shows it.
    void UpdateBatchInList(CBatch* batch) override;

    // HubSocketHost.
    std::uint16_t HubPort() override { return std::uint16_t(hubPort_); }
    // The progress window's Cancel gives a connection attempt up.
    bool WaitCancelled() override;
    std::string LineStationName() const override { return stationName_; }

    const HubAddress& Address() const { return hubAddress_; }
    int Port() const { return hubPort_; }
    const std::string& StationName() const { return stationName_; }
    void SetStationName(const std::string& name) { stationName_ = name.substr(0, 31); }
    bool IsExiting() const { return exiting_; }
    bool IsUiReady() const { return uiReady_; }
    bool SettleOk() const { return settleOk_; }
    bool TransOk() const { return transOk_; }
    CAuthDoc* CurrentDocument() const { return document_.get(); }
    // The document's windows and hub line, as they are now.
    void ConnectDocument();
    // The current document; made on the workstation's current batch (File New without one)
    // when there is none yet, as the program's start would.
    CAuthDoc* EnsureDocument();
    CWorkStation* Station() const;
    const std::string& ProgramFolder() const { return programFolder_; }
    const std::string& TransactionsFolder() const { return transactFolder_; }
    const std::string& SetupPath() const { return setupPath_; }
    const std::string& BatchIndexPath() const { return batchIndexPath_; }
    CBatchList& Batches() { return *batchList_; }
    registry::Profile& Profile() { return profile_; }

  private:
    bool ConnectSession();
    // The Abort, Retry, Ignore question after a failed logon; true to try again.
    bool AskRetryLogon();

    ClientUi& ui_;
    registry::Profile profile_;
    std::uint32_t platformId_ = 0;
    bool uiReady_ = false;
    bool exiting_ = false;
    bool reconnectPosted_ = false;
    bool spareFlag_ = false;
    int sessionState_ = kSessionNone;
    int hubPort_ = 54321;
    HubAddress hubAddress_{};
    std::string stationName_;
    CHubListenSocket* session_ = nullptr;
    std::unique_ptr<CBatchList> batchList_;
    std::unique_ptr<CAuthDoc> document_;
    bool setupWizard_ = false;
    bool pinPadMade_ = false;
    bool settleOk_ = false, batchesOk_ = false, transOk_ = false;
    std::string programFolder_, transactFolder_, setupPath_, batchIndexPath_;
    win32::timers::TimerId timers_[3] = {};
    std::unique_ptr<Host> engineHost_;
    // Kept until the program ends.
    std::unique_ptr<CClientDdeServer> ddeServer_;
};

}  // namespace orlen
