#pragma once
// A property sheet without a toolkit: pages opened on demand, and OK or Apply run the OK handler
// of every page that was opened, in tab order, so a page never shown writes nothing (a sheet may
// also pass over the opened pages that were not changed). A page's controls are in
// memory (PageControls); activation shows the members in them and leaving reads them back, both
// through the page's data exchange. In wizard mode the sheet steps through its pages with Back
// and Next, and a page may turn Next into its finish text.
#include <string>
#include <vector>

#include "ui/page_controls.h"

namespace ui {

class CPropertySheet;

class CPropertyPage {
  public:
    virtual ~CPropertyPage() = default;
    // Once, the first time the page is shown, after its controls were loaded from the members.
    virtual void OnInitDialog() {}
    // False keeps the sheet open on this page (a refused value).
    virtual bool OnOK() { return true; }
    // Each time the page is shown; the framework's default loads the controls from the members
    // on every showing after the first (the first load is the opening's).
    virtual bool OnSetActive() {
        if (!firstSetActive_) return UpdateData(false);
        firstSetActive_ = false;
        return true;
    }
    // Leaving the page or closing with OK: the saving exchange; false keeps the page.
    virtual bool OnKillActive() { return UpdateData(true); }
    virtual void DoDataExchange(CDataExchange& /*dx*/) {}
    // The exchange in one direction; false when a value was refused (the focus is on it).
    bool UpdateData(bool save);
    // The first showing's work, once: the controls loaded, then OnInitDialog. The sheet does it
    // when it first shows the page.
    void Open();
    int FocusControl() const { return focus_; }

    void SetModified(bool modified = true) { modified_ = modified; }
    bool IsModified() const { return modified_; }
    bool WasOpened() const { return opened_; }
    PageControls& Controls() { return controls_; }
    // The sheet the page is in while it is shown, else null.
    CPropertySheet* Sheet() const { return sheet_; }

  protected:
    void SetFocusControl(int id) { focus_ = id; }

  private:
    friend class CPropertySheet;
    bool opened_ = false, modified_ = false;
    int focus_ = 0;
    bool firstSetActive_ = true;
    PageControls controls_;
    CPropertySheet* sheet_ = nullptr;
};

class CPropertySheet {
  public:
    explicit CPropertySheet(std::string caption = {}) : caption_(std::move(caption)) {}
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    CPropertyPage* GetPage(int index) const { return pages_.at(static_cast<std::size_t>(index)); }
    int GetActiveIndex() const { return active_; }
    CPropertyPage* GetActivePage() const { return active_ < 0 ? nullptr : GetPage(active_); }
    const std::string& Caption() const { return caption_; }
    // Shows a page, opening it the first time; false when the page shown refused to be left.
    bool SetActivePage(int index);
    // The OK handlers of the opened pages; false (with that page active) when one refuses.
    bool Apply();
    // True when the sheet closes: the shown page is left, then every opened page applies.
    bool OnOK();
    // Apply passes over the opened pages that are not modified.
    void SetApplyModifiedOnly(bool on = true) { modifiedOnly_ = on; }

    // Wizard mode: Back and Next in place of the tabs, Finish on the last page.
    void SetWizardMode() { wizard_ = true; }
    bool IsWizardMode() const { return wizard_; }
    // The text of the finish button, shown in place of Next (empty: Next is shown).
    void SetFinishText(const std::string& text) { finishText_ = text; }
    const std::string& FinishText() const { return finishText_; }
    bool Back() { return active_ > 0 && SetActivePage(active_ - 1); }
    bool Next() { return active_ + 1 < GetPageCount() && SetActivePage(active_ + 1); }

  private:
    std::string caption_;
    std::vector<CPropertyPage*> pages_;
    int active_ = -1;
    bool wizard_ = false, modifiedOnly_ = false;
    std::string finishText_;
};

}  // namespace ui
