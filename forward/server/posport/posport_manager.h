#pragma once
// One device per valid posport; chooses the device that carries each new transaction, least
// loaded first and equally loaded devices in turn.
#include <memory>
#include <vector>

#include "posport/posport.h"

namespace fwd {

// A device holding this many transactions takes no more.
inline constexpr std::size_t kPosportLoadLimit = 999;

class PosportManager {
  public:
    // Reads the valid posports and the mode (test mode: demonstration devices). Production
    // devices come with the serial link; until then a production server has none.
    explicit PosportManager(PosportContext& context);

    void InitializeDevices();
    // Starts every device, then pauses the service thread 3 s as the links settle.
    void StartDevices();
    void StopDevices();
    POSPORT* GetDevice(std::size_t i) const {
        return i < devices_.size() ? devices_[i].get() : nullptr;
    }
    std::size_t GetDeviceCount() const { return devices_.size(); }
    void AcceptTransactions() { accepting_ = 1; }
    void RefuseTransactions() { accepting_ = 0; }
    bool IsAccepting() const { return accepting_ != 0; }
    bool AnyPosportBusy() const;
    // The device to carry the record, or null (reported as a warning) when none can.
    POSPORT* ChoosePosportDevice(const CTransactionRecord& record);

  private:
    PosportContext& context_;
    std::vector<std::unique_ptr<POSPORT>> devices_;
    std::vector<POSPORT*> rotation_;
    int accepting_ = 0;
};

}  // namespace fwd
