#pragma once
// A posport: one link from the server to a card processor, carrying the transactions of the
// stores its map names. A device queues the transactions given to it and sends them one at a
// time on its scheduler tasks; the demonstration device answers each itself and opens no port.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/server_configuration.h"
#include "events/event_table.h"
#include "posport/serial_link.h"
#include "record/transaction_record.h"
#include "shell/scheduler.h"

namespace fwd {

// Device states.
inline constexpr int kPosportCreated = 0;
inline constexpr int kPosportRunning = 1;
inline constexpr int kPosportStopped = 2;
inline constexpr int kPosportNoPort = 4;

inline constexpr std::int64_t kReceivePollMs = 50;
inline constexpr std::int64_t kCheckPollMs = 1000;
inline constexpr std::int64_t kSendPollMs = 200;

// What the devices reach of the server. Every member outlives the devices.
struct PosportContext {
    CServerConfiguration* config = nullptr;
    CSchedulerWnd* scheduler = nullptr;
    std::int64_t start_devices_pause_ms = kStartDevicesPauseMs;
    EventSink events;
    // Takes every finished client transaction (the intake logs it and answers its client).
    std::function<void(std::unique_ptr<CTransactionRecord>)> complete;
};

class POSPORT : public CarrierDevice {
  public:
    POSPORT(PosportContext& context, int posport_id) : context_(context), posport_id_(posport_id) {}
    ~POSPORT() override;
    POSPORT(const POSPORT&) = delete;
    POSPORT& operator=(const POSPORT&) = delete;

    int GetPosportState() const { return state_; }
    // Reads the link's port and map and opens the link: 0, or the link's failure.
    virtual int InitializePosport();
    // Running, with its three polls scheduled; each poll ends once the device is not running.
    virtual void StartPosport();
    virtual void StopPosport() { state_ = kPosportStopped; }
    bool ServesStore(long store) const;
    // True when a mapped store has the record's merchant number (and store number, except for
    // adjustments, predials, manual authorizations and lookups).
    bool CanCarry(const CTransactionRecord& record) const;
    // True when the link serves one of the stores (those StoresMatching gave).
    bool CarriesAnyOf(const std::vector<long>& stores) const;
    void QueueTransaction(std::unique_ptr<CTransactionRecord> record);
    virtual void ReceiveTask() = 0;
    virtual void CheckTask() = 0;
    virtual void SendTask() = 0;

    bool GetStoreIndex(long store, std::string& index) const override;
    int NextBatchId();
    int NextGroupId();
    int NextDraftId() override;
    int GetPosportId() const override { return posport_id_; }
    std::size_t GetLoad() const;
    bool HasWork() const { return GetLoad() != 0; }
    // Parses the map; a store without its index reports a syntax error and keeps the pairs before.
    void InitializeMerchantPtrs();
    virtual int InitializeSerialConnection() { return 0; }
    std::size_t GetMappingCount() const { return stores_.size(); }

  protected:
    // A finished transaction goes to its owner, or else to the intake.
    void Complete(std::unique_ptr<CTransactionRecord> record);
    void Fail(std::unique_ptr<CTransactionRecord> record, std::int32_t state);
    void SchedulePoll(std::int64_t last_due, std::int64_t period, void (POSPORT::*poll)());
    void Report(std::uint32_t id, int type, std::string location,
                std::vector<std::string> strings = {});

    PosportContext& context_;
    int posport_id_;
    int state_ = kPosportCreated;
    std::int32_t com_port_ = 0;
    std::vector<long> stores_;
    std::vector<std::string> store_indexes_;
    std::deque<std::unique_ptr<CTransactionRecord>> waiting_;
    std::deque<std::unique_ptr<CTransactionRecord>> sent_;
    std::unique_ptr<CTransactionRecord> in_flight_;
    // Polls scheduled before the device went away find this cleared and end.
    std::shared_ptr<POSPORT*> alive_ = std::make_shared<POSPORT*>(this);
};

// The stores with a controller that a transaction may go to, read from the configuration once
// for all devices: the merchant number must be the record's, and the store number too except for
// adjustments, predials, manual authorizations and lookups.
std::vector<long> StoresMatching(CServerConfiguration& config, const CTransactionRecord& record);

class DEMO_POSPORT : public POSPORT {
  public:
    using POSPORT::POSPORT;
    // Answers the transaction the simulated processor took first.
    void ReceiveTask() override;
    // Nothing is ever in flight or awaited here.
    void CheckTask() override {}
    // Prepares the next waiting transaction and hands it to the simulated processor.
    void SendTask() override;

  private:
    std::deque<std::unique_ptr<CTransactionRecord>> processor_;
};

// The device on a serial line to a processor: one transaction in flight at a time, resent every
// 3 s without an ACK and on each NAK up to five times, then awaited on the sent list for 120 s.
class SERIAL_POSPORT : public POSPORT {
  public:
    using POSPORT::POSPORT;
    ~SERIAL_POSPORT() override { port_.ClosePort(); }
    // Opens "COM" + (ComPort + 1): 0, or -1 with 0xE0001390 and state 4.
    int InitializeSerialConnection() override;
    // Reads what has arrived: ACK and NAK for the transaction in flight, response frames.
    void ReceiveTask() override;
    void CheckTask() override {
        CheckWaitingTX();
        CheckSentTX();
    }
    void SendTask() override;
    CComPort& GetPort() { return port_; }
    int GetNakCount() const { return nak_count_; }

  private:
    void SendToProcessor(std::unique_ptr<CTransactionRecord> record);
    void ResendToProcessor();
    void ProcessFrame(std::span<const std::uint8_t> frame);
    void ProcessACK();
    void ProcessNAK();
    void CheckWaitingTX();
    void CheckSentTX();

    CComPort port_;
    FrameReceiver receiver_;
    int ack_timeouts_ = 0;
    int nak_count_ = 0;
};

}  // namespace fwd
