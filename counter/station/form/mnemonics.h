#pragma once
// Keyboard shortcuts made at run time: an accelerator table whose entries carry their own
// handlers, and the choice of a distinct mnemonic letter for each name of a list, avoiding the
// letters fixed labels already use, digits and punctuation.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/run_time_controls.h"
#include "ui/window_model.h"

namespace station {

inline constexpr std::uint8_t kAccelVirtKey = 0x01, kAccelShift = 0x04, kAccelControl = 0x08,
                              kAccelAlt = 0x10;

struct AccelEntry {
    std::uint8_t flags = 0;
    std::uint16_t key = 0;
    std::uint16_t command = 0;
    bool operator==(const AccelEntry&) const = default;
};
using AccelHandler = std::function<int(int commandId)>;

// Handed to the run-time controls as their page's accelerator object.
class CRuntimeAccelTable : public CPageAccelerators {
  public:
    void Create(const AccelEntry* entries, const AccelHandler* handlers, int count);
    void Destroy();
    // A key of the table sends its command to the window; FALSE without a table.
    bool Translate(ui::Window* window, const ui::Message& message) const;
    const AccelHandler* FindHandler(int commandId) const;
    bool Dispatch(int commandId) const;
    bool TranslateFor(ui::Window* window, const ui::Message& message) const override {
        return Translate(window, message);
    }
    bool ExecuteCommand(ui::WParam wparam, ui::LParam) const override {
        return Dispatch(static_cast<int>(wparam & 0xFFFF));
    }

    bool Created() const { return created_; }
    const std::vector<AccelEntry>& Entries() const { return entries_; }
    int Count() const { return count_; }

  private:
    bool created_ = false;
    std::vector<AccelEntry> entries_;
    std::vector<AccelHandler> handlers_;
    int count_ = 0;
    bool borrowed_ = true;
};

// The 42 characters no mnemonic takes: digits and punctuation.
inline constexpr const char* kExcludedMnemonicChars =
    "0123456789~`|!@#$%^&*()_-+=[]{}<>,.?;:'/\"\\";

char GetMnemonicChar(const std::string& text);
void RemoveBlanks(std::string& text);
void CompactCandidates(std::vector<std::string>& candidates);
void RemoveTakenMnemonics(const std::vector<std::string>& fixed, std::vector<std::string>& candidates);
void RemoveRepeatedChars(std::vector<std::string>& candidates);
void RemoveCharsInSet(std::vector<std::string>& candidates, const std::string& set);
bool IsCharInOtherCandidates(const std::vector<std::string>& candidates, char c, std::size_t own);
void PickMnemonics(std::vector<std::string>& candidates, std::string& chosen);
void AssignRemainingMnemonics(std::string& chosen, std::vector<std::string>& candidates);
void InsertMnemonicMarks(std::vector<std::string>& texts, const std::string& chosen);

// The names come back upper case with '&' before their letter; letters holds one character per
// name, blank for none.
void ChooseMnemonics(const std::vector<std::string>& menuTexts, std::vector<std::string>& names,
                     std::string& letters);

// The mnemonics of the shown transactions of a template list: one letter per shown name (blank
// for none), and the tab text of each shown name in its display form with '&' before its letter.
void AssignButtonMnemonics(const std::vector<std::pair<std::string, bool>>& namesShown,
                           const std::vector<std::string>& menuTexts, std::string& letters,
                           std::map<std::string, std::string>& tabTexts);

// The display form of a label or transaction name: "CUSTOMER ID" gives "Customer ID".
void FormatLabelText(std::string& text);

}  // namespace station
