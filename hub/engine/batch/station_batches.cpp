// The station operations that find or open the station's batch among the open batches: they
// belong to the station but reach the open-batch list, so they sit with it.
#include "agency/agency.h"
#include "base/pstring.h"
#include "batch/open_batches.h"
#include "setup/batch.h"
#include "setup/workstation.h"

namespace orlen {

namespace {
void NameOf(CWorkStation* station, Byte* out) { station->GetName(out); }
}  // namespace

CWorkStation* CWorkStation::LogOn(const Byte* name) {
    active = 1;
    batchAttached = 1;
    CWorkStation* chosen = this;
    if (name != nullptr && name[0] != 0) {
        for (CWorkStation* s = FirstWorkStation(); s != nullptr; s = NextWorkStation(s)) {
            Byte other[256];
            NameOf(s, other);
            if (PStrEqual(other, name, false)) {
                chosen = s;
                break;
            }
        }
    }
    selectedMerchant = chosen;
    if (chosen->CurrentBatch() == nullptr) {
        if (COpenBatch* shared = FindOpenBatchForMerchant(chosen->MerchantRecord())) {
            PStrCopyMax(chosen->batchName, shared->Name(), 31);
            FindOrOpenMerchantBatch(chosen, false);
        }
    }
    if (chosen->CurrentBatch() != nullptr) AttachBatch(chosen->CurrentBatch());
    MerchantRecordChanged(chosen->MerchantRecord());
    return chosen;
}

CBatch* CWorkStation::TakeBatch() {
    if (CBatch* current = CurrentBatch(); current != nullptr && current->IsFileOpen()) {
        auto* open = dynamic_cast<COpenBatch*>(current);
        const CAgency* primary = PrimaryAgency();
        const bool anyDay = primary != nullptr && (primary->Options() & 1) != 0;
        const bool stale =
            !CBatch::IsModifiable(current) ||
            (!current->IsToday() && !anyDay && (open == nullptr || open->privateFlag == 0));
        if (stale && open != nullptr) CloseBatch(open);
    }
    if (!IsBatchOpen()) {
        if (COpenBatch* shared = FindOpenBatchForMerchant(MerchantRecord())) {
            AttachBatch(shared);
        } else if (OpenOrCreateStationBatch(this) == nullptr) {
            return nullptr;
        }
    }
    RefreshDisplays();
    return CurrentBatch();
}

}  // namespace orlen
