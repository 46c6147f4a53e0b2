#include "batch/batch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "win32/clock.h"

namespace fwd {

namespace {

constexpr char kReturnTX[] = "[Batch:ReturnTX]";
// Releases sent for one settlement, the first included.
constexpr int kReleaseSends = 5;

// Days from 1970-01-01 to the date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = static_cast<int>(y - era * 400);
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::string TwoDigits(int a, int b, int c) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", a % 100, b % 100, c % 100);
    return text;
}

}  // namespace

std::int64_t LocalSeconds(const win32::clock::LocalDateTime& t) {
    return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 +
           t.second;
}

std::int64_t NowSeconds() { return LocalSeconds(win32::clock::local_now()); }

Batch::Batch(CBatchManager& manager) : manager_(manager), open_time_(NowSeconds()) {}

Batch::~Batch() { *alive_ = nullptr; }

void Batch::Send(std::unique_ptr<CTransactionRecord> message) {
    message->SetOwner(this);
    ++in_flight_;
    device_->QueueTransaction(std::move(message));
}

void Batch::SendWithBatchId(std::unique_ptr<CTransactionRecord> message, int next_state) {
    state_ = next_state;
    message->SetBatchID(batch_id_);
    Send(std::move(message));
}

void Batch::Open() {
    if (state_ != kBatchCreated) return;
    SendOpen();
}

void Batch::Resume(std::int32_t batch_id) {
    if (state_ != kBatchCreated) return;
    batch_id_ = batch_id;
    state_ = kBatchOpen;
}

void Batch::SendOpen() {
    state_ = kBatchOpening;
    auto message = std::make_unique<CBatchOpen>(manager_.Records());
    batch_id_ = device_->NextBatchId();
    message->SetBatchID(batch_id_);
    std::string index;
    if (device_->GetStoreIndex(store_index_, index)) message->SetMerchantIDSelector(index);
    Send(std::move(message));
}

void Batch::RequestClose() {
    SendWithBatchId(std::make_unique<CBatchCloseRequest>(manager_.Records()), kBatchClosing);
}

void Batch::RequestSettle() {
    state_ = kBatchSettling;
    Send(std::make_unique<CSettleRequest>(manager_.Records()));
    ScheduleInquiry();
}

// The inquiry goes whatever the batch's state is by then, unless the batch is gone.
void Batch::ScheduleInquiry() {
    std::weak_ptr<Batch*> alive = alive_;
    const std::int64_t delay = manager_.Context().intervals.settle_inquiry_ms;
    manager_.Context().scheduler->Schedule(kTaskOrdinary, delay, [alive] {
        auto batch = alive.lock();
        if (!batch || !*batch || (*batch)->released_) return;
        Batch* self = *batch;
        auto inquiry = std::make_unique<CSettleInquiry>(self->manager_.Records());
        inquiry->SetBatchID(self->batch_id_);
        self->Send(std::move(inquiry));
    });
}

void Batch::SendRelease() {
    release_sends_ = 1;
    SendWithBatchId(std::make_unique<CBatchRelease>(manager_.Records()), kBatchReleasing);
}

void Batch::SendDetails(std::string_view item, int next_state) {
    auto details = std::make_unique<CBatchDetails>(manager_.Records());
    details->SetItemSelector(item);
    SendWithBatchId(std::move(details), next_state);
}

void Batch::SendItemMessage(std::unique_ptr<CTransactionRecord> message,
                            const CTransactionRecord& answer, int next_state) {
    state_ = next_state;
    message->SetGroupID(answer.GetGroupID());
    message->SetDraftID(answer.GetDraftID());
    Send(std::move(message));
}


void Batch::ReturnTX(CTransactionRecord* returned) {
    std::unique_ptr<CTransactionRecord> record(returned);
    // Indexed by the batch state: what an answer in that state does.
    static constexpr Handler kAnswers[] = {
    &Batch::Ignore,          // 0 created
    &Batch::OnOpening,       // 1
    &Batch::Ignore,          // 2 open
    &Batch::OnClosing,       // 3
    &Batch::OnCloseConfirm,  // 4
    &Batch::OnSettling,      // 5
    &Batch::OnDetails,       // 6
    &Batch::OnReleasing,     // 7
    &Batch::Ignore,          // 8 settled
    &Batch::OnItems,         // 9
    &Batch::OnItemAck,       // 10
    &Batch::OnItemFinish,    // 11
    &Batch::Ignore,          // 12 failed
};
    --in_flight_;
    if (!released_) {
        if (record->GetState() != kStateCompleted) {
            manager_.Report(kEventBatchFailed, kEventError, kReturnTX, {std::to_string(state_)});
            state_ = kBatchFailed;
        } else if (state_ >= 0 && state_ < static_cast<int>(std::size(kAnswers))) {
            const Handler handler = kAnswers[state_];
            (this->*handler)(*record);
        }
    }
    record.reset();
    if (released_ && in_flight_ == 0) manager_.Forget(this);
}

