#pragma once
// The server's property sheet: seven pages in tab order over one admin connection, the restart
// and connected flags, and the ids the server gave the stores created on the Stores page.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "server_list.h"
#include "sheet/admin_page.h"
#include "sheet/posports_page.h"
#include "sheet/security_page.h"
#include "sheet/server_pages.h"
#include "sheet/stores_page.h"

namespace fwd {

class CAdminSheet : public ui::CPropertySheet {
  public:
    static constexpr int kDatabase = 0, kStores = 1, kPosports = 2, kServer = 3, kStorage = 4,
                         kPipe = 5, kSecurity = 6;
    static constexpr const char* kTabs[] = {"Database", "Stores",       "POS-Ports", "Server",
                                            "Storage",  "Payment Pipe", "Security"};

    CAdminSheet(const std::string& title, CAdminConnection& connection, StoreNames storeNames);
    CAdminSheet(const CAdminSheet&) = delete;
    CAdminSheet& operator=(const CAdminSheet&) = delete;

    CAdminConnection& connection;
    // Kept current by the Stores page; read by the POS-Ports and Security pages.
    StoreNames storeNames;
    // Runs one of the sheet's dialogs modally: true on OK. Set by the window (or a test).
    std::function<bool(CAdminDialog&)> runDialog;

    CDatabasePage database;
    CStoresPage stores;
    CPosportsPage posports;
    CServerPage server;
    CDatabaseStoragePage storage;
    CPaymentPipePage pipe;
    CSecurityPage security;

    bool connected = true, restart = false;

    // Shows a tab (opening its page the first time); false when the page left refused or the
    // sheet has ended.
    bool ShowTab(int index);
    // OK pressed: true when the sheet closes with OK.
    bool Ok();
    void Cancel() { ended_ = true; }
    bool Ended() const { return ended_; }
    SheetResult Result() const { return {ok_, restart, connected}; }

    // A lost connection while a page fills: the message, and the sheet ends cancelled.
    void ConnectionLost();
    // Provisional store ids start at the server's slot count, read by the Stores page.
    void ProvisionalFrom(std::int32_t first) { firstProvisional_ = first; }
    // Stores created on apply: the id the server answered for a provisional one.
    void StoreCreated(std::int32_t provisional, std::int32_t answered) {
        storeIds_[provisional] = answered;
    }
    // The id to write for a store id of this sheet; -1 for a new store removed before it was
    // created (its provisional id may now be another store's).
    std::int32_t ServerStoreId(std::int32_t id) const {
        const auto it = storeIds_.find(id);
        if (it != storeIds_.end()) return it->second;
        return firstProvisional_ >= 0 && id >= firstProvisional_ ? -1 : id;
    }
    bool AnyProvisionalId() const { return firstProvisional_ >= 0; }
    bool RunDialog(CAdminDialog& dialog) { return runDialog && runDialog(dialog); }

  private:
    std::map<std::int32_t, std::int32_t> storeIds_;
    std::int32_t firstProvisional_ = -1;
    bool ended_ = false, ok_ = false;
};

}  // namespace fwd
