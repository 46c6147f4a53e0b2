#pragma once
// The hub application without toolkit types: start-up in its order, the idle loop that runs the
// deferred work (answers, hub queue items, the dial-out and settle workers), the frame's two
// timers, calls posted to the UI thread, and shutdown. The program's frame shows what it is
// told through HubUi; tests run it on a loop of their own.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host.h"
#include "net/ui_loop.h"
#include "registry/profile.h"

namespace orlen {

class CBatch;
class CBatchListDialog;
class CExportBatchDlg;
class CLsnSocket;
class CConnection;
class CPipeServer;
class CHubDdeMessages;
class CHubDdeServer;

// What the frame does for the application.
class HubUi {
  public:
    virtual ~HubUi() = default;
    virtual void AppendLogLine(const std::string& /*line*/) {}
    virtual void ShowStatus(int /*status*/) {}
    // The workstation list was saved: its windows refresh.
    virtual void StationsSaved() {}
    // The batch list window's form; null while the window is closed.
    virtual CBatchListDialog* BatchListForm() { return nullptr; }
    // The "Authorizing" progress window.
    virtual bool HasProgressWindow() { return false; }
    virtual void CreateProgressWindow(const std::string& /*caption*/) {}
    virtual void DestroyProgressWindow() {}
    virtual void SetProgressWindowText(const std::string& /*text*/) {}
    // The Export Batch dialog; false for Cancel.
    virtual bool RunExportDialog(CExportBatchDlg& /*dialog*/, std::uint8_t& /*separator*/,
                                 std::uint8_t& /*quote*/) {
        return false;
    }
};

// The hub's profile ("Sockets", "WellKnowPort" and the window placements).
registry::Profile HubProfile();

inline constexpr std::size_t kGlobalHubPort = 16;
inline constexpr int kDefaultHubPort = 54321;

class CHubApp : public Host {
  public:
    CHubApp(HubUi& ui, registry::Profile profile, net::UiLoop& loop);
    ~CHubApp() override;
    CHubApp(const CHubApp&) = delete;
    CHubApp& operator=(const CHubApp&) = delete;

    // Start-up; false when the program cannot go on (the user has been told).
    bool InitInstance(const std::string& folder);
    // One pass of the idle loop; true while there is more to do.
    bool OnIdle(long count);
    // Timer 1 pings the next workstation, timer 2 checks the schedule and the log's day.
    void OnTimer(int id);
    // Shutdown in its order: lines aborted, workers joined, stations logged off, engine ended.
    int ExitInstance();

    // Runs the call on the UI thread at its next turn, once the UI is ready (any thread).
    void PostUiCall(std::function<void()> call);

    std::uint16_t ListeningPort() const;
    // The loop the hub's sockets and host links run on.
    net::UiLoop& Loop() { return loop_; }
    // Waits for the running worker to end (shutdown, and tests on the platform clock).
    void WaitForWorker() { JoinWorker(); }
    bool UiReady() const { return uiReady_; }
    // How often the line sessions were told to end.
    int LinesAborted() const { return linesAborted_; }
    int NextPingPeriod() const;

    // Host.
    CWorkStation* MakeWorkStation() override;
    CConnection* MakeLine() override;
    int GetTransactionPassword(Byte* out) override;
    void AppendLogLine(const Byte* text) override;
    void UpdateStatusDisplay(int state, int what) override;
    void PostEngineCallback(std::uintptr_t wParam, std::intptr_t lParam) override;
    // A TCP/IP agency going (a reload, the end) takes its host links with it.
    void OnAgencyReleased(CAgency* agency) override;
    std::int32_t BatchEventKind() override { return 1; }
    void SetProgressText(const Byte* text) override;
    void OnWorkStationsSaved() override;
    CBatch* NextListedBatch(int advance) override;
    // From any thread; the window takes it on the UI thread.
    void ShowBatchInList(CBatch* batch) override;
    bool HasProgressWindow() override { return ui_.HasProgressWindow(); }
    void CreateProgressWindow(const std::string& caption) override { ui_.CreateProgressWindow(caption); }
    void DestroyProgressWindow() override { ui_.DestroyProgressWindow(); }
    bool DoExportBatchDialog(ExportSettings& settings) override;
    void AskSaveFileName(const Byte* proposed, SaveFileReply& reply) override;

    // The engine's current activity text (at most 63 characters).
    std::string ActivityText() const;
    // The administrator's Disconnect: the running line sessions end as on a cancel.
    void DisconnectLines() { AbortLines(); }

    // Listens on the port from now on (the Setup sheet changed it); false when it cannot.
    bool Relisten(std::uint16_t port);

    // Tests give their own line.
    std::function<CConnection*()> lineFactory;

  private:
    bool StartListening();
    // The local links: the named pipe and the DDE service.
    void StartLocalServers();
    void StopLocalServers();
    void RunQueueItem(std::int32_t kind, void* data, std::int32_t value1, std::int32_t value2);
    // Runs the body on a worker thread with a line of its own, which AbortLines reaches.
    void StartWorker(std::function<void(CConnection& line)> body);
    void JoinWorker();
    void AbortLines();
    void PingNext();

    HubUi& ui_;
    registry::Profile profile_;
    net::UiLoop& loop_;
    std::unique_ptr<CLsnSocket> listener_;
    std::unique_ptr<CPipeServer> pipe_;
    std::unique_ptr<CHubDdeMessages> ddeMessages_;
    std::unique_ptr<CHubDdeServer> dde_;
    std::uint16_t port_ = kDefaultHubPort;
    bool uiReady_ = false;
    bool started_ = false;
    std::thread worker_;
    std::atomic<bool> workerDone_{true};
    std::mutex workerLineLock_;
    std::shared_ptr<CConnection> workerLine_;
    int linesAborted_ = 0;
    std::thread::id uiThread_ = std::this_thread::get_id();
    mutable std::mutex activityLock_;
    std::string activity_;
};

// The dial-out worker's call on its line: every dial-up agency with queued transactions; false
// when a call failed. The call is the line's own: the settle worker, the host links and the UI
// thread's progress window neither stop it nor are stopped by its end.
bool DialOutHubAgencies(CConnection& line);

// The hub's settlement of one batch with its retries: 0 settled, 7 failed. The batch's record
// as the settlement left it goes to `lastRecord` (its record's size) before a settled batch is
// closed and freed. Its calls are the line's own, as the dial-out's are.
int SettleHubBatch(CBatch* batch, CConnection* line, std::vector<Byte>* lastRecord = nullptr);

}  // namespace orlen
