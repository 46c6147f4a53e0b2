#include "pages/receipt_print.h"

#include <memory>

#include "report/print_report.h"
#include "setup/workstation.h"
#include "shared/device_surface.h"
#include "transaction/transaction.h"
#include "win32/message_box.h"

namespace orlen {

namespace {

ReceiptPrintDialog g_dialog;

constexpr int kMostPages = 999;

// One receipt on the page from its top: header lines, then item lines while they fit, then the
// page footer, which may ask for another round on the same page.
void PrintOnePage(CTransaction& t, printer::PageDevice& device, int lineHeight) {
    const printer::PageRect area = device.printable_area();
    ReportRect rect{0, 0, std::int16_t(area.right), std::int16_t(area.bottom)};
    CWorkStation* station = CurrentWorkStation() != nullptr ? CurrentWorkStation() : t.workStation;
    CReceiptReport report(station, t.batch, &t);
    t.MakeCurrent();
    const int column = device.text_metrics().average_char_width;
    int line = 1;
    do {
        while (report.PrintHeader(1, line++, rect, lineHeight, column)) {
        }
        while (rect.top + lineHeight <= rect.bottom &&
               report.PrintItem(1, line++, rect, lineHeight, column)) {
        }
    } while (report.PrintPageFooter(1, rect, lineHeight));
}

}  // namespace

void SetReceiptPrintDialog(ReceiptPrintDialog dialog) { g_dialog = std::move(dialog); }

void PrintReceipt(CTransaction* transaction, int copies, bool ask) {
    if (transaction == nullptr) return;
    std::unique_ptr<printer::PageDevice> device;
    if (ask) {
        ui::PrintSetup setup;
        setup.printer = printer::default_printer();
        if (!setup.printer.empty()) setup.printers.push_back(setup.printer);
        setup.min_page = setup.from_page = 1;
        setup.max_page = setup.to_page = kMostPages;
        setup.copies = copies;
        if (!g_dialog || !g_dialog(setup)) return;
        if (!setup.printer.empty()) device = printer::open_page_device(setup.printer);
        copies = setup.copies;
    } else {
        device = printer::open_default_page_device();
    }
    if (!device) {
        win32::message_box({}, "Print operation failed.  (Cannot create DC.)", "",
                           win32::kMbOk | win32::kMbIconWarning);
        return;
    }
    DevicePrintSurface surface(*device);
    SetPrintSurface(&surface);
    const printer::TextMetrics metrics = device->text_metrics();
    const int lineHeight = metrics.height + metrics.external_leading;
    bool printed = device->start_document("Receipt");
    for (int copy = 0; printed && copy < copies; ++copy) {
        printed = device->start_page();
        if (!printed) break;
        PrintOnePage(*transaction, *device, lineHeight);
        printed = device->end_page();
    }
    SetPrintSurface(nullptr);
    if (printed)
        device->end_document();
    else
        device->abort_document();
}

void PrintReceiptToSerialPrinter(CTransaction* transaction, int copies) {
    if (transaction == nullptr) return;
    CWorkStation* station =
        CurrentWorkStation() != nullptr ? CurrentWorkStation() : transaction->workStation;
    for (int copy = 0; copy < copies; ++copy) {
        CReceiptReport report(station, transaction->batch, transaction);
        transaction->MakeCurrent();
        report.PrintToSerialPrinter();
    }
}

}  // namespace orlen
