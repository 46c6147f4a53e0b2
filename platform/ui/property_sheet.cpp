#include "ui/property_sheet.h"

namespace ui {

void CPropertySheet::SetActivePage(int index) {
    CPropertyPage* page = GetPage(index);
    active_ = index;
    if (!page->opened_) {
        page->opened_ = true;
        page->OnInitDialog();
    }
    page->OnSetActive();
}

bool CPropertySheet::Apply() {
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = pages_[static_cast<std::size_t>(i)];
        if (!page->opened_) continue;
        if (!page->OnOK()) {
            active_ = i;
            return false;
        }
        page->modified_ = false;
    }
    return true;
}

}  // namespace ui
