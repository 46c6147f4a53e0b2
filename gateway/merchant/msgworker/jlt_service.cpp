#include "jlt_service.h"

#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "capture_run.h"
#include "db/merchant_db.h"
#include "jw_log.h"
#include "registry/registry.h"
#include "setkit/pin_input.h"
#include "win32/clock.h"

namespace jlt {

namespace {

constexpr auto kHive = registry::Hive::LocalMachine;

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    std::istringstream in(text);
    while (std::getline(in, word, ',')) {
        std::istringstream trim(word);
        std::string part;
        while (trim >> part) words.push_back(part);
    }
    return words;
}

}  // namespace

CSocketThreadPool::CSocketThreadPool(int count) {
    for (int i = 0; i < count; ++i) {
        auto slot = std::make_unique<CSocketThreadSlot>();
        slot->index = i;
        slot->name = std::to_string(i);
        slots_.push_back(std::move(slot));
    }
}

CSocketThreadPool::~CSocketThreadPool() {
    // Threads still serving end within their read and close time-outs.
    for (auto& slot : slots_) slot->thread.reset();
    for (auto& slot : slots_) slot->database.Close();
}

int CSocketThreadPool::nReapFinishedSlots() {
    for (auto& slot : slots_) {
        if (slot->in_use != 1 || !slot->thread || !slot->thread->HasEnded()) continue;
        slot->start_event.Reset();
        slot->in_use = 0;
        slot->thread.reset();
    }
    return Count();
}

CSocketThreadSlot* CSocketThreadPool::FreeSlot() {
    for (auto& slot : slots_)
        if (slot->in_use == 0) return slot.get();
    return nullptr;
}

CJLTService::CJLTService(JwLog* log) : JwService(log, 10000, 7, 5000) {
    log->bSetRegLogGroup(kServiceKey);
}

CJLTService::~CJLTService() = default;

bool CJLTService::bReadServiceSettings(ServiceSettings& settings) {
    if (!registry::key_exists(kHive, kServiceKey)) {
        log_->eBarf("JLTServ", __LINE__, 100,
                    "Can't open key in Registry for [" + std::string(kServiceKey) +
                        "]. Is Path correct?");
        return false;
    }
    const std::pair<const char*, std::int64_t*> numbers[] = {
        {"PortNo", &settings.port},
        {"MaxSocketThreadsAllowed", &settings.max_threads},
        {"SocketReadTimeout", &settings.read_timeout},
        {"ThreadExitTimeout", &settings.exit_timeout},
        {"CaptureStartTime", &settings.capture_start},
        {"CaptureIntervalTime", &settings.capture_interval}};
    for (const auto& [name, value] : numbers) {
        const auto read = registry::read_integer(kHive, kServiceKey, name);
        if (!read) {
            log_->eBarf("JLTServ", __LINE__, 100,
                        "Failed to get [" + std::string(name) + "] value from Registry\n");
            return false;
        }
        *value = *read;
    }
    const auto connect = registry::read_string(kHive, kServiceKey, "SQLOpenString");
    if (!connect) {
        log_->eBarf("JLTServ", __LINE__, 100, "Failed to get [SQLOpenString] value from Registry\n");
        return false;
    }
    settings.connect = *connect;
    // Only its presence is asked for; the value is never read into memory.
    if (!registry::read_value(kHive, kServiceKey, "pin")) {
        log_->eWrite(JwLog::kDebug, 1, 534, "pin");
        return false;
    }
    if (auto address = registry::read_string(kHive, kServiceKey, "ListenAddress"))
        settings.listen_address = *address;
    if (auto peers = registry::read_string(kHive, kServiceKey, "AllowedPeers"))
        settings.allowed_peers = Words(*peers);
    return settings.max_threads > 0 && settings.port >= 0 && settings.port <= 65535;
}

bool CJLTService::bStartToolkit(setkit::ToolkitAppContext& context) {
    setkit::PinText pin;
    if (!setkit::ReadPinLine(pin, "Please enter user authentication password: ")) return false;
    const int result = setkit::Startup(
        context, {reinterpret_cast<const std::uint8_t*>(pin.text.data()), pin.text.size()},
        toolkit_);
    pin.Wipe();
    if (result == setkit::kOk) return true;
    log_->eWrite(JwLog::kError, 0, 626);
    std::fprintf(stderr, "Password failed to authenticate!\n");
    return false;
}

bool CJLTService::bCaptureDue() {
    const auto level = registry::read_integer(kHive, kServiceKey, "CaptureLevel");
    if (!level) {
        if (!registry::key_exists(kHive, kServiceKey)) {
            log_->eBarf("JLTServ", __LINE__, 100,
                        "Can't open key in Registry for [" + std::string(kServiceKey) +
                            "]. Is Path correct?");
            return false;
        }
        log_->eBarf("JLTServ", __LINE__, 100, "Failed to get [CaptureLevel] value from Registry\n");
        return true;
    }
    switch (*level) {
        case 0:
            return false;
        case 1:
            log_->eWrite(JwLog::kInformation, 0, 660);
            registry::write_integer(kHive, kServiceKey, "CaptureLevel", 0);
            return true;
        case 2:
            return true;
        default:
            log_->eWrite(JwLog::kError, 1, 658, std::to_string(*level));
            return true;
    }
}

std::int64_t CJLTService::SecondsUntil(std::int64_t hhmm) {
    const std::int64_t hour = hhmm / 100, minute = hhmm % 100;
    if (hhmm < 0 || hour > 23 || minute > 59) return -1;
    const auto now = win32::clock::local_now();
    const std::int64_t now_seconds = now.hour * 3600 + now.minute * 60 + now.second;
    std::int64_t until = hour * 3600 + minute * 60 - now_seconds;
    if (until <= 0) until += 24 * 3600;
    return until;
}

