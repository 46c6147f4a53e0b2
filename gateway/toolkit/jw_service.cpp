#include "jw_service.h"

#include <strings.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>

#include "jw_log.h"
#include "registry/registry.h"
#include "service/service.h"
#include "service/systemd.h"
#include "win32/clock.h"

namespace {

constexpr auto kHive = registry::Hive::LocalMachine;

std::int64_t NowSeconds() { return win32::clock::elapsed_ms() / 1000; }

std::string LastErrorText(const char* operation) {
    char text[512];
    vJwGetLastError(operation, text, 0);
    return text;
}

// The last percents written, shared by every indicator of the process.
long g_last_progress = -1;
long g_last_ui_percent = -1;

}  // namespace

JwTaskStatus::JwTaskStatus(JwLog* log) : start_seconds_(NowSeconds()), log_(log) {}

JwTaskStatus::JwTaskStatus(const char* product, const char* task, JwLog* log)
    : product_(product ? product : ""),
      task_(task ? task : ""),
      start_seconds_(NowSeconds()),
      log_(log) {
    if (!bOpen() && log_)
        log_->eWrite(JwLog::kAuditFailure, 1, 610, LastErrorText("bK7RegOpenTask"));
}

bool JwTaskStatus::bOpen() {
    const std::string task_key = "SOFTWARE\\Vostrane\\" + product_ + "\\" + task_;
    key_.clear();
    if (registry::key_exists(kHive, task_key + "\\CurrentVersion"))
        key_ = task_key + "\\CurrentVersion";
    else if (registry::key_exists(kHive, task_key))
        key_ = task_key;
    if (key_.empty()) {
        if (log_) log_->eWrite(JwLog::kAuditFailure, 1, 611, "bK7RegOpenTask() failed");
        return false;
    }
    if (const auto frequency = registry::read_integer(kHive, key_, "UIUpdateFreq")) {
        update_frequency_ = static_cast<unsigned long>(*frequency);
        if (update_frequency_ == 0) {
            if (log_) log_->eWrite(JwLog::kAuditFailure, 1, 611, "m_lUpdateFreq == 0");
            enabled_ = false;
        }
    }
    return true;
}

