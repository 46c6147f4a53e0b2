#include "entry/auth_doc.h"

#include <algorithm>
#include <memory>

#include "entry/trx_view.h"
#include "base/platform.h"
#include "setup/batch.h"
#include "shared/swipe_capture.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"

namespace orlen {

namespace {

class TransactionTarget : public SwipeTarget {
  public:
    explicit TransactionTarget(CTransaction* t) : t(t) {}
    void StoreTrack(const std::uint8_t* text, std::size_t length) override {
        t->SetText(txn::kTrack, txn::kTrackSlot, reinterpret_cast<const char*>(text), length);
    }
    void ParseTrackData(const std::uint8_t* format) override { t->ParseTrackData(format); }
    CTransaction* t;
};

}  // namespace

void InstallSwipeHooks() { SetSwipeHooks({FindTrackFormat, GetTicks}); }

CTransaction* ApplySwipe(CTransaction* transaction, const CAuthDoc* document) {
    TransactionTarget target(transaction);
    ApplySwipe(transaction ? &target : nullptr, [&]() -> SwipeTarget* {
        target.t = new CTransaction(document ? document->Station() : nullptr,
                                    document ? document->Batch() : nullptr);
        return &target;
    });
    return target.t;
}

CAuthDoc::CAuthDoc(std::string title) : title_(std::move(title)) { InstallSwipeHooks(); }

CAuthDoc::~CAuthDoc() {
    for (CTrxView* view : views_) view->SetHost(nullptr);
}

bool CAuthDoc::CanNewTransaction() const { return CBatch::IsModifiable(batch_); }

CTrxView* CAuthDoc::OnNewTransaction() {
    if (!CBatch::CanAddTransaction(batch_) || !windows_) return nullptr;
    CTrxView* view = windows_->NewTransactionWindow();
    if (!view) return nullptr;
    view->SetTransaction(new CTransaction(station_, batch_));
    view->UpdateFields();
    view->FocusFirstField();
    return view;
}

CTrxView* CAuthDoc::FindTransactionView(const CTransaction* transaction) const {
    for (CTrxView* view : views_) {
        const CTransaction* shown = view->Transaction();
        // New transactions all have -1: only a stored one is known by its number.
        if (shown && (shown == transaction ||
                      (transaction->recordNumber >= 0 && shown->recordNumber == transaction->recordNumber)))
            return view;
    }
    return nullptr;
}

CTrxView* CAuthDoc::OpenTransaction(const CTransaction& transaction) {
    if (CTrxView* shown = FindTransactionView(&transaction)) {
        if (windows_) windows_->ActivateTransactionWindow(shown);
        return shown;
    }
    if (!windows_) return nullptr;
    CTrxView* view = windows_->NewTransactionWindow();
    if (!view) return nullptr;
    view->SetTransaction(new CTransaction(transaction, true));
    view->UpdateFields();
    view->FocusFirstField();
    return view;
}

bool CAuthDoc::PreTranslateKey(unsigned char c, CTransaction* transaction) {
    const int r = FeedSwipeChar(c);
    if (r == 0) return false;
    const bool mayApply = CBatch::IsModifiable(batch_) && (!transaction || transaction->IsEditable());
    if (r == 2 && mayApply) {
        CTransaction* applied = ApplySwipe(transaction, this);
        if (!transaction && applied) {
            // The window shows a copy of the swiped one.
            std::unique_ptr<CTransaction> made(applied);
            made->ResolveIssuer();
            if (CTrxView* view = OpenTransaction(*made)) view->modified = true;
        }
    }
    return true;
}

void CAuthDoc::AddView(CTrxView* view) {
    if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void CAuthDoc::RemoveView(CTrxView* view) {
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

}  // namespace orlen
