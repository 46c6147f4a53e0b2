#include "posport/posport.h"

#include <cstdlib>

#include "config/store_lookup.h"
#include "record/transaction_types.h"
#include "win32/clock.h"

namespace fwd {

POSPORT::~POSPORT() { *alive_ = nullptr; }

int POSPORT::InitializePosport() {
    com_port_ = context_.config->GetComPort(posport_id_);
    InitializeMerchantPtrs();
    return InitializeSerialConnection();
}

void POSPORT::StartPosport() {
    state_ = kPosportRunning;
    const std::int64_t now = win32::clock::elapsed_ms();
    SchedulePoll(now, kReceivePollMs, &POSPORT::ReceiveTask);
    SchedulePoll(now, kCheckPollMs, &POSPORT::CheckTask);
    SchedulePoll(now, kSendPollMs, &POSPORT::SendTask);
}

// Each poll is due a period after its last due time, so the device keeps its rate however late
// the scheduler's ticks run it.
void POSPORT::SchedulePoll(std::int64_t last_due, std::int64_t period, void (POSPORT::*poll)()) {
    std::weak_ptr<POSPORT*> alive = alive_;
    const std::int64_t due = CSchedulerWnd::NextDue(last_due, period);
    context_.scheduler->ScheduleAt(kTaskOrdinary, due, [alive, due, period, poll] {
        auto device = alive.lock();
        if (!device || !*device || (*device)->state_ != kPosportRunning) return;
        POSPORT* self = *device;
        (self->*poll)();
        self->SchedulePoll(due, period, poll);
    });
}

bool POSPORT::ServesStore(long store) const {
    for (long s : stores_)
        if (s == store) return true;
    return false;
}

std::vector<long> StoresMatching(CServerConfiguration& config, const CTransactionRecord& record) {
    const std::int32_t code = record.GetTransactionCode();
    const bool merchant_only = code == kCodeAdjustDraft || code == kCodePredial ||
                               code == kCodeManualAuthorization || code == kCodeLookup;
    std::vector<long> stores;
    const long count = config.GetStoreCount();
    for (long store = 0; store < count; ++store) {
        if (!HasStoreController(config, store)) continue;
        if (config.GetMerchantNumber(store) != record.GetMerchantNumber()) continue;
        if (merchant_only || config.GetStoreNumberText(store) == record.GetStoreNumber())
            stores.push_back(store);
    }
    return stores;
}

bool POSPORT::CanCarry(const CTransactionRecord& record) const {
    return CarriesAnyOf(StoresMatching(*context_.config, record));
}

bool POSPORT::CarriesAnyOf(const std::vector<long>& stores) const {
    for (long store : stores)
        if (ServesStore(store)) return true;
    return false;
}

void POSPORT::QueueTransaction(std::unique_ptr<CTransactionRecord> record) {
    record->SetDevice(this);
    waiting_.push_back(std::move(record));
}

bool POSPORT::GetStoreIndex(long store, std::string& index) const {
    for (std::size_t i = 0; i < stores_.size(); ++i) {
        if (stores_[i] == store) {
            index = store_indexes_[i];
            return true;
        }
    }
    return false;
}

namespace {

// Advances the stored id; past its range it starts again at the range's first value.
int NextId(CServerConfiguration& config, int posport, std::string_view name, int limit,
           int restart) {
    int id = config.GetPosportNumber(posport, name) + 1;
    if (id >= limit) id = restart;
    config.SetPosportNumber(posport, name, id);
    return id;
}

}  // namespace

int POSPORT::NextBatchId() { return NextId(*context_.config, posport_id_, "BatchId", 10000, 1000); }
int POSPORT::NextGroupId() { return NextId(*context_.config, posport_id_, "GroupId", 10000, 1000); }
int POSPORT::NextDraftId() {
    return NextId(*context_.config, posport_id_, "DraftId", 1000000, 100000);
}

std::size_t POSPORT::GetLoad() const {
    return waiting_.size() + sent_.size() + (in_flight_ ? 1 : 0);
}

void POSPORT::InitializeMerchantPtrs() {
    stores_.clear();
    store_indexes_.clear();
    std::string map = context_.config->GetPosportMap(posport_id_);
    if (map.size() > 1023) map.resize(1023);
    std::vector<std::string> tokens;
    std::string token;
    for (char c : map) {
        if (c == '-' || c == '/' || c == '\\') {
            if (!token.empty()) tokens.push_back(std::move(token));
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty()) tokens.push_back(std::move(token));
    for (std::size_t i = 0; i < tokens.size(); i += 2) {
        if (i + 1 >= tokens.size()) {
            Report(kEventMerchantMapping, kEventError,
                   "[POSPORT:InitializeMerchantPtrs:MerchantMapping]");
            return;
        }
        const long store = std::atol(tokens[i].c_str());
        if (!HasStoreController(*context_.config, store)) continue;
        stores_.push_back(store);
        store_indexes_.push_back(tokens[i + 1].substr(0, 4));
    }
}

void POSPORT::Complete(std::unique_ptr<CTransactionRecord> record) {
    if (RecordOwner* owner = record->GetOwner()) {
        owner->ReturnTX(record.release());
        return;
    }
    if (context_.complete) context_.complete(std::move(record));
}

void POSPORT::Fail(std::unique_ptr<CTransactionRecord> record, std::int32_t state) {
    record->SetState(state);
    record->CompleteStep();
    Complete(std::move(record));
}

void POSPORT::Report(std::uint32_t id, int type, std::string location,
                     std::vector<std::string> strings) {
    if (context_.events) context_.events({id, type, std::move(location), std::move(strings)});
}

void DEMO_POSPORT::SendTask() {
    if (waiting_.empty()) return;
    std::unique_ptr<CTransactionRecord> record = std::move(waiting_.front());
    waiting_.pop_front();
    record->PrepareForSending();
    processor_.push_back(std::move(record));
}

void DEMO_POSPORT::ReceiveTask() {
    if (processor_.empty()) return;
    std::unique_ptr<CTransactionRecord> record = std::move(processor_.front());
    processor_.pop_front();
    record->MakeDemonstrationResponse();
    record->StampCompletionTime();
    record->CompleteStep();
    Complete(std::move(record));
}

}  // namespace fwd

namespace fwd {

inline constexpr double kAckWaitSeconds = 3.0;
inline constexpr double kResponseWaitSeconds = 120.0;
inline constexpr int kLineTries = 5;

int SERIAL_POSPORT::InitializeSerialConnection() {
    const std::string name = ComPortName(com_port_);
    if (port_.OpenAndConfigure(name, kPortQueueBytes, kPortQueueBytes)) return 0;
    Report(kEventSerialOpen, kEventError, "[POSPORT:InitializeSerialConnection:OpenCOMPort]",
           {name});
    state_ = kPosportNoPort;
    return -1;
}

void SERIAL_POSPORT::SendTask() {
    if (in_flight_ || waiting_.empty()) return;
    std::unique_ptr<CTransactionRecord> record = std::move(waiting_.front());
    waiting_.pop_front();
    SendToProcessor(std::move(record));
}

void SERIAL_POSPORT::SendToProcessor(std::unique_ptr<CTransactionRecord> record) {
    ack_timeouts_ = 0;
    nak_count_ = 0;
    in_flight_ = std::move(record);
    in_flight_->PrepareForSending();
    ResendToProcessor();
}

void SERIAL_POSPORT::ResendToProcessor() {
    in_flight_->StampSendTime();
    port_.Write(BuildFrame(in_flight_->GetTransactionCode(), in_flight_->BuildRequest()));
}

void SERIAL_POSPORT::ReceiveTask() {
    const std::int64_t now = win32::clock::elapsed_ms();
    receiver_.CheckSilence(now);
    for (char c : port_.ReadAvailable()) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (!receiver_.InFrame()) {
            if (byte == kACK) {
                if (in_flight_) ProcessACK();
                continue;
            }
            if (byte == kNAK) {
                if (in_flight_) ProcessNAK();
                continue;
            }
        }
        switch (receiver_.Feed(byte, now)) {
            case FrameReceiver::Outcome::Frame:
                port_.WriteByte(kACK);
                ProcessFrame(receiver_.frame());
                break;
            case FrameReceiver::Outcome::BadLrc:
                port_.WriteByte(kNAK);
                break;
            case FrameReceiver::Outcome::None:
                break;
        }
    }
}

void SERIAL_POSPORT::ProcessACK() {
    sent_.push_back(std::move(in_flight_));
    if (!waiting_.empty()) SendTask();
}

void SERIAL_POSPORT::ProcessNAK() {
    if (++nak_count_ < kLineTries) {
        ResendToProcessor();
        return;
    }
    Fail(std::move(in_flight_), kStateNak);
    Report(kEventFiveNak, kEventError, "[POSPORT:ProcessNAK:FiveNAKError]");
}

void SERIAL_POSPORT::CheckWaitingTX() {
    if (!in_flight_ || in_flight_->SecondsSinceSend() < kAckWaitSeconds) return;
    if (++ack_timeouts_ < kLineTries) {
        ResendToProcessor();
        return;
    }
    Fail(std::move(in_flight_), kStateNoAck);
    Report(kEventFiveAck, kEventError, "[POSPORT:CheckWaitingTX:FiveACKError]");
}

void SERIAL_POSPORT::CheckSentTX() {
    for (auto it = sent_.begin(); it != sent_.end();) {
        if ((*it)->SecondsSinceSend() > kResponseWaitSeconds) {
            std::unique_ptr<CTransactionRecord> record = std::move(*it);
            it = sent_.erase(it);
            Fail(std::move(record), kStateNoResponse);
        } else {
            ++it;
        }
    }
}

void SERIAL_POSPORT::ProcessFrame(std::span<const std::uint8_t> frame) {
    for (auto it = sent_.begin(); it != sent_.end(); ++it) {
        if (!(*it)->MatchResponse(frame)) continue;
        std::unique_ptr<CTransactionRecord> record = std::move(*it);
        sent_.erase(it);
        record->TakeResponse(frame);
        record->StampCompletionTime();
        record->SetState(kStateCompleted);
        record->CompleteStep();
        Complete(std::move(record));
        return;
    }
}

}  // namespace fwd
