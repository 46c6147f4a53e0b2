#pragma once
// The VAT rate table on the screen: the "Rate Table" sheet (command 32923) holding the page
// alone, a thin window on CVATRateTableDlg.
#include <wx/window.h>

namespace station {

class CMainFrame;
class TransactionFormView;

// Runs the sheet modally; OK stores the list.
void RunVatRateSheet(wxWindow* parent, TransactionFormView& view);
// Command 32923 of the frame opens the sheet.
void InstallVatRateHook(wxWindow* parent, CMainFrame& frame, TransactionFormView& view);

}  // namespace station
