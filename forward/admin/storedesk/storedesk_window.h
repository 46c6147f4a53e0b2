#pragma once
// StoreDesk's only window: the shared store list editor in its StoreDesk form, with About on
// the list's context menu (the toolkit has no system menu to carry it).
#include "common/windows/desk_windows.h"

namespace storedesk {

inline constexpr char kTitle[] = "Tessaro Store Editor";
inline constexpr int kAboutCommand = 16;

class StoreDeskWindow : public fwd::StoreListWindow {
  public:
    explicit StoreDeskWindow(wxWindow* parent = nullptr);
    void ShowAbout();
};

}  // namespace storedesk
