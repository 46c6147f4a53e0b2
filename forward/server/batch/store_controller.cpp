#include "batch/store_controller.h"

#include <algorithm>

#include "win32/clock.h"

namespace fwd {

StoreController::StoreController(long store, CBatchManager& batches, PosportManager& posports)
    : store_(store), batches_(batches), posports_(posports) {}

StoreController::~StoreController() { *alive_ = nullptr; }

void StoreController::ScheduleStep(std::int64_t delay_ms) {
    std::weak_ptr<StoreController*> alive = alive_;
    batches_.Context().scheduler->Schedule(kTaskOrdinary, delay_ms, [alive] {
        if (auto self = alive.lock(); self && *self) (*self)->Step();
    });
}

void StoreController::CollectPosports() {
    state_ = kControllerOpening;
    slots_.clear();
    for (std::size_t i = 0; i < posports_.GetDeviceCount(); ++i) {
        POSPORT* device = posports_.GetDevice(i);
        if (device->ServesStore(store_)) slots_.push_back({device->GetPosportId(), device, nullptr, {}, nullptr, {}});
    }
    ScheduleStep(batches_.Context().intervals.controller_first_step_ms);
}

Batch* StoreController::OpenBatch(Slot& slot) {
    Batch* batch = batches_.NewBatch();
    batch->SetStore(store_, slot.device);
    batch->Open();
    return batch;
}

void StoreController::OpenFirstBatches() {
    for (Slot& slot : slots_) {
        // A batch a crash left open is settled as a stop would have settled it.
        for (std::int32_t id : batches_.LeftOpen(store_, slot.posport_id)) {
            Batch* left = batches_.NewBatch();
            left->SetStore(store_, slot.device);
            left->Resume(id);
            QueueForSettlement(left);
        }
        slot.next = OpenBatch(slot);
    }
}

std::int32_t StoreController::CurrentBatchId(int posport) const {
    for (const Slot& slot : slots_)
        if (slot.posport_id == posport && slot.current) return slot.current->GetBatchId();
    return -1;
}

std::int32_t StoreController::CurrentGroupId(int posport) const {
    for (const Slot& slot : slots_)
        if (slot.posport_id == posport && slot.current_group)
            return slot.current_group->GetGroupId();
    return -1;
}

Batch* StoreController::FindCurrentBatch(std::int32_t batch_id) const {
    for (const Slot& slot : slots_)
        if (slot.current && slot.current->GetBatchId() == batch_id) return slot.current;
    return nullptr;
}

void StoreController::Step() {
    switch (state_) {
        case kControllerOpening:
            if (std::all_of(slots_.begin(), slots_.end(), [](const Slot& s) {
                    return s.next && s.next->GetBatchState() == kBatchOpen;
                })) {
                for (Slot& slot : slots_) {
                    slot.next_group = std::make_unique<CGroupOpen>(batches_, store_, slot.device,
                                                                   slot.next->GetBatchId());
                    slot.next_group->Send();
                }
                state_ = kControllerGrouping;
            }
            break;
        case kControllerGrouping:
            if (std::all_of(slots_.begin(), slots_.end(), [](const Slot& s) {
                    return s.next_group && s.next_group->GetState() == 2;
                })) {
                for (Slot& slot : slots_) {
                    slot.current = slot.next;
                    slot.current_group = std::move(slot.next_group);
                    slot.next = nullptr;
                }
                state_ = kControllerRunning;
            }
            break;
        case kControllerRunning:
            RollOver();
            break;
        case kControllerClosing:
            CloseStep();
            break;
        default:
            break;
    }
    if (state_ != kControllerClosed) ScheduleStep(batches_.Context().intervals.controller_step_ms);
}

void StoreController::RollOver() {
    for (Slot& slot : slots_)
        if (!slot.next && slot.current && SettleDue(*slot.current)) slot.next = OpenBatch(slot);
    GroupAndSwitch();
}

void StoreController::GroupAndSwitch() {
    for (Slot& slot : slots_) {
        if (slot.next && slot.next->GetBatchState() == kBatchOpen && !slot.next_group) {
            slot.next_group = std::make_unique<CGroupOpen>(batches_, store_, slot.device,
                                                           slot.next->GetBatchId());
            slot.next_group->Send();
        }
    }
    for (Slot& slot : slots_) {
        if (!slot.next || slot.next->GetBatchState() != kBatchOpen || !slot.next_group ||
            slot.next_group->GetState() != 2)
            continue;
        slot.current_group.reset();
        if (slot.current) QueueForSettlement(slot.current);
        slot.current = slot.next;
        slot.current_group = std::move(slot.next_group);
        slot.next = nullptr;
    }
}

bool StoreController::SettleDue(const Batch& batch) {
    CServerConfiguration& config = Config();
    const auto setting = [&](std::string_view name) { return config.GetStoreNumber(store_, name); };
    if (setting("TotalDollarEnabled") &&
        std::int64_t{batch.GetTotalAmount()} >= std::int64_t{setting("TotalDollarAmount")} * 100)
        return true;
    const auto now = win32::clock::local_now();
    const std::int64_t now_seconds = LocalSeconds(now);
    if (setting("SettleTimeEnabled")) {
        int hour = setting("SettleTimeHour");
        if (hour == 12) hour = 0;
        if (setting("SettleTimeAMPM") == 1) hour += 12;
        auto moment = now;
        moment.hour = hour;
        moment.minute = setting("SettleTimeMinute");
        const std::int64_t at = LocalSeconds(moment);
        if (batch.GetOpenTime() < at && now_seconds > at) return true;
    }
    if (setting("TotalDraftsEnabled") && batch.GetDraftCount() >= setting("TotalDrafts"))
        return true;
    if (setting("TotalTimeEnabled")) {
        static constexpr std::int64_t kUnitSeconds[] = {60, 3600, 86400};
        // Only the three units the administration offers; any other never fires.
        const std::int32_t type = setting("TotalTimeType");
        if (type >= 0 && type <= 2 &&
            now_seconds - batch.GetOpenTime() >= setting("TotalTimeUnits") * kUnitSeconds[type])
            return true;
    }
    return batch.GetSettleNow();
}

void StoreController::QueueForSettlement(Batch* batch) {
    batches_.EnqueueSettlement(batch);
    settle_queue_.push_back(batch);
    if (settle_queue_.size() != 1) return;
    std::weak_ptr<StoreController*> alive = alive_;
    batches_.Context().scheduler->Schedule(
        kTaskOrdinary, batches_.Context().intervals.release_settled_ms, [alive] {
            if (auto self = alive.lock(); self && *self) (*self)->ReleaseSettled();
        });
}

void StoreController::ReleaseSettled() {
    for (auto it = settle_queue_.begin(); it != settle_queue_.end();) {
        const int state = (*it)->GetBatchState();
        // A failed batch is let go too (without a row), or closing would never end.
        if (state == kBatchSettled || state == kBatchFailed) {
            batches_.ReleaseBatch(*it);
            it = settle_queue_.erase(it);
        } else {
            ++it;
        }
    }
    if (settle_queue_.empty()) return;
    std::weak_ptr<StoreController*> alive = alive_;
    batches_.Context().scheduler->Schedule(
        kTaskOrdinary, batches_.Context().intervals.release_settled_ms, [alive] {
            if (auto self = alive.lock(); self && *self) (*self)->ReleaseSettled();
        });
}

void StoreController::CloseStep() {
    switch (closing_step_) {
        case 0:
            if (std::none_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.next; }))
                closing_step_ = 1;
            else
                GroupAndSwitch();
            break;
        case 1:
            for (Slot& slot : slots_) {
                if (!slot.current) continue;
                slot.current_group.reset();
                QueueForSettlement(slot.current);
                slot.current = nullptr;
            }
            closing_step_ = 2;
            break;
        default:
            if (settle_queue_.empty()) state_ = kControllerClosed;
            break;
    }
}

