#include "tessaro/tessaro_parts.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <future>

#include "config/store_lookup.h"
#include "intake/session_table.h"
#include "posport/posport_manager.h"
#include "win32/clock.h"

namespace fwd {

TessaroParts::~TessaroParts() { StopDatabase(); }

void TessaroParts::Create(PROCESS_MANAGER& server) {
    server_ = &server;
    alive_ = std::make_shared<bool>(true);
    database_config_ = std::make_unique<CServerConfiguration>();
    database_config_->SetEventSink(server.GetEventSink());
    log_ = std::make_unique<LOG_MANAGER>(*this);
    // Without a loop of its own the caller runs everything on one thread.
    if (server.GetLoop()) {
        database_ = std::make_unique<net::Loop>();
        logons_ = std::make_unique<net::Loop>();
    }
    source_ = std::make_unique<PSource>(*server.GetLoop(), *this);
    server.GetRecordContext().lookup = this;
    // Every start and restart ends the sessions and takes the groups anew.
    SessionTable().ClearSessions();
    SessionTable().ReloadGroups(Config());
}

std::int32_t TessaroParts::BeginSession(CTransactionMessage& message, const std::string& address) {
    return SessionTable().BeginSession(message, address);
}

void TessaroParts::BeginSessionThen(CTransactionMessage message, const std::string& address,
                                    std::function<void(std::int32_t, CTransactionMessage&)> done) {
    if (!logons_) {
        IntakeHost::BeginSessionThen(std::move(message), address, std::move(done));
        return;
    }
    net::Loop* loop = server_->GetLoop();
    logons_->Post([loop, message, address, done = std::move(done),
                   alive = std::weak_ptr<bool>(alive_)]() mutable {
        const std::int32_t status = SessionTable().BeginSession(message, address);
        loop->Post([status, message, done = std::move(done), alive]() mutable {
            if (auto still = alive.lock(); still && *still) done(status, message);
        });
    });
}

std::int32_t TessaroParts::EndSession(CTransactionMessage& message, const std::string& address) {
    return SessionTable().EndSession(message, address);
}

std::int32_t TessaroParts::CheckRequest(CTransactionMessage& message, const std::string& address) {
    return SessionTable().CheckRequest(
        message, address, [this](std::string_view merchant, std::string_view store) {
            return FindStore(Config(), merchant, store);
        });
}

bool TessaroParts::LookupTransaction(CTransactionRecord& record, std::string_view sequence) {
    bool found = false;
    OnDatabase([&] {
        found = log_->LookupTransaction(record, sequence);
        connected_ = log_->IsConnected();
    });
    return found;
}

void TessaroParts::StopDatabase() {
    if (!database_) return;
    database_->Call([] {});
    database_.reset();
}

void TessaroParts::Destroy() {
    logons_.reset();
    StopDatabase();
    RunLogged();
    if (alive_) *alive_ = false;
    if (server_) server_->GetRecordContext().lookup = nullptr;
    source_.reset();
    log_.reset();
    database_config_.reset();
    connected_ = false;
}

void TessaroParts::OnDatabase(const std::function<void()>& work) {
    if (database_)
        database_->Call(work);
    else
        work();
}

int TessaroParts::DatabaseLogin() {
    int result = 0;
    OnDatabase([&] {
        result = log_->LogonDatabase();
        ReplayKept();
    });
    if (result == 4) {
        std::fprintf(stderr,
                     "Tessaro Server: the database of data source \"%s\" lacks the tables %s: "
                     "no transactions are taken\n",
                     GetDatasourceName().c_str(), log_->MissingTables().c_str());
        std::fflush(stderr);
    }
    return result;
}

int TessaroParts::InitializeSource() {
    const int result = source_->Initialize();
    if (result == -1 && !source_->ListenFailure().empty()) {
        std::fprintf(stderr,
                     "Tessaro Server: cannot listen on the transaction %s: no transactions are "
                     "taken\n",
                     source_->ListenFailure().c_str());
        std::fflush(stderr);
    }
    return result;
}

// On the database thread: the kept statements a second apart on the platform clock; whatever is
// logged meanwhile waits behind them.
void TessaroParts::ReplayKept() {
    while (log_->Replaying()) {
        log_->ReplayStep();
        if (log_->Replaying()) win32::clock::sleep_ms(kReplayStepMs);
    }
    connected_ = log_->IsConnected();
}

void TessaroParts::ReconnectLater() {
    net::Loop* loop = server_ ? server_->GetLoop() : nullptr;
    if (!loop) return;
    loop->Post([this, alive = std::weak_ptr<bool>(alive_)] {
        auto still = alive.lock();
        if (!still || !*still || !server_->GetScheduler()) return;
        server_->GetScheduler()->Schedule(kTaskOrdinary, kReconnectMs, [this, alive] {
            auto again = alive.lock();
            if (!again || !*again || !database_) return;
            database_->Post([this] {
                log_->ReconnectDatabase();
                ReplayKept();
            });
        });
    });
}

int TessaroParts::LogTransaction(CTransactionRecord& record) {
    if (!database_) {
        const int result = log_->LogTransaction(record);
        connected_ = log_->IsConnected();
        return result;
    }
    database_->Post([this, logged = LoggedFrom(record)] {
        log_->LogTransaction(logged);
        connected_ = log_->IsConnected();
    });
    return 0;
}

void TessaroParts::LogSettlement(const SettlementValues& row) {
    const auto work = [this, row] {
        log_->LogSettlement(row);
        connected_ = log_->IsConnected();
    };
    if (database_)
        database_->Post(work);
    else
        work();
}

std::int32_t TessaroParts::GetDBAgeParam() {
    std::int32_t age = -1;
    OnDatabase([&] { age = log_->GetDBAgeParam(); });
    return age;
}

std::int32_t TessaroParts::GetDBVolumeParam() {
    std::int32_t total = -1;
    OnDatabase([&] { total = log_->GetDBVolumeParam(); });
    return total;
}

void TessaroParts::LogBadTransaction(const CTransactionRecord& item, std::string_view code,
                                     std::string_view text) {
    const auto work = [this, batch = item.GetBatchID(), group = item.GetGroupID(),
                       draft = item.GetDraftID(), code = std::string(code),
                       text = std::string(text)] {
        log_->LogBadTransaction(batch, group, draft, code, text);
        connected_ = log_->IsConnected();
    };
    if (database_)
        database_->Post(work);
    else
        work();
}

void TessaroParts::LogTransactionThen(CTransactionRecord& record, bool completed,
                                      std::function<void(bool)> then) {
    if (!database_) {
        const int result = log_->LogTransaction(record, completed);
        connected_ = log_->IsConnected();
        then(result != kLogNotKept);
        return;
    }
    ++pending_replies_;
    net::Loop* loop = server_->GetLoop();
    database_->Post([this, loop, alive = std::weak_ptr<bool>(alive_), logged = LoggedFrom(record),
                     completed, then = std::move(then)]() mutable {
        const bool kept = log_->LogTransaction(logged, completed) != kLogNotKept;
        connected_ = log_->IsConnected();
        {
            std::lock_guard lock(logged_mutex_);
            logged_.push_back([then = std::move(then), kept] { then(kept); });
        }
        loop->Post([this, alive] {
            if (auto still = alive.lock(); still && *still) RunLogged();
        });
    });
}

void TessaroParts::RunLogged() {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(logged_mutex_);
        ready.swap(logged_);
    }
    for (auto& then : ready) {
        --pending_replies_;
        then();
    }
}

