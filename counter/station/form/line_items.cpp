// Purchase-card line items: the list's two layouts, the record line of an item ("P0" Visa,
// "P1" MasterCard), sending them one request each and loading stored lines back.
#include "form/form_view.h"
#include "shell/main_frame.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_ui.h"

namespace station {
namespace {

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

struct Column {
    int column;
    std::size_t width;
    bool fourDecimals;
};
// Record positions 1 on, by layout.
constexpr Column kVisaRecord[] = {{7, 12, false},  {0, 26, false}, {1, 12, false},
                                  {2, 13, true},   {3, 12, false}, {4, 13, true},
                                  {11, 13, false}, {6, 5, false},  {8, 13, false}};
constexpr Column kMasterCardRecord[] = {{1, 12, false}, {0, 35, false}, {2, 5, false},
                                        {3, 3, false},  {4, 13, false}, {6, 13, false},
                                        {5, 1, false}};
constexpr unsigned kVisaTitles[kVisaColumns] = {15029, 15031, 15032, 15033, 15034, 15035,
                                                15042, 15030, 15038, 15043, 0,     0};
constexpr unsigned kMasterCardTitles[kMasterCardColumns] = {15029, 15031, 15032, 15033,
                                                            11575, 15037, 15038};

std::string FieldValue(const std::string& cell, const Column& c) {
    std::string text = Trimmed(cell).substr(0, c.width);
    if (!c.fourDecimals) return text;
    const std::size_t point = text.find('.');
    if (point == std::string::npos) {
        text += ".0000";
    } else if (point == 0) {
        text.insert(0, "0");
    } else if (text.size() - point - 1 > 4) {
        text.erase(point + 5);
    } else {
        while (text.size() - point - 1 < 4) text += '0';
    }
    if (text.size() > c.width) text = text.substr(text.size() - c.width);
    return text;
}

}  // namespace

bool LineItemList::Visa() const { return titles.size() > 4 && titles[4] == S(kVisaUnitCostTitle); }

std::string LineItemList::Cell(std::size_t row, std::size_t column) const {
    if (row >= rows.size() || column >= rows[row].size()) return {};
    return rows[row][column];
}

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
    const std::size_t row = static_cast<std::size_t>(n);
    std::vector<std::string> fields{m_bLineItemsVisa ? "P0" : "P1"};
    if (m_bLineItemsVisa)
        for (const Column& c : kVisaRecord)
            fields.push_back(
                FieldValue(m_lineItems.Cell(row, static_cast<std::size_t>(c.column)), c));
    else
        for (const Column& c : kMasterCardRecord)
            fields.push_back(
                FieldValue(m_lineItems.Cell(row, static_cast<std::size_t>(c.column)), c));
    return RequestText(fields) + "\n";
}

void TransactionFormView::SendLineItems() {
    CZOVgui32App* app = TheApp();
    const CMainFrame* frame = app ? app->MainFrame() : nullptr;
    if (!app || (frame && frame->m_bMultiUser) || m_lineItems.rows.empty()) return;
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
        if (visa)
            for (const Column& c : kVisaRecord)
                cells[static_cast<std::size_t>(c.column)] =
                    Trimmed(GetQuotedField(line, position++));
        else
            for (const Column& c : kMasterCardRecord)
                cells[static_cast<std::size_t>(c.column)] =
                    Trimmed(GetQuotedField(line, position++));
        m_lineItems.rows.push_back(std::move(cells));
    }
    if (!lines.empty()) ShowLineItemList();
}

void TransactionFormView::ShowLineItemList() {
    m_lineItems.visible = m_lineItems.enabled = true;
    m_helpButton.enabled = true;
    m_listButton.enabled = false;
    m_bHelpListShown = false;
}

}  // namespace station
