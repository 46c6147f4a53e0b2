#include "posport/posport_manager.h"

#include <algorithm>

#include "record/transaction_types.h"
#include "win32/clock.h"

namespace fwd {

PosportManager::PosportManager(PosportContext& context) : context_(context) {
    CServerConfiguration& config = *context_.config;
    const bool demonstration = config.GetMode() != 0;
    const long count = config.GetValidPosportCount();
    for (long i = 0; i < count; ++i) {
        const int id = static_cast<int>(config.GetValidPosportIndex(i));
        if (demonstration)
            devices_.push_back(std::make_unique<DEMO_POSPORT>(context_, id));
        else
            devices_.push_back(std::make_unique<SERIAL_POSPORT>(context_, id));
        rotation_.push_back(devices_.back().get());
    }
}

void PosportManager::InitializeDevices() {
    for (auto& device : devices_) device->InitializePosport();
}

void PosportManager::StartDevices() {
    for (auto& device : devices_) device->StartPosport();
    // Without a link there is nothing to settle.
    if (!devices_.empty()) win32::clock::sleep_ms(context_.start_devices_pause_ms);
}

void PosportManager::StopDevices() {
    for (auto& device : devices_) device->StopPosport();
}

bool PosportManager::AnyPosportBusy() const {
    return std::any_of(devices_.begin(), devices_.end(),
                       [](const auto& device) { return device->HasWork(); });
}

POSPORT* PosportManager::ChoosePosportDevice(const CTransactionRecord& record) {
    if (!accepting_) return nullptr;
    // The configuration is read once for the choice, not once per device.
    const std::vector<long> stores = StoresMatching(*context_.config, record);
    auto chosen = rotation_.end();
    for (auto it = rotation_.begin(); it != rotation_.end(); ++it) {
        POSPORT* device = *it;
        if (device->GetPosportState() != kPosportRunning || !device->CarriesAnyOf(stores)) continue;
        if (device->GetLoad() >= kPosportLoadLimit) continue;
        if (chosen == rotation_.end() || device->GetLoad() < (*chosen)->GetLoad()) chosen = it;
    }
    if (chosen == rotation_.end()) {
        if (context_.events)
            context_.events(
                {kEventInvalidMerchant,
                 kEventWarning,
                 "[PosportManager:ChoosePosportDevice:ReturnPtr]",
                 {record.GetMerchantNumber(), record.GetStoreNumber(), record.SourceIPAddress}});
        return nullptr;
    }
    POSPORT* device = *chosen;
    if (record.GetTransactionCode() != kCodePredial) {
        rotation_.erase(chosen);
        rotation_.push_back(device);
    }
    return device;
}

}  // namespace fwd