void TessaroParts::LogMessage(std::uint32_t id, std::string_view location, int type,
                              const std::vector<std::string>& strings) {
    OnDatabase([&] {
        log_->LogMessage(id, location, type, strings);
        connected_ = log_->IsConnected();
    });
}

bool TessaroParts::ReportEvent(const EventReport& report) {
    if (!log_) return false;
    OnDatabase([&] {
        log_->LogMessage(report.id, report.location, report.type, report.strings);
        connected_ = log_->IsConnected();
    });
    return true;
}

void TessaroParts::CompleteTransaction(std::unique_ptr<CTransactionRecord> record) {
    if (source_) source_->CompleteTransaction(std::move(record));
}

CarrierDevice* TessaroParts::ChoosePosportDevice(CTransactionRecord& record) {
    return server_->GetPosportManager()->ChoosePosportDevice(record);
}

void TessaroParts::QueueTransaction(CarrierDevice& device,
                                    std::unique_ptr<CTransactionRecord> record) {
    // Every device the manager hands out is one of its posports.
    static_cast<POSPORT&>(device).QueueTransaction(std::move(record));
}

std::string TessaroParts::FilesFolder() {
    if (const char* dir = std::getenv("ZOV_DATA_DIR"); dir && *dir) return std::string(dir) + "/";
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "./";
    const std::string program(path, static_cast<std::size_t>(n));
    return program.substr(0, program.rfind('/') + 1);
}

void TessaroServer::ProcessTransactions() {
    PROCESS_MANAGER::ProcessTransactions();
    if (GetState() != kStateProcessing) return;
    std::printf("Tessaro Server: Processing Transactions on port %d\n",
                static_cast<int>(GetConfiguration()->GetTransactionPort()));
    std::fflush(stdout);
}

