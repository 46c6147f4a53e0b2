#pragma once
// The VAT rate table on the screen: a thin page on CVATRateTableDlg, alone on the "Rate Table"
// sheet (command 32923) or the fourth page of the "Inventory Control" sheet.
#include <wx/window.h>

#include <functional>

class wxBookCtrlBase;

namespace station {

class CMainFrame;
class TransactionFormView;
class CZOVgui32View;

// Runs the sheet modally; OK stores the list.
void RunVatRateSheet(wxWindow* parent, TransactionFormView& view);
// Adds the page to a sheet's book when the view is the transaction form (the one that keeps the
// rate list); what the sheet's OK runs to store the list, or nothing.
std::function<void()> AddVatRatePage(wxBookCtrlBase* book, CZOVgui32View& view);
// Command 32923 of the frame opens the sheet.
void InstallVatRateHook(wxWindow* parent, CMainFrame& frame, TransactionFormView& view);

}  // namespace station
