#include "sheet/admin_sheet.h"

#include "admin_dialogs.h"
#include "win32/message_box.h"

namespace fwd {

int AdminMessage(const std::string& text, unsigned style) {
    if ((style & 0xF0) == 0) style |= win32::kMbIconWarning;
    return win32::message_box(0, text, kAdminTitle, style);
}

std::string AdminFormat(const std::string& format, const std::string& value) {
    std::string text = format;
    if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
    return text;
}

void CAdminPage::OnInitDialog() {
    try {
        Fill();
    } catch (const AdminConnectionLost&) {
        sheet_.ConnectionLost();
    }
}

bool CAdminPage::OnOK() {
    try {
        Write();
    } catch (const AdminConnectionLost&) {
    }
    return true;
}

bool CAdminPage::OnListButton(int id, ui::PageEvent event, const ListButtons& ids) {
    if (event == ui::PageEvent::kActivated && id == ids.list)
        id = ids.configure, event = ui::PageEvent::kClicked;
    if (event != ui::PageEvent::kClicked) return false;
    UpdateData(true);
    if (id == ids.add)
        OnAdd();
    else if (id == ids.remove)
        OnDelete();
    else if (id == ids.configure)
        OnConfigure();
    else
        return false;
    UpdateData(false);
    return true;
}

CAdminConnection& CAdminPage::Connection() { return sheet_.connection; }

bool CAdminPage::Refuse(const std::string& text, int control) {
    AdminMessage(text);
    SetFocusControl(control);
    return false;
}

CAdminSheet::CAdminSheet(const std::string& title, CAdminConnection& connection,
                         StoreNames storeNames)
    : ui::CPropertySheet(title),
      connection(connection),
      storeNames(std::move(storeNames)),
      database(*this),
      stores(*this),
      posports(*this),
      server(*this),
      storage(*this),
      pipe(*this),
      security(*this) {
    for (ui::CPropertyPage* page : std::initializer_list<ui::CPropertyPage*>{
             &database, &stores, &posports, &server, &storage, &pipe, &security})
        AddPage(page);
}

void CAdminSheet::ConnectionLost() {
    if (ended_) return;
    AdminMessage("You are no longer connected to the server.");
    connected = false;
    ended_ = true;
}

bool CAdminSheet::ShowTab(int index) {
    if (ended_) return false;
    return SetActivePage(index) && !ended_;
}

bool CAdminSheet::Ok() {
    if (ended_ || !OnOK()) return false;
    ok_ = true;
    ended_ = true;
    return true;
}

}  // namespace fwd