// Every so often while the batches settle, so that a long wait shows it is still under way.
constexpr std::int64_t kProgressEveryMs = 10000;

void TessaroServer::Progress(const std::string& text) {
    std::printf("Tessaro Server: %s: %s\n", StopRequested() ? "stopping" : "restarting",
                text.c_str());
    std::fflush(stdout);
    shown_at_ms_ = win32::clock::elapsed_ms();
}

void TessaroServer::CloseTransactions() {
    closing_ = true;
    closed_shown_ = 0;
    Progress("new transactions are refused; the transactions under way are finished first");
    PROCESS_MANAGER::CloseTransactions();
}

void TessaroServer::CloseBatches() {
    const StoreManager* stores = GetStoreManager();
    const std::size_t all = stores ? stores->GetControllerCount() : 0;
    const std::size_t closed = stores ? stores->GetClosedCount() : 0;
    const bool first = GetState() != kStateClosingBatches;
    if (closing_ && all != 0 &&
        (first || closed != closed_shown_ ||
         win32::clock::elapsed_ms() - shown_at_ms_ >= kProgressEveryMs)) {
        closed_shown_ = closed;
        Progress("the stores' batches are closed and settled: " + std::to_string(closed) +
                 " of " + std::to_string(all) + " done");
    }
    PROCESS_MANAGER::CloseBatches();
}

void TessaroServer::Shutdown() {
    const bool closing = GetState() != kStateShutdown && (closing_ || StopRequested());
    PROCESS_MANAGER::Shutdown();
    if (closing) {
        std::printf("Tessaro Server: %s\n",
                    StopRequested() ? "stopped" : "closed; starting again");
        std::fflush(stdout);
    }
    closing_ = false;
}

bool TessaroServer::OnStart() {
    const bool started = PROCESS_MANAGER::OnStart();
    listener_.Start([this](CStreamSocket& connection) {
        CAdminSession session(admin_, SessionTable());
        return session.Run(&connection);
    });
    return started;
}

void TessaroServer::OnStop() {
    admin_.Stopping();
    listener_.StopListener();
    PROCESS_MANAGER::OnStop();
}

void TessaroServer::OnRunEnd() {
    admin_.Stopping();
    listener_.StopListener();
    listener_.Wait();
    PROCESS_MANAGER::OnRunEnd();
}

void TessaroAdmin::Stopping() {
    std::lock_guard lock(mutex_);
    stopping_ = true;
}

bool TessaroAdmin::OnLoop(std::function<void()> work) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    {
        // Whatever is posted before the stop runs before the end of the run is posted.
        std::lock_guard lock(mutex_);
        net::Loop* loop = server_.GetLoop();
        if (stopping_ || !loop) return false;
        loop->Post([work = std::move(work), done] {
            work();
            done->set_value();
        });
    }
    finished.wait();
    return true;
}

std::int32_t TessaroAdmin::GetReportedState() {
    std::int32_t state = server_.GetState();
    OnLoop([&] { state = server_.GetReportedState(); });
    return state;
}

std::int32_t TessaroAdmin::GetStartupMode() {
    std::int32_t mode = -1;
    OnLoop([&] { mode = server_.GetMode(); });
    return mode;
}

std::int32_t TessaroAdmin::GetStartupPaymentPipe() {
    std::int32_t pipe = -1;
    OnLoop([&] { pipe = server_.GetCurrentPaymentPipe(); });
    return pipe;
}

void TessaroAdmin::AcceptTransactions() {
    OnLoop([this] {
        if (PosportManager* posports = server_.GetPosportManager()) posports->AcceptTransactions();
    });
}

void TessaroAdmin::RefuseTransactions() {
    OnLoop([this] {
        if (PosportManager* posports = server_.GetPosportManager()) posports->RefuseTransactions();
    });
}

void TessaroAdmin::SettleAll() {
    OnLoop([this] {
        if (CBatchManager* batches = server_.GetBatchManager()) batches->SettleAll();
    });
}

void TessaroAdmin::SettleLostBatches() {
    OnLoop([this] {
        if (CPipeChecker* pipe = server_.GetPipeChecker()) pipe->Start();
    });
}

void TessaroAdmin::RestartServer() {
    OnLoop([this] { server_.RestartServer(); });
}

bool TessaroAdmin::ListDataSources(std::string& text) {
    CDatabaseConnection connection;
    return connection.ListDataSources(text);
}

}  // namespace fwd
