#pragma once
// After a crash or a stop the processor may still hold batches the server no longer knows. The
// check asks each posport for the batches it holds open and closes each unknown one through a
// batch of its own, starting the inquiry again from the first after each.
#include <list>
#include <memory>

#include "batch/batch.h"
#include "posport/posport_manager.h"

namespace fwd {

class CPosportCheck : public RecordOwner {
  public:
    CPosportCheck(CBatchManager& batches, POSPORT* device);
    ~CPosportCheck() override;
    CPosportCheck(const CPosportCheck&) = delete;
    CPosportCheck& operator=(const CPosportCheck&) = delete;

    void Begin();
    void ReturnTX(CTransactionRecord* record) override;
    void Step();
    // 0 running, 2 finished, 3 no device.
    int GetResult() const { return result_; }
    int GetStep() const { return step_; }

  private:
    void Inquire();
    void Send(std::int32_t code, std::string_view item, std::int32_t batch_id);
    void ScheduleStep();

    CBatchManager& batches_;
    POSPORT* device_;
    int result_ = 0;
    int step_ = 0;
    std::int32_t batch_id_ = 0;
    std::list<Batch*> cleanup_;
    std::shared_ptr<CPosportCheck*> alive_ = std::make_shared<CPosportCheck*>(this);
};

class CPipeChecker {
  public:
    CPipeChecker(CBatchManager& batches, PosportManager& posports)
        : batches_(batches), posports_(posports) {}
    ~CPipeChecker();
    // Nothing while a check runs.
    void Start();
    bool IsRunning() const { return !checks_.empty(); }
    int GetStarted() const { return started_; }
    void Sweep();

  private:
    void ScheduleSweep();

    CBatchManager& batches_;
    PosportManager& posports_;
    // A check is swept only once nothing of it is out.
    std::list<std::unique_ptr<CPosportCheck>> checks_;
    int started_ = 0;
    std::shared_ptr<CPipeChecker*> alive_ = std::make_shared<CPipeChecker*>(this);
};

}  // namespace fwd
