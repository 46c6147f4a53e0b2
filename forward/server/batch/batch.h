#pragma once
// The processor's unit of settlement: the transactions of one store on one posport between two
// settlements. Each batch walks a fixed exchange of processor messages (open, close, settle,
// details, release, and the walk to a rejected item); the manager settles them one at a time
// across the server, in the order they were handed over.
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/server_configuration.h"
#include "db/settlement_values.h"
#include "events/event_table.h"
#include "posport/posport.h"
#include "record/transaction_types.h"
#include "shell/scheduler.h"
#include "win32/clock.h"

namespace fwd {

// Batch states.
enum BatchState : int {
    kBatchCreated = 0,
    kBatchOpening = 1,
    kBatchOpen = 2,
    kBatchClosing = 3,
    kBatchCloseConfirm = 4,
    kBatchSettling = 5,
    kBatchDetails = 6,
    kBatchReleasing = 7,
    kBatchSettled = 8,
    kBatchReadingItems = 9,
    kBatchItemAck = 10,
    kBatchItemFinish = 11,
    kBatchFailed = 12,
};

// What the batches reach of the server. Every member outlives the batches.
struct BatchContext {
    CServerConfiguration* config = nullptr;
    CSchedulerWnd* scheduler = nullptr;
    ServerIntervals intervals;
    EventSink events;
    std::function<void(const SettlementValues&)> log_settlement;
    // The answer naming the rejected item, its reject code and text.
    std::function<void(const CTransactionRecord&, std::string_view, std::string_view)> log_bad;
};

// Seconds of local time counted from 1970, for comparing moments of the platform clock.
std::int64_t LocalSeconds(const win32::clock::LocalDateTime& t);
std::int64_t NowSeconds();

class CBatchManager;

class Batch : public RecordOwner {
  public:
    explicit Batch(CBatchManager& manager);
    ~Batch() override;
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // From state 0 only: sends the open with a new batch id.
    void Open();
    // From state 0 only: the batch of this id, opened before a crash, is open again.
    void Resume(std::int32_t batch_id);
    void RequestClose();
    void ReturnTX(CTransactionRecord* record) override;
    // A finished transaction of the batch; only a completed one counts.
    void AddTransaction(const CTransactionRecord& record);
    void SetBatchId(std::int32_t id) { batch_id_ = id; }
    void SetStore(long store, POSPORT* device) {
        store_index_ = store;
        device_ = device;
        posport_id_ = device ? device->GetPosportId() : -1;
    }

    int GetBatchState() const { return state_; }
    std::int32_t GetBatchId() const { return batch_id_; }
    long GetStoreIndex() const { return store_index_; }
    int GetPosportId() const { return posport_id_; }
    POSPORT* GetDevice() const { return device_; }
    std::int32_t GetDraftCount() const { return draft_count_; }
    std::int32_t GetTotalAmount() const { return total_amount_; }
    std::int64_t GetOpenTime() const { return open_time_; }
    bool GetSettleNow() const { return settle_now_; }
    void SetSettleNow() { settle_now_ = true; }
    bool IsUnconfirmed() const { return unconfirmed_; }
    std::int32_t GetRejectItemNumber() const { return reject_item_; }
    // The values its SETTLEMENT row takes (the merchant number is the caller's).
    SettlementValues Settlement() const;
    // Messages sent and not yet answered.
    int InFlight() const { return in_flight_; }

  private:
    friend class CBatchManager;
    using Handler = void (Batch::*)(const CTransactionRecord&);

    void Send(std::unique_ptr<CTransactionRecord> message);
    void SendOpen();
    void SendWithBatchId(std::unique_ptr<CTransactionRecord> message, int next_state);
    void SendDetails(std::string_view item, int next_state);
    void SendRelease();
    void SendItemMessage(std::unique_ptr<CTransactionRecord> message,
                         const CTransactionRecord& answer, int next_state);
    void RequestSettle();
    void ScheduleInquiry();
    void ReadRejectInformation(const CTransactionRecord& answer);
    void RecordSettlement(const CTransactionRecord& answer);

