// What a transaction page takes from the form view it lies on: its field ids, the VAT rates and
// the customer list the view keeps.
#include "common/records.h"
#include "form/form_view.h"
#include "form/trans_entry_dlg.h"

namespace station {

CZOVgui32View* CTransEntryDlg::BaseView() const { return m_pView; }

int CTransEntryDlg::NextFieldId() {
    static int standalone = kFirstFieldId;
    return m_pView ? m_pView->m_nNextFieldId++ : standalone++;
}

void CTransEntryDlg::FillVatCombo() {
    PageField* field = FieldByCode("VA2");
    PageControl* combo = field ? Control(field->controlId) : nullptr;
    if (!combo || combo->classAtom != ui::kClassComboBox) return;
    combo->entries = m_pView ? m_pView->VatRates() : std::vector<std::string>{};
    combo->selected = combo->entries.empty() ? -1 : 0;
}

void CTransEntryDlg::FillCustomerCombo() {
    if (m_pView) m_pView->m_strCustomerList.clear();
    if (PageField* field = FieldByCode("E07")) FillCustomerDropDown(*field);
}

void CTransEntryDlg::FillCustomerDropDown(PageField& field) {
    PageControl* combo = Control(field.controlId);
    if (!combo || field.def->m_strCode != "E07") return;
    combo->entries.clear();
    if (m_pView) {
        if (m_pView->m_strCustomerList.empty() && m_pView->loadCustomerList)
            m_pView->m_strCustomerList = m_pView->loadCustomerList(m_pView->m_nCustomerCount);
        for (int i = 0; i < m_pView->m_nCustomerCount; ++i)
            combo->entries.push_back(GetQuotedField(m_pView->m_strCustomerList, i));
    }
    combo->selected = -1;
}

}  // namespace station
