#include "storekeep/acquirer_dialogs.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "storekeep/storekeep.h"
#include "win32/message_box.h"

namespace storekeep {
namespace {

int Validate(const char* text, const char* what) {
    if (!text || !*text) {
        LogStoreError(kStatusInvalidArgument, std::string("NULL ") + what + " passed");
        return 0;
    }
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') {
            LogStoreError(kStatusInvalidArgument, std::string("Invalid ") + what + " passed");
            return 0;
        }
    }
    return 1;
}

bool Digits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::mutex g_runner_mutex;
AcquirerDialogRunner g_runner;

}  // namespace

int ValidateMerchantBIN(const char* text) { return Validate(text, "Merchant BIN"); }
int ValidateMerchantID(const char* text) { return Validate(text, "Merchant ID"); }
int ValidateTerminalID(const char* text) { return Validate(text, "Terminal ID"); }

AcquirerDialog::AcquirerDialog(int template_id, std::string store, std::string acquirer)
    : template_(template_id), store_(std::move(store)), acquirer_(std::move(acquirer)) {
    if (template_ == 202) UpdateOk();
}

std::size_t AcquirerDialog::MaxLength(int id) const {
    if (id == kBin) return 6;
    if (id == kMerchantId) return 30;
    if (id == TerminalEditId()) return 48;
    return 0;
}

bool AcquirerDialog::SetText(int id, const std::string& text) {
    std::string* field = id == kBin ? &bin_text_
                         : id == kMerchantId ? &mid_text_
                         : id == TerminalEditId() ? &tid_text_
                                                  : nullptr;
    if (!field || text.size() > MaxLength(id) || !Digits(text)) return false;
    *field = text;
    if (field == &tid_text_) {
        UpdateAdd();
    } else {
        UpdateOk();
    }
    return true;
}

const std::string& AcquirerDialog::Text(int id) const {
    static const std::string kNone;
    return id == kBin ? bin_text_
           : id == kMerchantId ? mid_text_
           : id == TerminalEditId() ? tid_text_
                                    : kNone;
}

void AcquirerDialog::Select(std::set<std::size_t> positions) {
    std::erase_if(positions, [&](std::size_t p) { return p >= ids_.size(); });
    selected_ = std::move(positions);
}

void AcquirerDialog::LeaveTerminalEdit() {
    if (template_ == 202) default_button_ = kOk;
}

void AcquirerDialog::UpdateOk() {
    ok_enabled_ = !bin_text_.empty() && !mid_text_.empty() && !ids_.empty();
}

void AcquirerDialog::UpdateAdd() {
    add_enabled_ = !tid_text_.empty() && std::find(ids_.begin(), ids_.end(), tid_text_) == ids_.end();
    default_button_ = add_enabled_ ? kAdd : kOk;
}

bool AcquirerDialog::IsEnabled(int id) const {
    if (id == kOk) return ok_enabled_;
    if (id == kAdd) return add_enabled_;
    if (id == kDelete) return !selected_.empty();
    return true;
}

DialogEnd AcquirerDialog::Press(int id) {
    if (end_ != DialogEnd::kOpen || !IsEnabled(id)) return end_;
    if (id == kAdd) {
        if (ValidateTerminalID(tid_text_.c_str())) {
            ids_.insert(std::lower_bound(ids_.begin(), ids_.end(), tid_text_), tid_text_);
            selected_.clear();
            tid_text_.clear();
            UpdateAdd();
            UpdateOk();
        }
    } else if (id == kDelete) {
        for (auto it = selected_.rbegin(); it != selected_.rend(); ++it) {
            ids_.erase(ids_.begin() + static_cast<std::ptrdiff_t>(*it));
        }
        selected_.clear();
        UpdateAdd();
        UpdateOk();
    } else if (id == kOk) {
        end_ = Ok();
    } else if (id == kCancel) {
        end_ = Cancel();
    }
    return end_;
}

DialogEnd AcquirerDialog::Ok() {
    if (template_ == 205) {
        const char* problem = !ValidateMerchantBIN(bin_text_.c_str()) ? "Invalid Merchant BIN entered."
                              : !ValidateMerchantID(mid_text_.c_str()) ? "Invalid Merchant ID entered."
                              : std::any_of(ids_.begin(), ids_.end(),
                                            [](const std::string& id) {
                                                return !ValidateTerminalID(id.c_str());
                                            })
                                  ? "Invalid Terminal ID entered."
                                  : nullptr;
        if (problem) {
            win32::message_box(0, problem, "Setup Problem", win32::kMbOk | win32::kMbIconWarning);
            return DialogEnd::kOpen;
        }
    } else {
        for (const std::string& id : ids_) {
            std::string trimmed = id;
            while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) {
                trimmed.pop_back();
            }
            if (!ValidateTerminalID(trimmed.c_str())) return DialogEnd::kOpen;
        }
    }
    merchant_id = mid_text_;
    bin = bin_text_;
    terminal_ids = ids_;
    return DialogEnd::kOk;
}

DialogEnd AcquirerDialog::Cancel() {
    if (template_ == 202) return DialogEnd::kCancel;
    const int answer = win32::message_box(
        0,
        "The acquirer information has to be entered for the store. Not doing so will result in "
        "the store being removed. Do you wish to continue?",
        "Warning!", win32::kMbYesNo);
    return answer == win32::kIdYes ? DialogEnd::kCancel : DialogEnd::kOpen;
}

AcquirerDialogRunner SetAcquirerDialogRunner(AcquirerDialogRunner runner) {
    std::lock_guard lock(g_runner_mutex);
    std::swap(g_runner, runner);
    return runner;
}

int RunAcquirerDialog(AcquirerDialog& dialog) {
    AcquirerDialogRunner runner;
    {
        std::lock_guard lock(g_runner_mutex);
        runner = g_runner;
    }
    if (!runner) return win32::kIdCancel;
    return runner(dialog);
}

}  // namespace storekeep
