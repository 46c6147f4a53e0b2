#include "batch/batch_dialogs.h"

#include <cstdio>
#include <cstring>

#include "agency/agency.h"
#include "client_strings.h"
#include "setup/batch.h"
#include "startup/startup.h"

namespace orlen::batchwin {

namespace {

std::string Text(const Byte* pstr) { return std::string(reinterpret_cast<const char*>(pstr + 1), pstr[0]); }

std::string Money(double v) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

}  // namespace

void CSettleBatchDlg::Exchange() {
    if (batch_ == nullptr) return;
    const Byte* r = batch_->record;
    title = ClientString(915) + Text(batch_->Name());
    Byte name[256];
    GetCurrentAgencyName(name);
    agencyName = Text(name);
    items = std::to_string(PairCount(r, kBatchAllItems));
    total = Money(PairAmount(r, kBatchAllItems));
    const CAgency* primary = PrimaryAgency();
    const std::int32_t hostCount = PairCount(r, kBatchHostTotals);
    const double hostAmount = PairAmount(r, kBatchHostTotals);
    hostShown = (primary != nullptr && (primary->Options() & 0x04) != 0) || hostCount != 0 ||
                hostAmount != 0;
    hostLabel = hostShown ? ClientString(906) : "";
    hostItems = hostShown ? std::to_string(hostCount) : "";
    hostTotal = hostShown ? Money(hostAmount) : "";
    cancelEnabled = bypassEnabled = true;
    defaultLabel = "&Settle";
    outcome.clear();
    if (stage_ == 0) bypassEnabled = false;
    if (stage_ == 2 || stage_ == 3) {
        defaultLabel = "OK";
        cancelEnabled = bypassEnabled = false;
        if (batch_->State() != kBatchStateSettled)
            outcome = ClientString(902) + Text(r + kBatchSettleResponse);
        else
            outcome = ClientString(stage_ == 2 ? 901 : 907);
    }
}

int SettleStageCallback(CBatch* batch, int stage, const CAuthDoc* openDocument,
                        const SettleDialogRunner& run) {
    if (openDocument == nullptr || !run) return 0;
    CSettleBatchDlg dialog(batch, stage);
    switch (run(dialog)) {
        case kIdCancel: return 1;
        case kIdBypass: return 2;
        default: return 0;
    }
}

void CSelectTransactionsDlg::WriteCriteria(Byte* criteria) const {
    const std::size_t n = account.size() < kAccountLimit ? account.size() : kAccountLimit;
    criteria[kFindAccount] = Byte(n);
    std::memcpy(criteria + kFindAccount + 1, account.data(), n);
    for (int i = 0; i < 6; ++i) criteria[kFindSelections + std::size_t(kStatuses[i])] = status[i] ? 1 : 0;
}

}  // namespace orlen::batchwin
