#pragma once
// A transaction's customer receipt printed outside any view: as a print job named "Receipt" with
// one page per copy, or on the receipt printer of the serial port.
#include <functional>

#include "ui/print_setup.h"

namespace orlen {

class CTransaction;

// The print dialog the program shows (false for Cancel); none installed counts as Cancel.
using ReceiptPrintDialog = std::function<bool(ui::PrintSetup& setup)>;
void SetReceiptPrintDialog(ReceiptPrintDialog dialog);

// With `ask` the dialog chooses the printer and the copies; without it the default printer
// prints `copies` pages. No printer: "Print operation failed.  (Cannot create DC.)".
void PrintReceipt(CTransaction* transaction, int copies, bool ask);
// One receipt after the other on the serial receipt printer; copies 0 prints nothing.
void PrintReceiptToSerialPrinter(CTransaction* transaction, int copies);

}  // namespace orlen
