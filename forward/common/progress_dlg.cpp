#include "common/progress_dlg.h"

#include "win32/string_table.h"

namespace fwd {

CProgressDlg::CProgressDlg(unsigned textId, std::string module)
    : module_(std::move(module)), textId_(textId ? textId : kProgressDefaultTextId) {}

CProgressDlg::~CProgressDlg() {
    // The window's own part is gone with the derived object; only the owner is given back here.
    if (created_) {
        created_ = false;
        if (ownerDisabled_ && owner_) owner_->Enable(true);
        ownerDisabled_ = false;
    }
}

int CProgressDlg::Create(ui::Window* owner) {
    owner_ = owner;
    if (owner_ && owner_->IsEnabled()) {
        owner_->Enable(false);
        ownerDisabled_ = true;
    }
    if (!CreateWindow()) {
        if (ownerDisabled_) owner_->Enable(true);
        ownerDisabled_ = false;
        return 0;
    }
    created_ = true;
    OnInitDialog();
    return 1;
}

void CProgressDlg::OnInitDialog() {
    position_ = RangeLower();
    caption_ = win32::load_string(module_, textId_).value_or(std::string());
    ShowBar();
}

void CProgressDlg::SetRange(std::int32_t lower, std::int32_t upper) {
    lower_ = lower, upper_ = upper;
    if (created_) ShowBar();
}

int CProgressDlg::SetStep(std::int32_t step) {
    const std::int32_t previous = step_;
    step_ = step;
    if (created_) ShowBar();
    return previous & 0xFFFF;
}

int CProgressDlg::StepIt() {
    PumpMessages();
    if (!created_) return 0;
    const int previous = position_;
    position_ += static_cast<std::int16_t>(step_ & 0xFFFF);
    // The bar starts over once it passes its upper end.
    if (position_ > RangeUpper()) position_ = RangeLower() + (position_ - RangeUpper());
    ShowBar();
    return previous & 0xFFFF;
}

void CProgressDlg::PumpMessages() {
    if (created_) Pump();
}

void CProgressDlg::DestroyWindow() {
    if (ownerDisabled_ && owner_) owner_->Enable(true);
    ownerDisabled_ = false;
    if (created_) RemoveWindow();
    created_ = false;
}

}  // namespace fwd
