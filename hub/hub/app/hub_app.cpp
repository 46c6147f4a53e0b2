#include "app/hub_app.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "agency/agency.h"
#include "base/buffers.h"
#include "base/diag_log.h"
#include "base/engine_state.h"
#include "base/hub_log.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "batch/batch_list.h"
#include "batch/open_batches.h"
#include "dde/hub_dde.h"
#include "hostlink/tcp_host_connection.h"
#include "line/connection.h"
#include "pages/batch_source.h"
#include "pipe/pipe_server.h"
#include "plugins/plugin_tables.h"
#include "routines/hub_routines.h"
#include "serial_port.h"
#include "server/hub_request.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/trans_password_file.h"
#include "shared/batch_list_window.h"
#include "shared/plugin_file.h"
#include "shared/utilities.h"
#include "sockets/hub_sockets.h"
#include "startup/startup.h"
#include "win32/clock.h"
#include "win32/message_box.h"
#include "windows/hub_batches.h"

namespace orlen {

namespace {

constexpr std::size_t kSettleRetries = 104;
constexpr std::uint32_t kRetryTicks = 1800;
constexpr int kPingPeriodMs = 900000;

std::string Name(const CBatch* batch) {
    return std::string(reinterpret_cast<const char*>(batch->Name() + 1), batch->Name()[0]);
}

std::string HostText(const CBatch* batch) {
    const Byte* text = batch->record + kBatchSettleResponse;
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Retries left per batch name (the batch objects come and go between attempts).
struct RetryModule {
    std::mutex lock;
    std::map<std::string, int> left;
};
RetryModule& Retries() { return E().Module<RetryModule>(); }

bool HasDueHubQueueItem() {
    CQueue& queue = HubQueue();
    LockHold hold(queue.lock);
    const std::uint32_t now = GetTicks();
    for (CListItem* item = queue.First(); item != nullptr; item = item->next) {
        const auto* due = static_cast<HubQueueItem*>(item);
        if (due->deadline == 0 || std::int32_t(now - due->deadline) >= 0) return true;
        if (item == queue.Last()) break;
    }
    return false;
}

bool TakeDueHubQueueItem(HubQueueItem& out) {
    CQueue& queue = HubQueue();
    LockHold hold(queue.lock);
    const std::uint32_t now = GetTicks();
    for (CListItem* item = queue.First(); item != nullptr; item = item->next) {
        auto* due = static_cast<HubQueueItem*>(item);
        if (due->deadline == 0 || std::int32_t(now - due->deadline) >= 0) {
            out.kind = due->kind;
            out.data = due->data;
            out.value1 = due->value1;
            out.value2 = due->value2;
            due->ownsData = false;  // the taker frees it
            queue.Remove(due);
            delete due;
            return true;
        }
        if (item == queue.Last()) break;
    }
    return false;
}

void CloseAllHubBatches() {
    HubLogString(kTextCloseBegins);
    while (COpenBatch* batch = FirstBatch()) CloseBatch(batch);
    HubLogString(kTextCloseEnds);
}

void SettleAllOpenBatches() {
    if (FirstBatch() == nullptr) return;
    HubLogString(kTextSettleBegins);
    for (COpenBatch* b = FirstBatch(); b != nullptr; b = NextBatch(b)) b->PostHubEvent(0, 0);
}

}  // namespace

registry::Profile HubProfile() { return registry::Profile("Orlenta", "Orlenta*Hub"); }

bool DialOutHubAgencies(CConnection& line) {
    line.ownsItsCall = true;
    line.stopWord = 1;
    const std::int32_t failedBefore = HubStatistic(kStatFailedCalls);
    line.finishedCount = 0;
    const bool called = line.ProcessAllAgencies(nullptr);
    // An aborted call has counted itself already.
    if (!called && HubStatistic(kStatFailedCalls) == failedBefore)
        AddHubStatistic(kStatFailedCalls, 1);
    if (line.finishedCount > HubStatistic(kStatMaxPerCall))
        AddHubStatistic(kStatMaxPerCall, line.finishedCount - HubStatistic(kStatMaxPerCall));
    return called;
}

int SettleHubBatch(CBatch* batch, CConnection* line, std::vector<Byte>* lastRecord) {
    if (line != nullptr) line->ownsItsCall = true;
    DiscardAllAgencyQueues(kHubErrorSettling);
    auto* open = dynamic_cast<COpenBatch*>(batch);
    const auto keep = [&] {
        if (lastRecord != nullptr) lastRecord->assign(std::begin(batch->record), std::end(batch->record));
    };
    if (batch->State() == kBatchStateSettled) {
        keep();
        if (open != nullptr) CloseBatch(open);
        return 0;
    }
    const std::string name = Name(batch);
    int left = 0;
    {
        RetryModule& r = Retries();
        std::lock_guard<std::mutex> hold(r.lock);
        auto [it, fresh] = r.left.try_emplace(name, 0);
        if (it->second == 0) it->second = Word(ServerSettings(), kSettleRetries) + 1;
        left = it->second;
    }
    bool settled = false;
    if (batch->Load()) {
        HubLogLine(name + HubText(kTextSettleStarted));
        GetHost().UpdateStatusDisplay(kHubSettling, 1);
        if (batch->ItemCount() == 0) {
            batch->SetState(kBatchStateSettled);
            settled = true;
        } else {
            settled = batch->Settle(line, [](CBatch* b, int stage) {
                if (stage == 3) {
                    const std::string text = HostText(b);
                    HubLogLine(Name(b) + HubText(b->State() == kBatchStateSettled ? kTextSettled
                                                                                 : kTextSettleFailed) +
                               text);
                }
                return 0;
            });
        }
        GetHost().UpdateStatusDisplay(kHubIdle, 0);
    }
    if (!settled || batch->State() != kBatchStateSettled) {
        {
            RetryModule& r = Retries();
            std::lock_guard<std::mutex> hold(r.lock);
            r.left[name] = left - 1;
        }
        if (left != 1) batch->PostHubEvent(0, kRetryTicks);
        HubLogLine(name + HubText(kTextSettleFailed));
        HubLogLine(SettlementText(3) + HostText(batch));
        HubLogString(kTextCorrective);
        keep();
        return 7;
    }
    {
        RetryModule& r = Retries();
        std::lock_guard<std::mutex> hold(r.lock);
        r.left.erase(name);
    }
    HubLogLine(name + HubText(kTextSettled));
    HubLogLine(SettlementText(2) + HostText(batch));
    keep();
    if (open != nullptr) CloseBatch(open);
    return 0;
}

CHubApp::CHubApp(HubUi& ui, registry::Profile profile, net::UiLoop& loop)
    : ui_(ui), profile_(std::move(profile)), loop_(loop) {}

CHubApp::~CHubApp() {
    StopLocalServers();
    JoinWorker();
    if (&GetHost() == this) SetHost(nullptr);
}

bool CHubApp::InitInstance(const std::string& folder) {
    E().programFolder = folder;
    SetHost(this);
    // No network plug-in: string 711 has been shown.
    if (!LoadNetworkPlugins(folder)) return false;
    if (!EngineStartup(kEngineModeHub, kStartupHubWritesReadyLines)) return false;
    std::int32_t port = Long(GlobalOptions(), kGlobalHubPort);
    if (port == 0) {
        port = profile_.get_int("Sockets", "WellKnowPort", kDefaultHubPort);
        SetLong(GlobalOptions(), kGlobalHubPort, port);
        SetupFile().PutResource(GlobalOptions(), "Opts", kGlobalOptionsId, kGlobalOptionsSize,
                                "Global");
    }
    port_ = std::uint16_t(port);
    const HostLinkRetry retry;
    SetHostLinkRetry(profile_.get_int("Sockets", "HostRetryFirstMs", int(retry.firstMs)),
                     profile_.get_int("Sockets", "HostRetryLongestMs", int(retry.longestMs)));
    if (!StartListening()) return false;
    uiReady_ = true;
    started_ = true;
    WriteHubReadyLines();
    StartLocalServers();
    StartAllTcpAgencies(loop_);
    return true;
}

void CHubApp::StartLocalServers() {
    // Local programs are admitted as DDE admits them: this process's user or the group.
    const std::string group = profile_.get_string("init", "allowgroup", "");
    pipe_ = std::make_unique<CPipeServer>(
        [this](std::function<void()> call) { loop_.Post(std::move(call)); }, group);
    const std::string name = profile_.get_string("init", "pipename", kDefaultPipeName);
    if (!pipe_->Start(name, 1)) HubLogLine("Unable to create the pipe " + name);
    ddeMessages_ = std::make_unique<CHubDdeMessages>();
    dde_ = std::make_unique<CHubDdeServer>(*ddeMessages_, group);
    if (!dde_->Start()) dde_.reset();
}

void CHubApp::StopLocalServers() {
    // The pipe ends before the engine does: its requests run on the engine.
    if (pipe_ != nullptr) pipe_->Stop();
    pipe_.reset();
    dde_.reset();
}

bool CHubApp::StartListening() {
    listener_ = std::make_unique<CLsnSocket>(loop_);
    const int error = listener_->Listen(port_);
    if (error != 0) {
        char text[96];
        std::snprintf(text, sizeof text, "m_listenSock.listen failed: %d is the error", error);
        win32::message_box(0, text, "", win32::kMbOk | win32::kMbIconError);
        listener_.reset();
        return false;
    }
    AttachMessageServer(*listener_);
    SetUiPoster([this](std::function<void()> call) { loop_.Post(std::move(call)); });
    return true;
}

std::uint16_t CHubApp::ListeningPort() const {
    return listener_ != nullptr ? listener_->Port() : 0;
}

void CHubApp::PostUiCall(std::function<void()> call) {
    if (!uiReady_) return;
    loop_.Post(std::move(call));
}

void CHubApp::PostEngineCallback(std::uintptr_t, std::intptr_t) {}

CWorkStation* CHubApp::MakeWorkStation() { return new CWorkStationLink; }

CConnection* CHubApp::MakeLine() {
    if (lineFactory) return lineFactory();
    return new CSerialPort();
}

void CHubApp::AppendLogLine(const Byte* text) {
    const std::string line(reinterpret_cast<const char*>(text + 1), text[0]);
    if (std::this_thread::get_id() == uiThread_ || !uiReady_) {
        ui_.AppendLogLine(line);
        return;
    }
    PostUiCall([this, line] { ui_.AppendLogLine(line); });
}

void CHubApp::UpdateStatusDisplay(int state, int) {
    if (state != 0) Hub().status = std::int16_t(state);
    const int status = Hub().status;
    PostUiCall([this, status] { ui_.ShowStatus(status); });
}

void CHubApp::StartWorker(std::function<void(CConnection& line)> body) {
    JoinWorker();
    ++Hub().workers;
    workerDone_ = false;
    // Known before the thread runs: an abort that comes at once is not lost.
    std::shared_ptr<CConnection> line(MakeLine());
    {
        std::lock_guard<std::mutex> hold(workerLineLock_);
        workerLine_ = line;
    }
    worker_ = std::thread([this, line = std::move(line), body = std::move(body)]() mutable {
        body(*line);
        {
            std::lock_guard<std::mutex> hold(workerLineLock_);
            workerLine_.reset();
        }
        line.reset();
        workerDone_ = true;
        loop_.Post([] {});
    });
}

void CHubApp::OnAgencyReleased(CAgency* agency) { StopAgencyConnections(agency); }

void CHubApp::AbortLines() {
    // The worker's call ends at its next command or wait, as on the user's cancel.
    {
        std::lock_guard<std::mutex> hold(workerLineLock_);
        if (workerLine_ != nullptr) workerLine_->aborted = true;
    }
    ++linesAborted_;
}

void CHubApp::JoinWorker() {
    if (worker_.joinable()) {
        worker_.join();
        if (Hub().workers > 0) --Hub().workers;
        Hub().status = kHubIdle;
    }
}

bool CHubApp::OnIdle(long) {
    const bool answered = AnswerFinishedTransactions() > 0;
    if (worker_.joinable()) {
        if (!workerDone_) return true;
        JoinWorker();
        AnswerFinishedTransactions();
    }
    if (Hub().status == kHubAuthorizing || Hub().status == kHubSettling) return true;
    HubQueueItem item;
    if (TakeDueHubQueueItem(item)) {
        RunQueueItem(item.kind, item.data, item.value1, item.value2);
        return true;
    }
    // Linked TCP/IP agencies send from their own threads.
    if (HasDialOutWork()) {
        Hub().status = kHubAuthorizing;
        AddHubStatistic(kStatCalls, 1);
        StartWorker([](CConnection& line) { DialOutHubAgencies(line); });
        return true;
    }
    // Items that are not due yet wait for the next timer's round, not for another idle turn.
    return answered || HasDueHubQueueItem();
}

void CHubApp::RunQueueItem(std::int32_t kind, void* data, std::int32_t value1,
                           std::int32_t value2) {
    switch (kind) {
        case 1: {  // a batch's settle event: the batch by its name
            auto* name = static_cast<Byte*>(data);
            COpenBatch* batch = FindBatchByName(name);
            MemFree(name);
            if (batch == nullptr) return;
            Hub().status = kHubSettling;
            StartWorker([batch](CConnection& line) { SettleHubBatch(batch, &line); });
            return;
        }
        case kQueueCloseAll:
            CloseAllHubBatches();
            return;
        case kQueueStartAgency:
            TakeAgencyRestart(value1);
            if (CAgency* agency = FindAgency(value1); agency != nullptr && agency->IsTcpIp())
                StartAgencyConnections(agency, loop_);
            return;
        case kQueueRestartAgencies:
            TakeAgencyRestart(value1);
            if (CAgency* agency = FindAgency(value1); agency != nullptr) StopAgencyConnections(agency);
            StartAllTcpAgencies(loop_);
            return;
        case kQueueSettleAll:
            SettleAllOpenBatches();
            return;
        case kQueueStationSettle: {
            auto* station = static_cast<CWorkStation*>(data);
            CBatch* batch = station->CurrentBatch();
            if (batch == nullptr) {
                CHubRequest::ReplyWithBatch(value2, nullptr);
                return;
            }
            // The batch record as it ends, for the reply after the batch has closed.
            Hub().status = kHubSettling;
            StartWorker([this, batch, value2](CConnection& line) {
                std::vector<Byte> last;
                SettleHubBatch(batch, &line, &last);
                auto copy = std::make_shared<CBatch>(nullptr, nullptr);
                std::copy(last.begin(), last.end(), std::begin(copy->record));
                loop_.Post([copy, value2] { CHubRequest::ReplyWithBatch(value2, copy.get()); });
            });
            return;
        }
        default:
            return;
    }
}

int CHubApp::NextPingPeriod() const {
    const int clients = Hub().clientsLoggedOn;
    return clients > 0 ? kPingPeriodMs / clients : kPingPeriodMs;
}

void CHubApp::PingNext() {
    CWorkStation* first = FirstWorkStation();
    if (first == nullptr) return;
    CWorkStation* last = FindWorkStationById(Hub().lastPolled);
    CWorkStation* next = last != nullptr ? NextWorkStation(last) : nullptr;
    if (next == nullptr) next = first;
    Hub().lastPolled = next->stationNumber;
    if (auto* link = dynamic_cast<CWorkStationLink*>(next); link != nullptr && link->connection != 0)
        link->Ping();
}

void CHubApp::OnTimer(int id) {
    if (id == 1) {
        PingNext();
    } else if (id == 2) {
        CheckAutomaticBatchSchedule(ServerSettings());
        CHubLog::CheckDayChange();
    }
}

int CHubApp::ExitInstance() {
    if (!started_) return 0;
    started_ = false;
    if (Hub().status == kHubAuthorizing || Hub().status == kHubSettling) {
        HubLogString(kTextAborted);
        AbortLines();
    }
    // A worker may start another call after the abort: after ten seconds every further second
    // aborts again, and the engine does not go before the worker has.
    for (int second = 0; worker_.joinable() && !workerDone_; ++second) {
        if (second >= 10) AbortLines();
        win32::clock::sleep_ms(1000);
    }
    JoinWorker();
    AnswerFinishedTransactions();
    for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
        if (auto* link = dynamic_cast<CWorkStationLink*>(s); link != nullptr && link->LoggedOn())
            link->LogOffNotice();
    }
    listener_.reset();
    StopLocalServers();
    StopAllTcpAgencies();
    loop_.Poll();
    uiReady_ = false;
    DiscardAllAgencyQueues(kHubErrorDown);
    AnswerFinishedTransactions();
    WriteStatistics();
    HubLogString(kTextShutdown);
    SaveHubStatistics();
    CHubLog::Close();
    CDiagLog::Close();
    CloseAllOpenBatches();
    SetupFile().Close();
    FreeCardRangeTable();
    return 0;
}

}  // namespace orlen