StoreManager::StoreManager(CBatchManager& batches, PosportManager& posports) {
    CServerConfiguration& config = *batches.Context().config;
    const long count = config.GetValidStoreCount();
    for (long i = 0; i < count; ++i)
        controllers_.push_back(
            std::make_unique<StoreController>(config.GetValidStoreIndex(i), batches, posports));
}

StoreController* StoreManager::FindController(long store) const {
    for (const auto& controller : controllers_)
        if (controller->GetStoreIndex() == store) return controller.get();
    return nullptr;
}

void StoreManager::CollectPosports() {
    for (auto& controller : controllers_) controller->CollectPosports();
}

void StoreManager::OpenFirstBatches() {
    for (auto& controller : controllers_) controller->OpenFirstBatches();
}

std::size_t StoreManager::GetClosedCount() const {
    return static_cast<std::size_t>(
        std::count_if(controllers_.begin(), controllers_.end(),
                      [](const auto& c) { return c->GetState() == kControllerClosed; }));
}

int StoreManager::GetStatus() {
    const auto all = [this](int state) {
        return std::all_of(controllers_.begin(), controllers_.end(),
                           [state](const auto& c) { return c->GetState() == state; });
    };
    const auto any = [this](int state) {
        return std::any_of(controllers_.begin(), controllers_.end(),
                           [state](const auto& c) { return c->GetState() == state; });
    };
    if (all(kControllerClosed)) {
        status_ = 4;
        return status_;
    }
    int status = 0;
    if (all(kControllerRunning)) status = 2;
    if (any(kControllerOpening) || any(kControllerGrouping)) status = 1;
    if (any(kControllerClosing)) status = 3;
    status_ = status;
    return status_;
}

void StoreManager::CloseAll() {
    for (auto& controller : controllers_) controller->BeginClosing();
}

std::int32_t StoreManager::CurrentBatchId(long store, int posport) {
    const StoreController* controller = FindController(store);
    return controller ? controller->CurrentBatchId(posport) : -1;
}

std::int32_t StoreManager::CurrentGroupId(long store, int posport) {
    const StoreController* controller = FindController(store);
    return controller ? controller->CurrentGroupId(posport) : -1;
}

void StoreManager::AddToBatch(long store, std::int32_t batch_id, const CTransactionRecord& record) {
    const StoreController* controller = FindController(store);
    if (!controller) return;
    if (Batch* batch = controller->FindCurrentBatch(batch_id)) batch->AddTransaction(record);
}

}  // namespace fwd