std::string JwTaskStatus::RunningTimeText(std::int64_t seconds) {
    char text[96];
    std::snprintf(text, sizeof text, "%lld Days %02lld Hours %02lld Mins. %02lld Secs.  ",
                  static_cast<long long>(seconds / 86400),
                  static_cast<long long>(seconds / 3600 % 24),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

bool JwTaskStatus::bUpdateTaskStatus(eTaskStatus state, const char* text) {
    if (!enabled_) return true;
    const std::int64_t running = NowSeconds() - start_seconds_;
    if (key_.empty()) {
        if (log_)
            log_->eWrite(JwLog::kDebug, 1, 611,
                         "Service status update attempted where registry key is not open");
        return false;
    }
    if (state == state_ && update_frequency_ != 0 &&
        running % static_cast<std::int64_t>(update_frequency_) != 0)
        return true;
    state_ = state;
    const std::string status = RunningTimeText(running) + (text ? text : "");
    if (!registry::write_string(kHive, key_, "UIStatusString", status) ||
        !registry::write_integer(kHive, key_, "UIStatusIcon", static_cast<std::int64_t>(state))) {
        if (log_) log_->eWrite(JwLog::kAuditFailure, 1, 611, LastErrorText("bK7RegRefreshStatus"));
        return false;
    }
    return true;
}

JwStatusIndicator::JwStatusIndicator(const char* key_path, long start, long end)
    : key_(key_path ? key_path : ""), end_(end), start_(start), last_(start) {
    refresh_ = bGetUpdateRefresh();
    step_ = static_cast<float>(end_ - start_) * static_cast<float>(refresh_) * 0.01f;
    factor_ = end_ != start_ ? 100.0f / static_cast<float>(end_ - start_) : 0.0f;
    registry::write_integer(kHive, key_, "Progress", 0);
    registry::write_string(kHive, key_, "StatusMsg", "");
}

long JwStatusIndicator::bGetUpdateRefresh() {
    const auto value = registry::read_integer(kHive, key_, "UpdateRefresh");
    return value ? static_cast<long>(*value) : 10;
}

void JwStatusIndicator::vUpdateStatus(long value) {
    if (static_cast<float>(value) > static_cast<float>(last_) + step_) {
        g_last_progress = static_cast<long>(static_cast<float>(value) * factor_);
        registry::write_integer(kHive, key_, "Progress", g_last_progress);
        last_ = value;
    }
    if (value == end_ && g_last_progress != 100) {
        g_last_progress = 100;
        registry::write_integer(kHive, key_, "Progress", 100);
    }
}

void JwStatusIndicator::vUpdateUICurrentStatus(long value) {
    if (value == end_) {
        registry::write_string(kHive, key_, "UICurrentStatus", "COMPLETE");
        return;
    }
    if (static_cast<float>(value) > static_cast<float>(last_) + step_) {
        g_last_ui_percent = static_cast<long>(static_cast<float>(value) * factor_);
        last_ = value;
    }
    char text[64];
    std::snprintf(text, sizeof text, "RUNNING - %ld%% complete", std::max(g_last_ui_percent, 0L));
    registry::write_string(kHive, key_, "UICurrentStatus", text);
}

void JwStatusIndicator::vUpdateProgressInd(long percent) {
    registry::write_integer(kHive, key_, "Progress", percent);
}

void JwStatusIndicator::vUpdateStatusMsg(const char* text) {
    registry::write_string(kHive, key_, "StatusMsg", text ? text : "");
}

JwService::JwService(JwLog* log, unsigned long stop_wait_ms, unsigned controls_accepted,
                     unsigned wait_hint_ms)
    : ControlledService(&MainServiceThread, controls_accepted, wait_hint_ms),
      task_status_(log),
      log_(log),
      stop_wait_ms_(stop_wait_ms) {}

JwService::~JwService() = default;

unsigned JwService::MainServiceThread(void* service) {
    static_cast<JwService*>(service)->bGoToWork();
    return 1;
}

bool JwService::bInitStatusUpdate(const char* task, const char* product) {
    status_update_ = true;
    task_status_.vSetTask(task ? task : "");
    task_status_.vSetProduct(product ? product : "");
    return task_status_.bOpen() && task_status_.bUpdateTaskStatus(0, nullptr);
}

bool JwService::Initialize(const char* service_name, const char* product) {
    bool result = true;
    if (product) result = bInitStatusUpdate(service_name, product);
    ControlledService::Initialize(service_name ? service_name : "");
    return result;
}

bool JwService::bShouldStop() {
    if (!running_.IsSet() && !stop_event_.IsSet()) {
        win32::Waitable* either[] = {&stop_event_, &running_};
        win32::wait_for_any(either, win32::kInfinite);
    }
    return stop_event_.IsSet();
}

bool JwService::bGoToWork() {
    if (!bPreRun()) {
        log_->eWrite(JwLog::kAuditFailure, 0, 501);
        return false;
    }
    log_->eWrite(JwLog::kAuditSuccess, 0, 500);
    bDoWork();
    bPostRun();
    return true;
}

void JwService::OnStop() {
    stop_event_.Set();
    char wait[16];
    std::snprintf(wait, sizeof wait, "%05lu", stop_wait_ms_);
    win32::Thread* thread = ServiceThread();
    const bool ended =
        !thread || win32::wait_for_one(*thread, static_cast<std::int64_t>(stop_wait_ms_)) ==
                       win32::kWaitObject0;
    if (ended) {
        log_->eWrite(JwLog::kSuccess, 1, 503, wait);
        exit_success_ = true;
    } else {
        log_->eWrite(JwLog::kError, 1, 502, wait);
        exit_success_ = false;
    }
    if (status_update_) task_status_.bUpdateTaskStatus(0, "Stopped");
}

void JwService::OnPause() {
    log_->eWrite(JwLog::kInformation, 0, 505);
    running_.Reset();
}

void JwService::OnContinue() {
    running_.Set();
    log_->eWrite(JwLog::kInformation, 0, 506);
}

bool JwService::bRunwithoutSCM(int argc, char** argv, const char* service_name,
                               const char* product) {
    if (argc < 2 || !argv[1]) return true;
    const std::string name = service_name ? service_name : "";
    const char* command = argv[1];
    if (strcasecmp(command, "install") == 0) {
        const std::string display = argc > 2 && argv[2] ? argv[2] : name;
        char path[513] = {};
        const ssize_t n = ::readlink("/proc/self/exe", path, 512);
        if (n <= 0) {
            std::fputs("Install failed, please see Application Log for details\n", stderr);
            log_->eWrite(JwLog::kError, 2, 511, name, LastErrorText("GetModuleFileName"));
            return false;
        }
        if (service::install_unit(service::unit_settings(), name, display,
                                  std::string(path, static_cast<std::size_t>(n)),
                                  UnitServiceLines())) {
            log_->eWrite(JwLog::kAuditSuccess, 1, 507, name);
            return true;
        }
        std::fputs("Install failed, please see Application Log for details\n", stdout);
        log_->eWrite(JwLog::kError, 1, 508, name);
        return false;
    }
    if (strcasecmp(command, "remove") == 0) {
        if (service::remove_unit(service::unit_settings(), name)) {
            log_->eWrite(JwLog::kAuditSuccess, 1, 509, name);
            return true;
        }
        std::fputs("Removing failed, please see Application Log for details\n", stdout);
        log_->eWrite(JwLog::kError, 1, 510, name);
        return false;
    }
    if (strcasecmp(command, "run") != 0) return true;
    if (product && !bInitStatusUpdate(name.c_str(), product)) {
        std::fputs("Error updating service status in registry!\n", stderr);
        return false;
    }
    // The console run takes the same controls as the service: the work on its own thread.
    auto process = std::make_shared<service::ServiceProcess>(true);
    auto result = std::make_shared<bool>(false);
    AdoptServiceThread(std::make_unique<win32::Thread>([this, process, result] {
        *result = bGoToWork();
        process->Stopped();
        return 1u;
    }));
    process->Run([&](int signal) {
        if (signal == SIGUSR1) {
            HandleControl(kControlPause);
        } else if (signal == SIGUSR2) {
            HandleControl(kControlContinue);
        } else {
            HandleControl(kControlStop);
            process->Stopped();
        }
    });
    if (!ServiceThread()->HasEnded()) return false;
    ServiceThread()->Join();
    return *result;
}
