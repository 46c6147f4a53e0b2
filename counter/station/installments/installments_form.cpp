// The installments form of the main view: its two pages, the list and the file's name.
#include "installments/installment_pages.h"
#include "shell/main_frame.h"
#include "shell/station_app.h"

namespace station {

CMainFrame* CInstallmentsForm::Frame() const {
    if (frame_) return frame_;
    return TheApp() ? TheApp()->MainFrame() : nullptr;
}

void CInstallmentsForm::CreatePages() {
    if (!entry) {
        entry = std::make_unique<CInstallmentPage>(*this);
        entry->OnInitDialog();
        SetInstallmentFileName();
    }
    if (!transmit) transmit = std::make_unique<CInstallmentTransmitPage>(*this);
}

void CInstallmentsForm::SaveInstallmentFile() {
    if (!entry) return;
    if (!entry->OpenInstallmentFile()) return;
    entry->WriteInstallmentFile();
    entry->CloseInstallmentFile();
}

void CInstallmentsForm::SetInstallmentFileName() {
    if (CMainFrame* frame = Frame())
        m_bPathValid = InstallmentFileName(
            frame->Settings().m_strProgramDir, frame->Settings().m_bTrainingMode,
            frame->Settings().m_bMultiMerchant, frame->Settings().m_strMerchantId, m_strPath);
    else
        m_bPathValid = false;
    m_list.Clear();
    if (entry && entry->OpenInstallmentFile()) {
        entry->ReadInstallmentFile();
        entry->CloseInstallmentFile();
    }
    Changed();
}

void CInstallmentsForm::OnInstallmentTabChange(int tab) {
    if (tab == 1) {
        if (entry) entry->ClearForm();
        if (transmit) transmit->ResetCounters();
        m_nTab = 1;
    } else if (tab == 0) {
        m_nTab = 0;
    }
    Changed();
}

void CInstallmentsForm::OnListClick(int row) {
    if (row >= 0 && row < m_list.Count()) m_list.focused = row;
    if (entry) entry->SelectRow();
    Changed();
}

void CInstallmentsForm::OnListDblClk(int row) {
    if (row >= 0 && row < m_list.Count()) m_list.focused = row;
    if (entry) entry->EditFocusedRow();
    Changed();
}

}  // namespace station
