#include "pages/batch_source.h"

#include <algorithm>
#include <cstring>

#include "base/pstring.h"
#include "batch/batch_list.h"
#include "batch/open_batches.h"
#include "report/print_report.h"
#include "setup/batch.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "shared/device_surface.h"
#include "shared/utilities.h"

namespace orlen {

namespace {

constexpr std::size_t kConfirmBatchDelete = 40;

std::string Text(const Byte* pstr) { return std::string(reinterpret_cast<const char*>(pstr + 1), pstr[0]); }

// The engine's batch list report drawing on the device for one page.
class EngineListReport : public BatchListReportPage {
  public:
    EngineListReport(printer::PageDevice& device, CWorkStation* station) : surface_(device), report_(station) {
        SetPrintSurface(&surface_);
    }
    ~EngineListReport() override { SetPrintSurface(nullptr); }
    bool Header(int section, printer::PageRect& body, int lineHeight) override {
        return Run(body, [&](ReportRect& r) { return report_.PrintHeader(1, section, r, lineHeight, 0); });
    }
    bool Item(printer::PageRect& body, int lineHeight) override {
        return Run(body, [&](ReportRect& r) { return report_.PrintItem(1, 1, r, lineHeight, 0); });
    }
    void Footer(int page, printer::PageRect& rect, int lineHeight) override {
        Run(rect, [&](ReportRect& r) { return report_.PrintPageFooter(page, r, lineHeight); });
    }

  private:
    template <typename Part>
    static bool Run(printer::PageRect& rect, Part part) {
        ReportRect r{std::int16_t(rect.left), std::int16_t(rect.top), std::int16_t(rect.right),
                     std::int16_t(rect.bottom)};
        const bool more = part(r);
        rect = {r.left, r.top, r.right, r.bottom};
        return more;
    }

    DevicePrintSurface surface_;
    CBatchListReport report_;
};

}  // namespace

std::vector<ListedBatch> EngineBatchSource::Batches() {
    std::vector<ListedBatch> all;
    if (CBatchList* list = BatchList())
        for (CBatch* b = list->First(); b != nullptr; b = list->Next(b)) all.push_back(b);
    return all;
}

BatchFacts EngineBatchSource::Facts(ListedBatch listed) {
    const CBatch& b = *AsBatch(listed);
    BatchFacts f;
    f.name = Text(b.Name());
    Byte who[8] = {};
    PStrCopyMax(who, b.record + kBatchInitials, 3);
    f.who = Text(who);
    f.settleResponse = Text(b.record + kBatchSettleResponse);
    f.openTime = std::uint32_t(PairCount(b.record, kBatchOpenTime));
    f.number = b.Number();
    f.state = b.State();
    f.pendingCount = b.PendingCount();
    f.pendingAmount = b.PendingAmount();
    f.submittedCount = b.SubmittedCount();
    f.submittedAmount = b.SubmittedAmount();
    f.totalCount = b.ItemCount();
    f.totalAmount = PairAmount(b.record, kBatchAllItems);
    f.settleValue = PairAmount(b.record, kBatchSettleValue);
    f.workstationId = PairCount(b.record, kBatchStation);
    return f;
}

bool EngineBatchSource::SameBatch(ListedBatch a, ListedBatch b) { return AsBatch(a)->IsSameBatch(AsBatch(b)); }

bool EngineBatchSource::SameContents(ListedBatch a, ListedBatch b) {
    return AsBatch(a)->SameContents(AsBatch(b));
}

bool EngineBatchSource::Matches(ListedBatch batch, const BatchSelectCriteria& c) {
    BatchFindCriteria find;
    find.earliest = c.earliest;
    find.latest = c.latest;
    find.lowAmount = c.lowTotal;
    find.highAmount = c.highTotal;
    find.lowSettle = c.lowSettle;
    find.highSettle = c.highSettle;
    find.lowNumber = std::int16_t(std::min<int>(c.lowNumber, 32767));
    find.highNumber = std::int16_t(std::min<int>(c.highNumber, 32767));
    find.who[0] = Byte(std::min<std::size_t>(c.who.size(), 3));
    std::memcpy(find.who + 1, c.who.data(), find.who[0]);
    return AsBatch(batch)->MatchesSelectCriteria(find);
}

bool EngineBatchSource::CanSettle(ListedBatch batch) { return AsBatch(batch)->CanSettle(); }

bool EngineBatchSource::ConfirmsDelete(ListedBatch batch) {
    const CWorkStation* station = AsBatch(batch)->workstation;
    const Byte* services = station ? station->ServicesRecord() : nullptr;
    return services != nullptr && services[kConfirmBatchDelete] != 0;
}

bool EngineBatchSource::Delete(ListedBatch batch) {
    CBatchList* list = BatchList();
    return list != nullptr && list->MarkDeleted(const_cast<CBatch*>(AsBatch(batch)));
}

void EngineBatchSource::Settle(ListedBatch batch) { AsBatch(batch)->PostHubEvent(0, 0); }

CWorkStation* EngineBatchSource::ReportStation() { return CurrentWorkStation(); }

std::unique_ptr<printer::PageDevice> EngineBatchSource::OpenPrinter(const std::string& name) {
    return printer::open_page_device(name);
}

std::unique_ptr<BatchListReportPage> EngineBatchSource::MakeListReport(printer::PageDevice& device) {
    return std::make_unique<EngineListReport>(device, ReportStation());
}

bool RunExportBatchDialog(ExportSettings& settings, const ExportDialogRun& run) {
    CExportBatchDlg dialog(settings.fullList, settings.items, settings.separator, settings.quote);
    dialog.remember = [](const std::vector<std::uint8_t>& list) {
        SetupFile().PutResource(list.data(), "Eitl", 2, std::uint16_t(list.size()), "");
    };
    dialog.OnInitDialog();
    if (!run || !run(dialog, settings.separator, settings.quote)) return false;
    settings.items = dialog.OutputBuffer();
    return true;
}

void AskEngineSaveFileName(const Byte* proposed, SaveFileReply& reply) {
    reply.chosen = 0;
    std::string path;
    if (!AskSaveFileName(proposed, path)) return;
    reply.name[0] = Byte(std::min<std::size_t>(path.size(), 255));
    path.copy(reinterpret_cast<char*>(reply.name + 1), reply.name[0]);
    reply.chosen = 1;
}

}  // namespace orlen