void Batch::OnOpening(const CTransactionRecord& answer) {
    if (answer.ResponseCodeStatus() == 0) {
        state_ = kBatchOpen;
        manager_.KeepOpen(*this);
    } else
        SendOpen();
}

void Batch::OnClosing(const CTransactionRecord& answer) {
    const int s = answer.ResponseCodeStatus();
    if (s == 120) return RequestSettle();
    if (s == 115) {
        state_ = kBatchSettled;
        return;
    }
    if (s != 0) return RequestClose();
    const char letter = answer.GetActionCode().empty() ? '\0' : answer.GetActionCode()[0];
    switch (letter) {
        case 'C':
            SendWithBatchId(std::make_unique<CBatchCloseConfirm>(manager_.Records()),
                            kBatchCloseConfirm);
            break;
        case 'L':
        case 'R':
        case 'S':
            RequestSettle();
            break;
        case 'O':
            RequestClose();
            break;
        default:
            break;
    }
}

void Batch::OnCloseConfirm(const CTransactionRecord& answer) {
    const int s = answer.ResponseCodeStatus();
    if (s == 125) {
        SendRelease();
        return;
    }
    if (s != 0) return;
    const char letter = answer.GetActionCode().empty() ? '\0' : answer.GetActionCode()[0];
    if (letter == 'C' || letter == 'O')
        RequestClose();
    else if (letter == 'L' || letter == 'R' || letter == 'S')
        RequestSettle();
}

void Batch::OnSettling(const CTransactionRecord& answer) {
    const char letter = answer.GetActionCode().empty() ? '\0' : answer.GetActionCode()[0];
    switch (letter) {
        case 'C': {
            const std::string& code = answer.GetCDCResponseCode();
            if (code == "RB")
                ReadRejectInformation(answer);
            else if (code == "QD")
                SendRelease();
            else if (code == "RX")
                RequestSettle();
            break;
        }
        case 'L':
            ScheduleInquiry();
            break;
        case 'R':
            RequestSettle();
            break;
        case 'S':
            RecordSettlement(answer);
            SendDetails("F", kBatchDetails);
            break;
        default:
            break;
    }
}

// Details and release take only their own answers: the second settle inquiry's answer may
// come while either waits, and would release early or settle before the release is answered.
void Batch::OnDetails(const CTransactionRecord& answer) {
    if (answer.GetTransactionCode() != kCodeBatchDetails) return;
    if (answer.ResponseCodeStatus() == 0) {
        unconfirmed_ = false;
        open_date_text_ = answer.GetTransactionDate();
        open_time_text_ = answer.GetTransactionTime().empty() ? "000000"
                                                              : answer.GetTransactionTime();
    }
    SendRelease();
}

void Batch::OnReleasing(const CTransactionRecord& answer) {
    if (answer.GetTransactionCode() != kCodeBatchRelease) return;
    if (answer.ResponseCodeStatus() == 0) {
        state_ = kBatchSettled;
        return;
    }
    // A refusal is sent again a few times; past that the batch fails so that it is released
    // and a stop waiting for the batches can end.
    if (release_sends_ < kReleaseSends) {
        ++release_sends_;
        SendWithBatchId(std::make_unique<CBatchRelease>(manager_.Records()), kBatchReleasing);
        return;
    }
    manager_.Report(kEventBatchFailed, kEventError, kReturnTX, {std::to_string(state_)});
    state_ = kBatchFailed;
}

// The walk counts only the answers to its own messages: the second settle inquiry's answer
// often comes in the middle of it and would shift the count onto the wrong item.
void Batch::OnItems(const CTransactionRecord& answer) {
    if (answer.GetTransactionCode() != kCodeBatchDetails) return;
    if (++reject_items_read_ != reject_item_) {
        SendDetails("N", kBatchReadingItems);
        return;
    }
    if (manager_.Context().log_bad) manager_.Context().log_bad(answer, reject_code_, reject_text_);
    SendItemMessage(std::make_unique<CRejectedItemAck>(manager_.Records()), answer, kBatchItemAck);
}