void CJLTService::vArmCaptureTimer(std::int64_t seconds) { capture_timer_.Set(seconds * 1000); }

void CJLTService::vSetFirstCaptureTimer(std::int64_t start_time, std::int64_t interval_seconds) {
    const std::int64_t until = SecondsUntil(start_time);
    if (until < 0) {
        log_->eWrite(JwLog::kError, 1, 534, "CaptureStartTime");
        vArmCaptureTimer(interval_seconds);
        return;
    }
    vArmCaptureTimer(until);
}

bool CJLTService::PeerAllowed(const std::string& address) const {
    for (const auto& peer : settings_.allowed_peers)
        if (peer == address) return true;
    return false;
}

CSocketThreadSlot* CJLTService::TakeSlot() {
    pool_->nReapFinishedSlots();
    CSocketThreadSlot* slot = pool_->FreeSlot();
    while (!slot) {
        log_->eWrite(JwLog::kError, 1, 511, pool_->CountText());
        if (win32::wait_for_one(StopEvent(), 1000) == win32::kWaitObject0) return nullptr;
        pool_->nReapFinishedSlots();
        slot = pool_->FreeSlot();
    }
    return slot;
}

bool CJLTService::StartOnSlot(CSocketThreadSlot& slot, bool capture) {
    const WorkerSettings* settings = &worker_;
    CSocketThreadSlot* target = &slot;
    try {
        slot.thread = std::make_unique<win32::Thread>([target, settings, capture]() {
            return capture ? nCaptureThread(*target, *settings) : nSocketThread(*target, *settings);
        });
    } catch (const std::system_error&) {
        log_->eWrite(JwLog::kError, 0, 512);
        slot.in_use = 0;
        return false;
    }
    slot.in_use = 1;
    slot.start_event.Set();
    return true;
}

void CJLTService::vAcceptConnection() {
    for (;;) {
        std::string peer;
        const int socket = listener_.Accept(&peer);
        if (socket < 0) return;
        if (!PeerAllowed(peer)) {
            ::close(socket);
            continue;
        }
        CSocketThreadSlot* slot = TakeSlot();
        if (!slot) {
            ::close(socket);
            return;
        }
        slot->socket = socket;
        slot->peer_address = peer;
        if (!StartOnSlot(*slot, false)) {
            ::close(slot->socket);
            slot->socket = -1;
        }
    }
}

void CJLTService::vStartCapture() {
    if (!bCaptureDue()) return;
    if (CSocketThreadSlot* slot = TakeSlot()) StartOnSlot(*slot, true);
}

bool CJLTService::bDoWork() {
    if (!bReadServiceSettings(settings_)) return true;
    log_->eWrite(JwLog::kAuditSuccess, 0, 510);
    gwodbc::CDatabase database;
    try {
        database.OpenEx(settings_.connect, kOpenOptions);
    } catch (const gwodbc::CDBException& e) {
        log_->eWrite(JwLog::kError, 1, 624, e.m_strError);
        return true;
    } catch (const std::bad_alloc&) {
        log_->eWrite(JwLog::kError, 0, 625);
        return true;
    }
    setkit::ToolkitAppContext context;
    context.hdbc = database.m_hdbc;
    if (!bStartToolkit(context)) return true;
    // Nothing is listened for before the kit can serve it.
    if (!listener_.Open(settings_.listen_address, static_cast<std::uint16_t>(settings_.port))) {
        log_->eBarf("JLTServ", __LINE__, 100,
                    "Can't listen on " + settings_.listen_address + ":" +
                        std::to_string(settings_.port));
        setkit::Shutdown(context, toolkit_);
        return true;
    }
    pool_ = std::make_unique<CSocketThreadPool>(static_cast<int>(settings_.max_threads));
    worker_.connect = settings_.connect;
    worker_.read_timeout_seconds = static_cast<int>(settings_.read_timeout);
    worker_.exit_timeout_seconds = static_cast<int>(settings_.exit_timeout);
    worker_.toolkit = toolkit_;
    worker_.stop = &StopEvent();
    const std::int64_t interval = settings_.capture_interval * 60;
    if (settings_.capture_start != 0)
        vSetFirstCaptureTimer(settings_.capture_start, interval);
    else
        vArmCaptureTimer(interval);
    listener_.BindEvent(accept_event_);
    // For whoever started it and waits to send: an operator's console or the unit's journal.
    std::printf("JLT: listening on %s port %u\n", settings_.listen_address.c_str(),
                static_cast<unsigned>(listener_.GetPort()));
    std::fflush(stdout);

    win32::Waitable* objects[] = {&capture_timer_, &accept_event_};
    while (!bShouldStop()) {
        const int which = win32::wait_for_any(objects, 1000);
        if (which == 0) {
            vStartCapture();
            vArmCaptureTimer(interval);
        } else if (which == 1) {
            vAcceptConnection();
        }
    }
    listener_.Close();
    pool_.reset();
    setkit::Shutdown(context, toolkit_);
    database.Close();
    return false;
}

std::string CJLTService::UnitServiceLines() const {
    // The unit hands the PIN to the prompt from an owner-only file of the operator's.
    const auto pin_file = registry::read_string(kHive, kServiceKey, "PinFile");
    return pin_file ? "StandardInput=file:" + *pin_file + "\n" : std::string();
}

}  // namespace jlt
