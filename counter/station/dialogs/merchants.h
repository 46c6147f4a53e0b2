#pragma once
// Merchant selection: the list of merchants the station serves, the choice of the current one,
// and the code of a merchant to add, whose name the engine tells.
#include <functional>
#include <string>
#include <vector>

namespace station {

class CMainFrame;

// A merchant code: four letters or digits (it names the merchant's set files).
bool IsMerchantCode(const std::string& code);

// Asks the engine for the name of the merchant of that code; false when it does not know it.
bool QueryMerchantName(CMainFrame& frame, const std::string& code, std::string& name);

// The code dialog's OK: 14013 (stay open) for a code that is not four letters or digits; after
// the engine's answer, true (OK) with the name, or false (Cancel) after message 12038 with code
// and name emptied. stayOpen tells the first case.
bool MerchantCodeOk(CMainFrame& frame, std::string& code, std::string& name, bool& stayOpen);

// After the merchant list or the current merchant changed: the list is stored, the view starts
// again and the configuration is checked (a failing check ends the program).
void ApplyMerchantChange(CMainFrame& frame);
// Commands 300-309: list entry n (1 to 10) becomes the current merchant.
void ChooseMerchantEntry(CMainFrame& frame, int n);

class MerchantSelect {
  public:
    // Mode 0: switch merchants; 1: multi-merchant mode just switched on; 2: keep the list only.
    MerchantSelect(CMainFrame& frame, int mode);

    struct Line {
        std::string name;
        std::size_t entry;  // index in the working copy
    };
    const std::vector<Line>& Lines() const { return lines_; }
    int Selected() const { return selected_; }
    const std::string& SelectedCode() const { return selectedCode_; }
    const std::string& CurrentCode() const { return currentCode_; }
    const std::string& CurrentName() const { return currentName_; }
    bool ShowCurrent() const { return showCurrent_; }
    bool RemoveEnabled() const { return !lines_.empty() && selected_ >= 0; }
    // The caption and prompt string ids of the mode (0: the template's own).
    unsigned CaptionId() const;
    unsigned PromptId() const;

    void Select(int line);
    void Remove();
    // The code dialog's result; the message shown, or 0 when the merchant was added.
    unsigned Add(const std::string& code, const std::string& name);
    // False (after its message) when the dialog stays open. endDialog runs before the request.
    bool OnOk(const std::function<void()>& endDialog);
    bool Result() const { return result_; }
    const std::string& LastAdded() const { return lastAdded_; }

  private:
    CMainFrame& frame_;
    int mode_;
    std::vector<std::string> entries_;
    std::vector<Line> lines_;
    int selected_ = -1;
    std::string selectedCode_, currentCode_, currentName_, lastAdded_;
    bool showCurrent_ = true, result_ = false;
};

}  // namespace station
