// The engine's hooks into the batch windows: the reports walk the rows, and changed batches and
// transactions reach the list and the totals.
#include "batch/batch_totals.h"
#include "batch/batch_view.h"
#include "client_app.h"
#include "client_ui.h"
#include "engine_hooks.h"
#include "host.h"
#include "setup/batch.h"
#include "shared/batch_list_window.h"

namespace orlen {

CTransaction* ClientEngineHost::NextBatchViewTransaction(void*, int advance) {
    CBatchView* view = RegisteredBatchView(app_.CurrentDocument());
    return view ? view->NextTransaction(advance) : nullptr;
}

CBatch* ClientEngineHost::NextListedBatch(int advance) {
    CBatchListDialog* form = ui_.BatchListForm();
    return form ? const_cast<CBatch*>(static_cast<const CBatch*>(form->NextListedBatch(advance))) : nullptr;
}

void ClientEngineHost::ShowBatchInList(CBatch* batch) {
    CBatchListDialog* form = ui_.BatchListForm();
    if (form == nullptr || batch == nullptr || form->UpdateBatchRow(batch)) return;
    if (batch->State() != kBatchStateDelete && form->PassesShowFilter(batch)) form->InsertBatchRow(batch);
}

void ClientEngineHost::RefreshBatchTotals() {
    // A transaction's change reaches its row before the batch's totals take it in: the labels
    // follow the batch here.
    if (CBatchView* view = RegisteredBatchView(app_.CurrentDocument())) view->RefreshLabels();
    if (CBatchTotalsView* totals = RegisteredTotalsView(app_.CurrentDocument())) totals->Refresh();
}

}  // namespace orlen

namespace orlen {

void CClientApp::UpdateBatchInList(CBatch* batch) { GetHost().ShowBatchInList(batch); }

}  // namespace orlen
