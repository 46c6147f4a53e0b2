// Purchase-card line items: the list's two layouts, the record line of an item ("P0" Visa,
// "P1" MasterCard), sending them one request each and loading stored lines back.
#include "form/form_view.h"
#include "shell/main_frame.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_ui.h"

namespace station {
namespace {

constexpr unsigned kVisaTitles[kVisaColumns] = {15029, 15031, 15032, 15033, 15034, 15035,
                                                15042, 15030, 15038, 15043, 0,     0};
constexpr unsigned kMasterCardTitles[kMasterCardColumns] = {15029, 15031, 15032, 15033,
                                                            11575, 15037, 15038};

}  // namespace

void TransactionFormView::SetupLineItemColumns(bool visa) {
    LineItemList& list = m_lineItems;
    const int unit = list.width / (visa ? 9 : 7);
    list.rows.clear();
    const std::size_t wanted = visa ? kVisaColumns : kMasterCardColumns;
    if (list.titles.size() == wanted) return;
    list.titles.clear();
    list.widths.clear();
    for (std::size_t i = 0; i < wanted; ++i) {
        const unsigned id = visa ? kVisaTitles[i] : kMasterCardTitles[i];
        list.titles.push_back(id ? S(id) : std::string());
        list.widths.push_back(visa && (i == 5 || i == 10 || i == 11) ? 0 : unit);
    }
}

std::string TransactionFormView::GetLineItemRecord(int n) const {
    if (m_lineItems.rows.empty() || n < 0 || n >= LineItemCount()) return {};
    if (n == 0) m_bLineItemsVisa = m_lineItems.Visa();
    return LineItemRecord(m_lineItems.rows[static_cast<std::size_t>(n)], m_bLineItemsVisa);
}

void TransactionFormView::SendLineItems() {
    CZOVgui32App* app = TheApp();
    const CMainFrame* frame = app ? app->MainFrame() : nullptr;
    if (!app || (frame && frame->Settings().m_bMultiUser) || m_lineItems.rows.empty()) return;
    StationUi* ui = app->Ui();
    if (ui) ui->SetStatusPane(S(kSendingLineItems));
    for (int n = 0; n < LineItemCount(); ++n) {
        std::string line = GetLineItemRecord(n);
        line.pop_back();
        EngineRequest request(line, kSubmitAnswerSize, nullptr);
        const int result = app->SendEngineRequest(request.block(), false);
        const std::string answer = Trimmed(request.Answer());
        if (result != 0 || answer.empty() || answer[0] != 'Y') {
            ShowMessage(kLineItemRefused);
            break;
        }
    }
    if (ui) ui->SetStatusPane(S(kQueryDone));
}

void TransactionFormView::LoadLineItems(const std::vector<std::string>& lines, bool visa) {
    SetupLineItemColumns(visa);
    for (const std::string& line : lines) {
        std::vector<std::string> cells(visa ? kVisaColumns : kMasterCardColumns);
        int position = 1;
        for (const LineItemColumn& c : LineItemRecordColumns(visa))
            cells[static_cast<std::size_t>(c.column)] = Trimmed(GetQuotedField(line, position++));
        m_lineItems.rows.push_back(std::move(cells));
    }
    if (!lines.empty()) ShowLineItems(true);
}

void TransactionFormView::ShowLineItems(bool show) {
    m_lineItems.visible = m_lineItems.enabled = show;
    m_helpButton.enabled = true;
    m_listButton.enabled = false;
    m_bHelpListShown = false;
    m_creditList = {!show, !show};
}

}  // namespace station
