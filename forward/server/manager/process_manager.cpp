#include "manager/process_manager.h"

#include <unistd.h>

#include <algorithm>

#include "config/legacy_migration.h"
#include "net/loop.h"
#include "win32/clock.h"
#include "win32/file_names.h"
#include "win32/process.h"
#include "win32/program_folder.h"

namespace fwd {

PROCESS_MANAGER::PROCESS_MANAGER(ServerParts& parts) : parts_(parts) {}

PROCESS_MANAGER::~PROCESS_MANAGER() {
    if (state_ != kStateShutdown && config_) Shutdown();
}

bool PROCESS_MANAGER::OnStart() {
    state_ = kStateInitializing;
    ResetCheckpoint();
    SetStatus(kServiceStartPending, 0, 60000);
    CreateScheduler();
    StartUpServer();
    SetStatus(kServiceRunning, 0, 0);
    return true;
}

void PROCESS_MANAGER::OnStop() {
    ResetCheckpoint();
    SetStatus(kServiceStopPending, 0, 3000);
    RequestStop();
    CheckStopped();
}

void PROCESS_MANAGER::OnRunEnd() { DestroyScheduler(); }

void PROCESS_MANAGER::CreateScheduler() {
    scheduler_ = std::make_unique<CSchedulerWnd>();
    net::Loop* loop = GetLoop();
    if (!loop) return;  // the caller ticks it
    struct Ticker {
        static void Arm(PROCESS_MANAGER* self, net::Loop* loop) {
            self->tick_timer_ = loop->SetTimer(kSchedulerTickMs, [self, loop] {
                if (!self->scheduler_) return;
                self->scheduler_->Tick();
                if (self->scheduler_) Arm(self, loop);
            });
        }
    };
    Ticker::Arm(this, loop);
}

void PROCESS_MANAGER::DestroyScheduler() {
    if (net::Loop* loop = GetLoop(); loop && tick_timer_) loop->KillTimer(tick_timer_);
    tick_timer_ = 0;
    scheduler_.reset();
}

void PROCESS_MANAGER::StartUpServer() {
    if (state_ != kStateInitializing && state_ != kStateShutdown) return;
    InitializeServer();
    DatabaseLogin();
}

void PROCESS_MANAGER::InitializeServer() {
    stop_flag_ = false;
    config_ = std::make_unique<CServerConfiguration>();
    config_->SetEventSink(GetEventSink());
    if (!config_->HasSequenceNumber() && LegacyConfigurationExists())
        MigrateLegacyConfiguration(*config_);
    config_->EnsureDefaults();
    config_->CompactPosports();
    config_->CompactStores();
    mode_ = config_->GetMode();
    current_pipe_ = config_->GetPaymentPipesCurrent();
    sequence_ = std::make_unique<SequenceGenerator>(*config_, GetEventSink());
    records_ = {sequence_.get(), config_.get()};
    posport_context_.config = config_.get();
    posport_context_.scheduler = scheduler_.get();
    posport_context_.events = GetEventSink();
    posport_context_.complete = [this](std::unique_ptr<CTransactionRecord> record) {
        parts_.CompleteTransaction(std::move(record));
    };
    intervals_ = config_->GetIntervals();
    posport_context_.start_devices_pause_ms = intervals_.start_devices_pause_ms;
    batch_context_.config = config_.get();
    batch_context_.intervals = intervals_;
    batch_context_.scheduler = scheduler_.get();
    batch_context_.events = GetEventSink();
    batch_context_.log_settlement = [this](const SettlementValues& row) {
        parts_.LogSettlement(row);
    };
    batch_context_.log_bad = [this](const CTransactionRecord& item, std::string_view code,
                                    std::string_view text) {
        parts_.LogBadTransaction(item, code, text);
    };
    batches_ = std::make_unique<CBatchManager>(batch_context_);
    posports_ = std::make_unique<PosportManager>(posport_context_);
    stores_ = std::make_unique<StoreManager>(*batches_, *posports_);
    pipe_ = std::make_unique<CPipeChecker>(*batches_, *posports_);
    records_.batches = stores_.get();
    parts_.Create(*this);
    parts_created_ = true;
}

void PROCESS_MANAGER::Retry(std::int64_t delay_ms) {
    scheduler_->Schedule(kTaskOrdinary, delay_ms, [this] { ResumeState(); });
}

void PROCESS_MANAGER::DatabaseLogin() {
    state_ = kStateDatabaseLogin;
    if (stop_flag_) {
        Shutdown();
        return;
    }
    switch (parts_.DatabaseLogin()) {
        case 0:
            CheckDBCapacity();
            RunDBTool();
            InitializePosportPipe();
            break;
        case 1:
        case 2:
        case 4:  // the database lacks tables
            state_ = kStateError;
            break;
        default:
            Retry(kLoginRetryMs);
            break;
    }
}

void PROCESS_MANAGER::InitializePosportPipe() {
    state_ = kStateInitializingPipe;
    sequence_->Reserve();
    if (parts_.InitializeSource() != 2) {
        state_ = kStateError;
        return;
    }
    posports_->InitializeDevices();
    posports_->StartDevices();
    stores_->CollectPosports();
    stores_->OpenFirstBatches();
    CheckPosportPipe();
}

void PROCESS_MANAGER::CheckPosportPipe() {
    if (stop_flag_ || restart_flag_) {
        Shutdown();
        return;
    }
    state_ = kStateCheckingPipe;
    if (stores_->GetStatus() != 2 && config_->GetValidStoreCount() != 0) {
        Retry(intervals_.start_step_ms);
        return;
    }
    if (config_->GetStartupClean() != 0 && mode_ == 0) {
        pipe_->Start();
        CleanBatches();
    } else {
        ProcessTransactions();
    }
}

void PROCESS_MANAGER::CleanBatches() {
    state_ = kStateCleaningBatches;
    if (!pipe_->IsRunning() && !posports_->AnyPosportBusy())
        ProcessTransactions();
    else
        Retry(intervals_.start_step_ms);
}

void PROCESS_MANAGER::ProcessTransactions() {
    state_ = kStateProcessing;
    posports_->AcceptTransactions();
    if (stop_flag_ || restart_flag_) CloseTransactions();
}

void PROCESS_MANAGER::CheckDBCapacity() {
    const std::int32_t total = parts_.GetDBVolumeParam();
    const std::int32_t age = parts_.GetDBAgeParam();
    if (!config_) return;
    if ((total != -1 && config_->GetUtilizeVolume() != 0 && total > config_->GetVolumeWarn()) ||
        (age != -1 && config_->GetUtilizeAge() != 0 && age > config_->GetAgeWarn()))
        GetEventSink()({kEventCapacity, kEventWarning, "[PROCESS_MANAGER:CheckDBCapacity]", {}});
    scheduler_->Schedule(kTaskOrdinary, kCapacityCheckMs, [this] { CheckDBCapacity(); });
}

std::vector<std::string> PROCESS_MANAGER::DBToolPaths() {
    if (config_) {
        const std::string set = config_->GetServerText("", "DBToolPath");
        if (!set.empty()) return {win32::map_file_name(set)};
    }
    // Written for Windows as "dbtool.exe" beside the server: the program is DBTOOL there. The
    // build keeps the server in forward/server/tessaro/ and the utility in forward/reports/dbtool/.
    const std::string folder = win32::program_folder();
    return {win32::map_file_name(folder + "dbtool"),
            win32::map_file_name(folder + "../../reports/dbtool/dbtool")};
}

void PROCESS_MANAGER::RunDBTool() {
    const std::vector<std::string> paths = DBToolPaths();
    const auto started = std::find_if(paths.begin(), paths.end(), [](const std::string& path) {
        return ::access(path.c_str(), X_OK) == 0 &&
               win32::start_detached(path, {"dbtool", "-check"});
    });
    if (started == paths.end()) {
        std::string tried;
        for (const auto& path : paths) tried += (tried.empty() ? "" : ", ") + path;
        GetEventSink()({kEventNoDbTool, kEventWarning, "[PROCESS_MANAGER:RunDBTool]", {tried}});
    }
    const auto now = win32::clock::local_now();
    const std::int64_t next =
        (86459 - (now.hour * 3600 + now.minute * 60 + now.second)) * std::int64_t{1000};
    scheduler_->Schedule(kTaskOrdinary, next, [this] { RunDBTool(); });
}

void PROCESS_MANAGER::CloseTransactions() {
    state_ = kStateClosingTransactions;
    posports_->RefuseTransactions();
    Retry(intervals_.step_ms);
}

void PROCESS_MANAGER::FinishCloseTransactions() {
    state_ = kStateClosingTransactions;
    if (posports_->AnyPosportBusy() || parts_.HasPendingReplies()) {
        Retry(intervals_.step_ms);
        return;
    }
    stores_->CloseAll();
    CloseBatches();
}

void PROCESS_MANAGER::CloseBatches() {
    state_ = kStateClosingBatches;
    if (stores_->GetStatus() == 4)
        Shutdown();
    else
        Retry(intervals_.step_ms);
}

void PROCESS_MANAGER::Shutdown() {
    if (scheduler_) scheduler_->RemoveKind(kTaskOrdinary);
    if (posports_) posports_->StopDevices();
    if (parts_created_) parts_.Destroy();
    parts_created_ = false;
    records_.batches = nullptr;
    pipe_.reset();
    stores_.reset();
    batches_.reset();
    posports_.reset();
    records_ = {};
    sequence_.reset();
    config_.reset();
    state_ = kStateShutdown;
}

void PROCESS_MANAGER::ResumeState() {
    switch (state_) {
        case kStateDatabaseLogin:
            DatabaseLogin();
            break;
        case kStateCheckingPipe:
            CheckPosportPipe();
            break;
        case kStateCleaningBatches:
            CleanBatches();
            break;
        case kStateClosingTransactions:
            FinishCloseTransactions();
            break;
        case kStateClosingBatches:
            CloseBatches();
            break;
        default:
            break;
    }
}

void PROCESS_MANAGER::RestartServer() {
    restart_flag_ = true;
    if (state_ == kStateProcessing)
        CloseTransactions();
    else if (state_ == kStateError)
        Shutdown();
    WaitRestart();
}

void PROCESS_MANAGER::WaitRestart() {
    if (state_ == kStateShutdown) {
        if (stop_flag_) return;
        restart_flag_ = false;
        StartUpServer();
        return;
    }
    if (scheduler_) scheduler_->Schedule(kTaskOutlivesStop, intervals_.step_ms, [this] { WaitRestart(); });
}

void PROCESS_MANAGER::RequestStop() {
    stop_flag_ = true;
    if (state_ == kStateProcessing)
        CloseTransactions();
    else if (state_ == kStateError)
        Shutdown();
}

void PROCESS_MANAGER::CheckStopped() {
    if (state_ == kStateShutdown)
        SignalStop();
    else if (scheduler_)
        scheduler_->Schedule(kTaskOutlivesStop, intervals_.step_ms, [this] { CheckStopped(); });
    SetStatus(kServiceStopPending, 0, 3000);
}

int PROCESS_MANAGER::GetReportedState() const {
    if (state_ != kStateProcessing) return state_;
    if (!parts_.DatabaseConnected()) return kStateDatabaseNotConnected;
    if (posports_ && !posports_->IsAccepting()) return kStateNotAccepting;
    return state_;
}

}  // namespace fwd
