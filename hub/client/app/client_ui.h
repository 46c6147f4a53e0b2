#pragma once
// What the client's application object asks of its windows. The wx program implements it; tests
// put a recorder in its place, so the start-up and the session run without a display.
#include <cstdint>
#include <string>

namespace orlen {

class AuthDocWindows;
class CAuthDoc;
class CBatchListDialog;
class CExportBatchDlg;
class CProgramPasswordDlg;

class ClientSetupSheet;

class ClientUi {
  public:
    virtual ~ClientUi() = default;

    // The main frame (status bar, placement "Main", splash); false when it cannot be made.
    virtual bool CreateMainFrame() = 0;
    virtual bool MainFrameExists() = 0;
    // Wakes the main window's loop (the engine callback message).
    virtual void WakeMainWindow() {}

    // The setup sheet over its pages (a wizard on a first start); true unless it was cancelled.
    virtual bool RunSetupSheet(ClientSetupSheet& sheet) = 0;

    // The program password dialog, modal; true for OK. Without a display it counts as Cancel.
    virtual bool RunProgramPasswordDialog(CProgramPasswordDlg& /*dialog*/) { return false; }

    // The "Authorizing" progress window (one at most).
    virtual bool HasProgressWindow() { return false; }
    virtual void CreateProgressWindow(const std::string& /*caption*/) {}
    virtual void DestroyProgressWindow() {}
    virtual void SetProgressText(const std::string& /*text*/) {}

    // The percent window while a document or a long batch list loads.
    virtual void ShowPercentWindow(int /*low*/, int /*high*/) {}
    virtual void ClosePercentWindow() {}

    // The batch list window.
    virtual bool IsBatchListOpen() { return false; }
    virtual bool HasSelectedBatch() { return false; }
    virtual std::string SelectedBatchName() { return {}; }
    virtual void ShowBatchList() {}
    virtual void RestoreBatchList() {}
    virtual void CloseBatchList() {}
    // The open batch list window's form; null while none is open.
    virtual CBatchListDialog* BatchListForm() { return nullptr; }
    // The batch window of the document, made when it has none, brought forward; and the
    // document's batch and totals windows closed before it goes.
    virtual void ShowBatchWindow(CAuthDoc* /*document*/) {}
    virtual void CloseBatchWindows(const CAuthDoc* /*document*/) {}
    // Picks a merchant, starting at the current name; false for Cancel.
    virtual bool ChooseMerchant(std::string& /*name*/) { return false; }
    // The Export Batch dialog, modal; true for Export with the two characters taken.
    virtual bool RunExportDialog(CExportBatchDlg& /*dialog*/, std::uint8_t& /*separator*/,
                                 std::uint8_t& /*quote*/) {
        return false;
    }
    // The transaction windows of the current document; null without windows.
    virtual AuthDocWindows* DocumentWindows() { return nullptr; }
};

}  // namespace orlen
