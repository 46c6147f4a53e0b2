#pragma once
// The advanced set-file editor without its windows: one tab per record group, every field not
// hidden in a row, the card list of the credit-card tab, the edit being typed, and the document
// commands (open, save, new, close) on the application's data and held set file.
#include <array>
#include <memory>
#include <string>

#include "field_rows.h"
#include "setup_app.h"

namespace zqsetup {

inline constexpr int kEditorSlots = 22;
inline constexpr int kEditorTabs = 7;
inline constexpr int kCardTab = 2;
inline constexpr int kCardAll = 0;  // card list entry "ALL"

class SetupEditor {
  public:
    explicit SetupEditor(CSetupApp& app);

    // Opens a set file: at start the wizard's data is adopted; otherwise the file is locked and
    // read. False (string 4024 shown) when it cannot be opened; the document stays as it was.
    bool Open(const std::string& path);
    // A fresh document without a file (New before the wizard).
    bool New();
    // Commits the edit being typed, writes the set file (under path when given, moving the lock
    // there); false when it could not be written (the document stays modified).
    bool Save(const std::string& path = {});
    // Commits the edit and releases the data and the set file.
    void Close();

    // The tab's record (tab 2: the chosen card's), its caption.
    int TabRecord(int tab) const;
    std::string TabCaption(int tab) const;
    // The card list: "ALL" and the names of records 3-7 and 12-16.
    std::vector<std::string> CardList() const;
    int CardRecord(int card) const;

    void SelectTab(int tab);
    void SelectCard(int card);
    int Tab() const { return tab_; }
    int Card() const { return card_; }

    const std::array<FieldRow, kEditorSlots>& Rows() const { return rows_; }
    // The slot whose box takes the focus first; -1 none.
    int FirstFocus() const { return firstFocus_; }

    // The user typed into a slot's box (it has the focus), not yet committed.
    void Type(int slot, const std::string& text);
    // The box lost the focus: its text is stored. Also done before tab and card changes, open,
    // save, new and close.
    void Commit();
    // The help text of the slot's field.
    std::string Help(int slot) const;

    // After the wizard ran on the data from the editor.
    void WizardRan(bool changed);
    // Asks about unsaved changes before closing; true when the window may close.
    bool QueryClose();

    bool Modified() const { return modified_; }
    void SetModified(bool m) { modified_ = m; }
    const std::string& Path() const { return path_; }
    SetupData* Data() { return data_.get(); }

  private:
    void Show();
    void StoreAll(int position, const std::string& text);

    CSetupApp& app_;
    std::unique_ptr<SetupData> data_;
    std::string path_;
    bool modified_ = false;
    int tab_ = 0, card_ = kCardAll;
    std::array<FieldRow, kEditorSlots> rows_{};
    int firstFocus_ = -1;
    int focus_ = -1;
    std::string typed_;
};

}  // namespace zqsetup
