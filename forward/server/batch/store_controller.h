#pragma once
// Every store keeps one open batch on every posport that serves it. Its controller opens the
// first ones, watches the store's settle triggers, and when one fires opens the next batch on
// that posport, switches new transactions to it and hands the old one over for settlement. At
// shut-down it settles every open batch.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "posport/posport_manager.h"

namespace fwd {

// Controller states.
enum ControllerState : int {
    kControllerCreated = 0,
    kControllerOpening = 1,
    kControllerGrouping = 2,
    kControllerRunning = 3,
    kControllerClosing = 4,
    kControllerClosed = 5,
};

class StoreController {
  public:
    StoreController(long store, CBatchManager& batches, PosportManager& posports);
    ~StoreController();
    StoreController(const StoreController&) = delete;
    StoreController& operator=(const StoreController&) = delete;

    long GetStoreIndex() const { return store_; }
    int GetState() const { return state_; }
    void CollectPosports();
    void OpenFirstBatches();
    // -1 when the posport has none.
    std::int32_t CurrentBatchId(int posport) const;
    std::int32_t CurrentGroupId(int posport) const;
    Batch* FindCurrentBatch(std::int32_t batch_id) const;
    void BeginClosing() {
        state_ = kControllerClosing;
        closing_step_ = 0;
    }
    void Step();
    // True when a trigger of the store says the batch is to settle.
    bool SettleDue(const Batch& batch);

  private:
    struct Slot {
        int posport_id;
        POSPORT* device;
        Batch* current = nullptr;
        std::unique_ptr<CGroupOpen> current_group;
        Batch* next = nullptr;
        std::unique_ptr<CGroupOpen> next_group;
    };

    void ScheduleStep(std::int64_t delay_ms);
    Batch* OpenBatch(Slot& slot);
    void RollOver();
    void GroupAndSwitch();
    void CloseStep();
    void QueueForSettlement(Batch* batch);
    void ReleaseSettled();
    CServerConfiguration& Config() { return *batches_.Context().config; }

    long store_;
    int state_ = kControllerCreated;
    int closing_step_ = 0;
    CBatchManager& batches_;
    PosportManager& posports_;
    std::vector<Slot> slots_;
    std::list<Batch*> settle_queue_;
    std::shared_ptr<StoreController*> alive_ = std::make_shared<StoreController*>(this);
};

class StoreManager : public BatchDirectory {
  public:
    // One controller for each valid store.
    StoreManager(CBatchManager& batches, PosportManager& posports);
    StoreController* FindController(long store) const;
    void CollectPosports();
    void OpenFirstBatches();
    // 1 starting, 2 all running, 3 closing, 4 all closed, 0 none of these.
    int GetStatus();
    void CloseAll();
    std::size_t GetControllerCount() const { return controllers_.size(); }
    // The controllers whose batches are closed and settled.
    std::size_t GetClosedCount() const;

    // BatchDirectory
    std::int32_t CurrentBatchId(long store, int posport) override;
    std::int32_t CurrentGroupId(long store, int posport) override;
    void AddToBatch(long store, std::int32_t batch_id, const CTransactionRecord& record) override;

  private:
    std::vector<std::unique_ptr<StoreController>> controllers_;
    int status_ = 0;
};

}  // namespace fwd