namespace orlen {

int CHubApp::GetTransactionPassword(Byte* out) { return TransPasswordFile().GetPassword(out); }

void CHubApp::SetProgressText(const Byte* text) {
    {
        std::lock_guard<std::mutex> hold(activityLock_);
        activity_.assign(reinterpret_cast<const char*>(text + 1), std::min<std::size_t>(text[0], 63));
    }
    UpdateStatusDisplay(0, 2);
    if (std::this_thread::get_id() == uiThread_ && ui_.HasProgressWindow())
        ui_.SetProgressWindowText(std::string(reinterpret_cast<const char*>(text + 1), text[0]));
}

CBatch* CHubApp::NextListedBatch(int advance) {
    CBatchListDialog* form = ui_.BatchListForm();
    return form ? const_cast<CBatch*>(static_cast<const CBatch*>(form->NextListedBatch(advance))) : nullptr;
}

void CHubApp::ShowBatchInList(CBatch* batch) {
    // A batch reported from a worker may be gone by the time the UI thread runs the call.
    auto show = [this](CBatch* b) {
        CBatchListDialog* form = ui_.BatchListForm();
        if (form == nullptr || !IsLiveBatch(b) || form->UpdateBatchRow(b)) return;
        CBatch* listed = ListedBatchFor(b);
        if (listed != nullptr && listed->State() != kBatchStateDelete && form->PassesShowFilter(listed))
            form->InsertBatchRow(listed);
    };
    if (std::this_thread::get_id() == uiThread_) {
        show(batch);
    } else {
        PostUiCall([show, batch] { show(batch); });
    }
}

bool CHubApp::DoExportBatchDialog(ExportSettings& settings) {
    return RunExportBatchDialog(settings, [this](CExportBatchDlg& dialog, std::uint8_t& separator, std::uint8_t& quote) {
        return ui_.RunExportDialog(dialog, separator, quote);
    });
}

void CHubApp::AskSaveFileName(const Byte* proposed, SaveFileReply& reply) {
    AskEngineSaveFileName(proposed, reply);
}

void CHubApp::OnWorkStationsSaved() {
    PostUiCall([this] { ui_.StationsSaved(); });
}

bool CHubApp::Relisten(std::uint16_t port) {
    listener_.reset();
    port_ = port;
    return StartListening();
}

std::string CHubApp::ActivityText() const {
    std::lock_guard<std::mutex> hold(activityLock_);
    return activity_;
}

}  // namespace orlen