void Batch::OnItemAck(const CTransactionRecord& answer) {
    if (answer.GetTransactionCode() != kCodeRejectedItemAck) return;
    SendItemMessage(std::make_unique<CRejectedItemFinish>(manager_.Records()), answer,
                    kBatchItemFinish);
}

void Batch::OnItemFinish(const CTransactionRecord& answer) {
    if (answer.GetTransactionCode() == kCodeRejectedItemFinish) RequestClose();
}

void Batch::ReadRejectInformation(const CTransactionRecord& answer) {
    const std::string& info = answer.GetCDCResponseMessage();
    if (!info.empty() && info[0] == 'F') return RequestClose();
    const auto part = [&info](std::size_t from, std::size_t count) {
        return from < info.size() ? info.substr(from, count) : std::string();
    };
    reject_item_ = static_cast<std::int32_t>(std::atol(part(6, 4).c_str())) - 2;
    // No item can be reached at 0 or below: nothing was rejected.
    if (reject_item_ <= 0) return RequestClose();
    reject_code_ = part(11, 2);
    reject_text_ = part(13, std::string::npos);
    reject_items_read_ = 0;
    SendDetails("F", kBatchReadingItems);
}

void Batch::RecordSettlement(const CTransactionRecord& answer) {
    action_ = answer.GetActionCode();
    response_code_ = answer.GetPresentationResponseCode();
    cdc_batch_id_ = answer.GetCDCBatchID();
    cdc_response_message_ = answer.GetCDCResponseMessage();
    cdc_response_code_ = answer.GetCDCResponseCode();
    const auto now = win32::clock::local_now();
    settle_date_text_ = TwoDigits(now.year, now.month, now.day);
    settle_time_text_ = TwoDigits(now.hour, now.minute, now.second);
    CServerConfiguration& config = *manager_.Context().config;
    store_index_ = -1;
    const long count = config.GetStoreCount();
    for (long store = 0; store < count; ++store)
        if (config.GetValidStore(store) != 0 &&
            config.GetMerchantNumber(store) == answer.GetMerchantNumber())
            store_index_ = store;
}

void Batch::AddTransaction(const CTransactionRecord& record) {
    if (record.GetState() != kStateCompleted) return;
    ++draft_count_;
    const std::int32_t code = record.GetTransactionCode();
    if (code == kCodeActivePurchase || code == kCodeOfflinePurchase || code == kCodeOfflineReturn)
        total_amount_ += static_cast<std::int32_t>(std::atol(record.GetPurchaseAmount().c_str()) +
                                                   std::atol(record.GetOptionalAmount().c_str()));
}

SettlementValues Batch::Settlement() const {
    SettlementValues v;
    v.posport_id = posport_id_;
    v.batch_id = batch_id_;
    v.response_code = response_code_;
    v.open_date = open_date_text_;
    v.open_time = open_time_text_;
    v.cdc_batch_id = cdc_batch_id_;
    v.cdc_response_code = cdc_response_code_;
    v.cdc_response_message = cdc_response_message_;
    v.settle_date = settle_date_text_;
    v.settle_time = settle_time_text_;
    return v;
}

void CGroupOpen::Send() {
    if (state_ != 0) return;
    SendRequest();
}

void CGroupOpen::SendRequest() {
    state_ = 1;
    auto message = std::make_unique<CGroupOpenRequest>(manager_.Records());
    message->SetBatchID(batch_id_);
    group_id_ = device_->NextGroupId();
    message->SetGroupID(group_id_);
    message->SetOwner(this);
    device_->QueueTransaction(std::move(message));
}

void CGroupOpen::ReturnTX(CTransactionRecord* returned) {
    std::unique_ptr<CTransactionRecord> record(returned);
    if (state_ != 1) return;
    if (record->GetState() == kStateCompleted && record->ResponseCodeStatus() == 0)
        state_ = 2;
    else
        SendRequest();
}

CBatchManager::CBatchManager(BatchContext& context) : context_(context) {
    // The batch side's messages draw no sequence number and look nothing up.
    records_.config = context_.config;
}

CBatchManager::~CBatchManager() = default;

Batch* CBatchManager::NewBatch() {
    batches_.push_back(std::make_unique<Batch>(*this));
    return batches_.back().get();
}

