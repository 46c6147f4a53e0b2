#include "windows/hub_status_panel.h"

#include "agency/agency.h"
#include "app/hub_app.h"
#include "base/hub_log.h"
#include "batch/open_batches.h"
#include "host.h"
#include "routines/hub_routines.h"
#include "shared/program_strings.h"

namespace orlen {

namespace {

constexpr unsigned kStatusNames = 1180, kDialUpLabels = 32800, kTcpLabels = 32801;

bool PrimaryIsTcp() {
    CAgency* agency = PrimaryAgency();
    return agency != nullptr && agency->Word(kAgencyDedicatedLine) == 1;
}

}  // namespace

void CHubStatusPanel::Open() {
    open_ = true;
    log = CHubLog::ReadRecent(kRecent);
    selectionStart = selectionEnd = log.size();
    lastStatus = -1;
    Refresh(0);
}

void CHubStatusPanel::Refresh(int kind) {
    if (!open_) return;
    const int status = Hub().status;
    if (status != lastStatus) {
        lastStatus = status;
        statusText = ProgramString(kStatusNames + unsigned(status));
        if (status == kHubAuthorizing || status == kHubSettling) {
            Byte name[64];
            GetCurrentAgencyName(name);
            statusText.append(reinterpret_cast<const char*>(name + 1), name[0]);
        } else {
            activityText.clear();
        }
    }
    if (kind == 2) {
        if (auto* app = dynamic_cast<CHubApp*>(&GetHost())) activityText = app->ActivityText();
    }
    counters = std::to_string(HubStatistic(kStatTransactions)) + "\n" +
               std::to_string(HubStatistic(kStatCalls)) + "\n" +
               std::to_string(HubStatistic(kStatFailedCalls)) + "\n" +
               std::to_string(AverageCallSeconds()) + "\n" +
               std::to_string(AverageTransactionsPerCall()) + "\n" +
               std::to_string(HubStatistic(kStatMaxPerCall));
    int openBatches = 0;
    for (COpenBatch* b = FirstBatch(); b != nullptr; b = NextBatch(b)) ++openBatches;
    openCounts = std::to_string(openBatches) + "\n" + std::to_string(Hub().totalConnects) + "\n" +
                 std::to_string(Hub().clientsLoggedOn);
    labels = ProgramString(PrimaryIsTcp() ? kTcpLabels : kDialUpLabels);
}

void CHubStatusPanel::AppendLogText(const std::string& line) {
    if (!open_) return;
    if (log.size() > kTrimAbove) {
        const std::size_t cut = log.size() - kKeep;
        log.erase(0, cut);
        selectionStart = selectionStart > cut ? selectionStart - cut : 0;
        selectionEnd = selectionEnd > cut ? selectionEnd - cut : 0;
    }
    log += line;
    log += '\n';
}

void CHubStatusPanel::OnResetStatistics() {
    WriteStatistics();
    ResetHubStatistics();
    Refresh(lastStatus);
}

}  // namespace orlen
