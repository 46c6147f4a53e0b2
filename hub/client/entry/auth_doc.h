#pragma once
// The document behind the batch window and its transaction windows: it owns no file, shows the
// workstation's current batch, opens transaction windows and turns a card swiped into the batch
// window into a new transaction.
#include <cstdint>
#include <string>
#include <vector>

#include "shared/hub_address.h"

namespace orlen {

class CBatch;
class CTransaction;
class CTrxView;
class CWorkStation;
class HubSocketHost;

// What the document asks of the program's windows.
class AuthDocWindows {
  public:
    virtual ~AuthDocWindows() = default;
    // A transaction frame with its view, shown; null when it cannot be made.
    virtual CTrxView* NewTransactionWindow() = 0;
    virtual void ActivateTransactionWindow(CTrxView* view) = 0;
};

class CAuthDoc {
  public:
    explicit CAuthDoc(std::string title);
    ~CAuthDoc();
    CAuthDoc(const CAuthDoc&) = delete;
    CAuthDoc& operator=(const CAuthDoc&) = delete;

    const std::string& Title() const { return title_; }
    void SetStation(CWorkStation* station, CBatch* batch) {
        station_ = station;
        batch_ = batch;
    }
    CWorkStation* Station() const { return station_; }
    CBatch* Batch() const { return batch_; }
    // Not owned; null while the program has no windows.
    void SetWindows(AuthDocWindows* windows) { windows_ = windows; }
    // Where authorizations go: the hub's address and the program that shows the line's errors.
    void SetHubLine(const HubAddress& address, HubSocketHost* host) {
        hubAddress_ = address;
        hubHost_ = host;
    }
    const HubAddress& HubLineAddress() const { return hubAddress_; }
    HubSocketHost* HubLineHost() const { return hubHost_; }

    // The user is never asked: nothing is written.
    bool CanClose() { return true; }
    void BeginViewUpdate() { ++suspended_; }
    void EndViewUpdate() {
        if (suspended_ > 0) --suspended_;
    }
    void RefreshViews() { ++refreshes_; }
    int Suspended() const { return suspended_; }
    int Refreshes() const { return refreshes_; }

    // New Transaction: a window on a new transaction of the batch; null when the batch is full
    // or no window could be made.
    CTrxView* OnNewTransaction();
    bool CanNewTransaction() const;
    // The window that shows the transaction is activated, else a new one opens on a copy.
    CTrxView* OpenTransaction(const CTransaction& transaction);
    CTrxView* FindTransactionView(const CTransaction* transaction) const;
    // Offered every character of the batch window before its own handling (no transaction) and
    // of a transaction's controls (theirs); true when consumed.
    bool PreTranslateKey(unsigned char c, CTransaction* transaction);

    void AddView(CTrxView* view);
    void RemoveView(CTrxView* view);
    const std::vector<CTrxView*>& Views() const { return views_; }

  private:
    std::string title_;
    CWorkStation* station_ = nullptr;
    CBatch* batch_ = nullptr;
    AuthDocWindows* windows_ = nullptr;
    HubAddress hubAddress_;
    HubSocketHost* hubHost_ = nullptr;
    std::vector<CTrxView*> views_;
    int suspended_ = 0;
    int refreshes_ = 0;
};

// The captured track applied to the transaction (ParseTrackData), or to a new one of the
// document's workstation and batch that the caller then owns; without a capture the argument.
CTransaction* ApplySwipe(CTransaction* transaction, const CAuthDoc* document);
// The capture reads the engine's track formats and ticks.
void InstallSwipeHooks();

}  // namespace orlen