    void OnOpening(const CTransactionRecord& answer);
    void OnClosing(const CTransactionRecord& answer);
    void OnCloseConfirm(const CTransactionRecord& answer);
    void OnSettling(const CTransactionRecord& answer);
    void OnDetails(const CTransactionRecord& answer);
    void OnReleasing(const CTransactionRecord& answer);
    void OnItems(const CTransactionRecord& answer);
    void OnItemAck(const CTransactionRecord& answer);
    void OnItemFinish(const CTransactionRecord& answer);
    void Ignore(const CTransactionRecord&) {}

    CBatchManager& manager_;
    long store_index_ = 0;
    int posport_id_ = 0;
    POSPORT* device_ = nullptr;
    std::int32_t draft_count_ = 0;
    std::int32_t total_amount_ = 0;
    std::int64_t open_time_ = 0;
    int state_ = kBatchCreated;
    std::int32_t batch_id_ = 0;
    bool settle_now_ = false;
    std::int32_t reject_item_ = 0;
    std::string reject_code_;
    std::string reject_text_;
    std::int32_t reject_items_read_ = 0;
    std::string response_code_;
    std::string action_;
    std::string cdc_batch_id_;
    std::string cdc_response_message_;
    std::string cdc_response_code_;
    std::string open_time_text_;
    std::string open_date_text_;
    std::string settle_time_text_;
    std::string settle_date_text_;
    bool unconfirmed_ = true;
    int release_sends_ = 0;
    int in_flight_ = 0;
    bool released_ = false;
    // Cleared when the batch goes: a settle inquiry due later finds it so and is dropped.
    std::shared_ptr<Batch*> alive_ = std::make_shared<Batch*>(this);
};

// The group-open exchange of one batch on one posport.
class CGroupOpen : public RecordOwner {
  public:
    CGroupOpen(CBatchManager& manager, long store, POSPORT* device, std::int32_t batch_id)
        : manager_(manager), store_index_(store), device_(device), batch_id_(batch_id) {}
    // From state 0 only.
    void Send();
    void ReturnTX(CTransactionRecord* record) override;
    int GetState() const { return state_; }
    std::int32_t GetGroupId() const { return group_id_; }
    long GetStoreIndex() const { return store_index_; }

  private:
    void SendRequest();

    CBatchManager& manager_;
    long store_index_;
    POSPORT* device_;
    std::int32_t batch_id_;
    std::int32_t group_id_ = 0;
    int state_ = 0;  // 0 new, 1 sent, 2 done
};

class CBatchManager {
  public:
    // The context outlives the manager.
    explicit CBatchManager(BatchContext& context);
    ~CBatchManager();
    CBatchManager(const CBatchManager&) = delete;
    CBatchManager& operator=(const CBatchManager&) = delete;

    Batch* NewBatch();
    // Writes the row of a batch whose details were confirmed (never of a failed one) and
    // deletes the batch; one with messages still out is deleted when the last is answered.
    void ReleaseBatch(Batch* batch);
    bool HasBatch(std::int32_t batch_id, int posport_id) const;
    // The store's batches on the posport that opened and were not released, as the posport's
    // "OpenBatches" keeps them ("store:batch" each): a start after a crash settles them.
    std::vector<std::int32_t> LeftOpen(long store, int posport_id);
    void SettleAll();
    void EnqueueSettlement(Batch* batch);
    void SettlementStep();
    std::size_t QueueLength() const { return queue_.size(); }
    std::size_t BatchCount() const { return batches_.size(); }

    BatchContext& Context() { return context_; }
    RecordContext& Records() { return records_; }
    void Report(std::uint32_t id, int type, std::string location,
                std::vector<std::string> strings = {});

  private:
    friend class Batch;
    void ScheduleStep();
    void Forget(Batch* batch);
    void KeepOpen(const Batch& batch);
    void ForgetOpen(const Batch& batch);

    BatchContext& context_;
    RecordContext records_;
    std::list<std::unique_ptr<Batch>> batches_;
    // Released while their messages were still out.
    std::list<std::unique_ptr<Batch>> retired_;
    std::deque<Batch*> queue_;
    bool step_scheduled_ = false;
};

}  // namespace fwd
