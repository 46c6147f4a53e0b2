#pragma once
// The acquirer data dialogs without a toolkit: "Store Configuration" of template 205 (after a
// store is created) and 202 (before it goes to production). A window, or a scripted answerer,
// drives the model through its controls' ids; boxes go to the message box sink.
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace storekeep {

// 1 valid, 0 invalid (logged): present, not empty, decimal digits only.
int ValidateMerchantBIN(const char* text);
int ValidateMerchantID(const char* text);
int ValidateTerminalID(const char* text);

enum class DialogEnd { kOpen, kOk, kCancel };

class AcquirerDialog {
  public:
    static constexpr int kOk = 1, kCancel = 2, kBin = 1026, kMerchantId = 1020, kAdd = 1022,
                         kDelete = 1023;
    // template 205 or 202.
    AcquirerDialog(int template_id, std::string store, std::string acquirer);

    int TemplateId() const { return template_; }
    int TerminalEditId() const { return template_ == 205 ? 217 : 1021; }
    int ListId() const { return template_ == 205 ? 219 : 1040; }
    const std::string& Store() const { return store_; }
    const std::string& Acquirer() const { return acquirer_; }
    std::string Title() const { return "Store Configuration"; }
    std::size_t MaxLength(int id) const;

    // An edit's new text; false (text unchanged) for one that holds other than digits or is
    // longer than the edit takes.
    bool SetText(int id, const std::string& text);
    const std::string& Text(int id) const;
    // The list's selection, by position in its sorted order.
    void Select(std::set<std::size_t> positions);
    void LeaveTerminalEdit();
    // A button pressed; the dialog's end after it.
    DialogEnd Press(int id);

    bool IsEnabled(int id) const;
    int DefaultButton() const { return default_button_; }
    const std::vector<std::string>& TerminalIds() const { return ids_; }
    DialogEnd End() const { return end_; }

    // After OK.
    std::string merchant_id, bin;
    std::vector<std::string> terminal_ids;

  private:
    void UpdateOk();
    void UpdateAdd();
    DialogEnd Ok();
    DialogEnd Cancel();

    int template_;
    std::string store_, acquirer_, bin_text_, mid_text_, tid_text_;
    std::vector<std::string> ids_;
    std::set<std::size_t> selected_;
    bool ok_enabled_ = false, add_enabled_ = false;
    int default_button_ = kOk;
    DialogEnd end_ = DialogEnd::kOpen;
};

// Runs a dialog to its end: kIdOk or kIdCancel. The program's windows or an answerer install
// one; without one, every dialog is cancelled.
using AcquirerDialogRunner = std::function<int(AcquirerDialog&)>;
AcquirerDialogRunner SetAcquirerDialogRunner(AcquirerDialogRunner runner);
int RunAcquirerDialog(AcquirerDialog& dialog);

}  // namespace storekeep
