#include "batch/pipe_check.h"

namespace fwd {

CPosportCheck::CPosportCheck(CBatchManager& batches, POSPORT* device)
    : batches_(batches), device_(device) {}

CPosportCheck::~CPosportCheck() { *alive_ = nullptr; }

void CPosportCheck::Begin() {
    if (!device_) {
        result_ = 3;
        return;
    }
    Inquire();
    ScheduleStep();
}

void CPosportCheck::Inquire() {
    if (step_ != 0 && step_ != 4) return;
    step_ = 1;
    Send(kCodeSettleInquiry, "F", 0);
}

void CPosportCheck::Send(std::int32_t code, std::string_view item, std::int32_t batch_id) {
    std::unique_ptr<CTransactionRecord> message;
    if (code == kCodeSettleInquiry)
        message = std::make_unique<CSettleInquiry>(batches_.Records());
    else
        message = std::make_unique<CBatchDetails>(batches_.Records());
    message->SetItemSelector(item);
    message->SetBatchID(batch_id);
    message->SetOwner(this);
    device_->QueueTransaction(std::move(message));
}

void CPosportCheck::ReturnTX(CTransactionRecord* returned) {
    std::unique_ptr<CTransactionRecord> record(returned);
    if (step_ == 1 || step_ == 2) {
        if (record->GetState() != kStateCompleted) {
            // Without an answer there is no batch id to read: this posport's check ends.
            batches_.Report(kEventBatchFailed, kEventWarning, "[CPosportCheck:OnReply]",
                            {std::to_string(step_)});
            step_ = 5;
        } else if (record->ResponseCodeStatus() == 108) {
            step_ = 5;
        } else if (batches_.HasBatch(record->GetBatchID(), device_->GetPosportId())) {
            step_ = 2;
            Send(kCodeSettleInquiry, "N", 0);
        } else {
            step_ = 3;
            batch_id_ = record->GetBatchID();
            Send(kCodeBatchDetails, "F", batch_id_);
        }
    } else if (step_ == 3) {
        step_ = 4;
    }
}

void CPosportCheck::ScheduleStep() {
    std::weak_ptr<CPosportCheck*> alive = alive_;
    batches_.Context().scheduler->Schedule(
        kTaskOrdinary, batches_.Context().intervals.pipe_check_step_ms, [alive] {
            if (auto self = alive.lock(); self && *self) (*self)->Step();
        });
}

void CPosportCheck::Step() {
    for (auto it = cleanup_.begin(); it != cleanup_.end();) {
        const int state = (*it)->GetBatchState();
        // A failed cleanup batch is finished too; its failure is in the event log already.
        if (state == kBatchSettled || state == kBatchFailed) {
            batches_.ReleaseBatch(*it);
            it = cleanup_.erase(it);
        } else {
            ++it;
        }
    }
    if (step_ == 4 && cleanup_.empty()) {
        Batch* batch = batches_.NewBatch();
        batch->SetBatchId(batch_id_);
        batch->SetStore(-1, device_);
        batch->RequestClose();
        cleanup_.push_back(batch);
        Inquire();
    } else if (step_ == 5 && cleanup_.empty()) {
        result_ = 2;
        return;
    }
    ScheduleStep();
}

CPipeChecker::~CPipeChecker() { *alive_ = nullptr; }

void CPipeChecker::Start() {
    if (IsRunning()) return;
    started_ = 0;
    for (std::size_t i = 0; i < posports_.GetDeviceCount(); ++i) {
        checks_.push_back(std::make_unique<CPosportCheck>(batches_, posports_.GetDevice(i)));
        checks_.back()->Begin();
        ++started_;
    }
    ScheduleSweep();
}

void CPipeChecker::ScheduleSweep() {
    std::weak_ptr<CPipeChecker*> alive = alive_;
    batches_.Context().scheduler->Schedule(
        kTaskOrdinary, batches_.Context().intervals.pipe_check_step_ms, [alive] {
            if (auto self = alive.lock(); self && *self) (*self)->Sweep();
        });
}

void CPipeChecker::Sweep() {
    checks_.remove_if([](const auto& check) {
        return check->GetResult() == 2 || check->GetResult() == 3;
    });
    if (!checks_.empty()) ScheduleSweep();
}

}  // namespace fwd
