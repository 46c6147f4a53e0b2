#include "ui/property_sheet.h"

namespace ui {

bool CPropertyPage::UpdateData(bool save) {
    CDataExchange dx = controls_.Exchange(save);
    DoDataExchange(dx);
    if (dx.Failed()) focus_ = dx.FailedControl();
    return !dx.Failed();
}

void CPropertyPage::Open() {
    if (opened_) return;
    opened_ = true;
    UpdateData(false);
    OnInitDialog();
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    page->sheet_ = this;
    pages_.push_back(page);
}

bool CPropertySheet::SetActivePage(int index) {
    CPropertyPage* page = GetPage(index);
    if (active_ >= 0 && active_ != index && !GetPage(active_)->OnKillActive()) return false;
    active_ = index;
    // Only the page shown offers a finish text.
    finishText_.clear();
    page->Open();
    page->OnSetActive();
    return true;
}

bool CPropertySheet::Apply() {
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = pages_[static_cast<std::size_t>(i)];
        if (!page->opened_ || (modifiedOnly_ && !page->modified_)) continue;
        if (!page->OnOK()) {
            active_ = i;
            return false;
        }
        page->modified_ = false;
    }
    return true;
}

bool CPropertySheet::OnOK() {
    if (CPropertyPage* page = GetActivePage(); page && !page->OnKillActive()) return false;
    return Apply();
}

}  // namespace ui
