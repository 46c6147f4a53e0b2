#pragma once
// The server's property sheet as a wx dialog of tabs, and its four dialogs, over the sheet's
// models.
#include <map>
#include <string>

#include "server_list.h"

class wxWindow;

namespace fwd {

class CAdminSheetWindow : public AdminSheetHost {
  public:
    explicit CAdminSheetWindow(wxWindow* parent = nullptr) : parent_(parent) {}
    void SetParent(wxWindow* parent) { parent_ = parent; }
    SheetResult Show(const std::string& title, CAdminConnection& connection,
                     const std::map<int, std::string>& store_names) override;

  private:
    wxWindow* parent_;
};

}  // namespace fwd
