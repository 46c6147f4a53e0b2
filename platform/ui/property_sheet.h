#pragma once
// A property sheet without a toolkit: pages opened on demand, and OK or Apply run the OK handler
// of every page that was opened, so a page never shown writes nothing.
#include <vector>

namespace ui {

class CPropertyPage {
  public:
    virtual ~CPropertyPage() = default;
    // Once, the first time the page is shown.
    virtual void OnInitDialog() {}
    // Each time the page is shown, after its first OnInitDialog.
    virtual void OnSetActive() {}
    // False keeps the sheet open on this page (a refused value).
    virtual bool OnOK() { return true; }
    void SetModified(bool modified = true) { modified_ = modified; }
    bool IsModified() const { return modified_; }
    bool WasOpened() const { return opened_; }

  private:
    friend class CPropertySheet;
    bool opened_ = false, modified_ = false;
};

class CPropertySheet {
  public:
    void AddPage(CPropertyPage* page) { pages_.push_back(page); }
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    CPropertyPage* GetPage(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
    int GetActiveIndex() const { return active_; }
    // Shows a page, opening it the first time.
    void SetActivePage(int index);
    // The OK handlers of the opened pages; false (with that page active) when one refuses.
    bool Apply();
    // True when the sheet closes.
    bool OnOK() { return Apply(); }

  private:
    std::vector<CPropertyPage*> pages_;
    int active_ = -1;
};

}  // namespace ui
