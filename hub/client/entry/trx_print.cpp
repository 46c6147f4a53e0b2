// The transaction form's receipt: page jobs on a page device for a standard printer, the whole
// receipt over the serial line for a receipt printer.
#include <cstring>
#include <memory>

#include "entry/trx_view.h"
#include "report/print_report.h"
#include "setup/workstation.h"
#include "shared/device_surface.h"
#include "shared/utilities.h"
#include "transaction/transaction.h"
#include "win32/message_box.h"

namespace orlen {

using namespace entry;

namespace {

constexpr std::size_t kPrtCopies = 20, kPrtKind = 22, kPrtAutomatic = 452, kPrtDialog = 454;
constexpr int kStandardPrinter = 1;
constexpr int kColumns = 40;

int Word(const Byte* record, std::size_t offset) {
    std::int16_t v = 0;
    std::memcpy(&v, record + offset, 2);
    return v;
}

CWorkStation* StationOf(const CTransaction& t) {
    return CurrentWorkStation() != nullptr ? CurrentWorkStation() : t.workStation;
}

}  // namespace

bool CTrxView::OnPreparePrinting(PrintInfo& info) {
    if (!transaction_) return false;
    CTransaction& t = *transaction_;
    CWorkStation* station = StationOf(t);
    const Byte* printer = station != nullptr ? station->printerRecord : nullptr;
    if (printer == nullptr) return false;
    const int copies = Word(printer, kPrtCopies) > 0 ? Word(printer, kPrtCopies) : 1;
    if (Word(printer, kPrtKind) == kStandardPrinter || info.direct) {
        info.setup.min_page = info.setup.from_page = 1;
        info.setup.max_page = info.setup.to_page = copies;
        info.setup.all_pages = true;
        if (info.setup.printer.empty()) info.setup.printer = printer::default_printer();
        info.showDialog = printer[kPrtDialog] != 0 && !info.direct && !info.preview;
        if (info.showDialog && host_ && !host_->AskPrint(info.setup)) return false;
        return ui::CheckPrintSetup(info.setup).empty();
    }
    for (int copy = 0; copy < copies; ++copy) {
        CReceiptReport report(station, t.batch, &t);
        t.MakeCurrent();
        if (!report.PrintToSerialPrinter()) break;
    }
    return false;
}

void CTrxView::OnPrint(printer::PageDevice& device, int) {
    if (!transaction_) return;
    CTransaction& t = *transaction_;
    CReceiptReport report(StationOf(t), t.batch, &t);
    t.MakeCurrent();
    DevicePrintSurface surface(device);
    SetPrintSurface(&surface);
    const printer::TextMetrics metrics = device.text_metrics();
    const int line = metrics.height + metrics.external_leading;
    const printer::PageRect area = device.printable_area();
    const int column = kColumns * metrics.average_char_width;
    ReportRect rect{std::int16_t(area.left), std::int16_t(area.top), std::int16_t(area.right),
                    std::int16_t(area.bottom)};
    for (int section = 1; report.PrintHeader(1, section, rect, line, column); ++section) {}
    for (int section = 1; rect.top + line <= rect.bottom; ++section)
        if (!report.PrintItem(1, section, rect, line, column)) break;
    report.PrintPageFooter(1, rect, line);
    // Nothing may draw on the device once this page is done with it.
    SetPrintSurface(nullptr);
}

void CTrxView::OnFilePrint(bool preview, bool direct) {
    PrintInfo info;
    info.preview = preview;
    info.direct = direct;
    if (!OnPreparePrinting(info)) return;
    std::unique_ptr<printer::PageDevice> device;
    printer::RecordingPageDevice* recorder = nullptr;
    if (preview) {
        auto owned = std::make_unique<printer::RecordingPageDevice>(info.setup.printer);
        recorder = owned.get();
        device = std::move(owned);
    } else {
        device = printer::open_page_device(info.setup.printer);
    }
    bool printed = device->start_document("Receipt");
    for (const int page : ui::PrintedPages(info.setup)) {
        if (!printed || !device->start_page()) {
            printed = false;
            break;
        }
        OnPrint(*device, page);
        printed = device->end_page();
    }
    printed = printed ? device->end_document() : (device->abort_document(), false);
    if (!printed) {
        win32::message_box({}, "Print operation failed.", "Print",
                           win32::kMbOk | win32::kMbIconWarning);
        return;
    }
    if (recorder && host_)
        host_->ShowPreview(ui::PrintPreview(recorder->documents().back().pages,
                                            recorder->printable_area()));
}

bool CTrxView::AutomaticReceipt() const {
    if (!transaction_) return false;
    const CWorkStation* station = StationOf(*transaction_);
    return station != nullptr && station->printerRecord != nullptr &&
           station->printerRecord[kPrtAutomatic] != 0;
}

}  // namespace orlen