void CBatchManager::ReleaseBatch(Batch* batch) {
    if (!batch->unconfirmed_ && batch->state_ != kBatchFailed && context_.log_settlement) {
        SettlementValues row = batch->Settlement();
        if (batch->store_index_ >= 0)
            row.merchant_number = context_.config->GetMerchantNumber(batch->store_index_);
        context_.log_settlement(row);
    }
    ForgetOpen(*batch);
    queue_.erase(std::remove(queue_.begin(), queue_.end(), batch), queue_.end());
    auto it = std::find_if(batches_.begin(), batches_.end(),
                           [batch](const auto& b) { return b.get() == batch; });
    if (it == batches_.end()) return;
    batch->released_ = true;
    if (batch->in_flight_ > 0)
        retired_.splice(retired_.end(), batches_, it);
    else
        batches_.erase(it);
}

void CBatchManager::Forget(Batch* batch) {
    retired_.remove_if([batch](const auto& b) { return b.get() == batch; });
}

bool CBatchManager::HasBatch(std::int32_t batch_id, int posport_id) const {
    return std::any_of(batches_.begin(), batches_.end(), [&](const auto& b) {
        return b->batch_id_ == batch_id && b->posport_id_ == posport_id;
    });
}

namespace {

constexpr char kOpenBatches[] = "OpenBatches";

// The "store:batch" pairs of the posport's open batches; an item of another form is dropped.
std::vector<std::pair<long, std::int32_t>> OpenBatches(CServerConfiguration& config,
                                                        int posport) {
    std::vector<std::pair<long, std::int32_t>> open;
    const std::string text = config.GetPosportText(posport, kOpenBatches);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(at, end - at);
        long store = 0;
        int batch = 0, used = 0;
        if (std::sscanf(item.c_str(), "%ld:%d%n", &store, &batch, &used) == 2 &&
            used == static_cast<int>(item.size()))
            open.emplace_back(store, batch);
        at = end + 1;
    }
    return open;
}

void WriteOpenBatches(CServerConfiguration& config, int posport,
                      const std::vector<std::pair<long, std::int32_t>>& open) {
    std::string text;
    for (const auto& [store, batch] : open)
        text += (text.empty() ? "" : " ") + std::to_string(store) + ":" + std::to_string(batch);
    config.SetPosportText(posport, kOpenBatches, text);
}

}  // namespace

void CBatchManager::KeepOpen(const Batch& batch) {
    if (batch.store_index_ < 0 || !context_.config) return;
    auto open = OpenBatches(*context_.config, batch.posport_id_);
    const std::pair<long, std::int32_t> item{batch.store_index_, batch.batch_id_};
    if (std::find(open.begin(), open.end(), item) != open.end()) return;
    open.push_back(item);
    WriteOpenBatches(*context_.config, batch.posport_id_, open);
}

void CBatchManager::ForgetOpen(const Batch& batch) {
    if (!context_.config) return;
    auto open = OpenBatches(*context_.config, batch.posport_id_);
    // A settlement names its store by the answer's merchant number: the batch id on its posport
    // is what the pair is found by.
    const auto gone = std::remove_if(open.begin(), open.end(), [&](const auto& item) {
        return item.second == batch.batch_id_;
    });
    if (gone == open.end()) return;
    open.erase(gone, open.end());
    WriteOpenBatches(*context_.config, batch.posport_id_, open);
}

std::vector<std::int32_t> CBatchManager::LeftOpen(long store, int posport_id) {
    std::vector<std::int32_t> ids;
    if (!context_.config) return ids;
    for (const auto& [s, batch] : OpenBatches(*context_.config, posport_id))
        if (s == store) ids.push_back(batch);
    return ids;
}

void CBatchManager::SettleAll() {
    for (auto& batch : batches_) batch->settle_now_ = true;
}

void CBatchManager::EnqueueSettlement(Batch* batch) {
    queue_.push_back(batch);
    if (queue_.size() != 1) return;
    batch->RequestClose();
    ScheduleStep();
}

void CBatchManager::ScheduleStep() {
    if (step_scheduled_) return;
    step_scheduled_ = true;
    context_.scheduler->Schedule(kTaskOrdinary, context_.intervals.settlement_step_ms, [this] {
        step_scheduled_ = false;
        SettlementStep();
    });
}

void CBatchManager::SettlementStep() {
    if (queue_.empty()) return;
    // A failed batch goes too, so that the batches behind it settle.
    const int head = queue_.front()->state_;
    if (head == kBatchSettled || head == kBatchFailed) queue_.pop_front();
    if (queue_.empty()) return;
    if (queue_.front()->state_ == kBatchOpen) queue_.front()->RequestClose();
    ScheduleStep();
}

void CBatchManager::Report(std::uint32_t id, int type, std::string location,
                           std::vector<std::string> strings) {
    if (context_.events) context_.events({id, type, std::move(location), std::move(strings)});
}

}  // namespace fwd
