#include "common/run_time_controls.h"

#include <algorithm>

namespace station {
namespace {

ControlFocusTarget& FocusTarget() {
    static ControlFocusTarget target;
    return target;
}

void Collect(ui::Window* window, std::vector<ui::Window*>& out) {
    for (ui::Window* child : window->Children()) {
        if (!child) continue;
        const bool enabled = child->IsEnabled();
        child->Enable(true);
        out.push_back(child);
        child->Enable(enabled);
        Collect(child, out);
    }
}

}  // namespace

bool CPageAccelerators::TranslateFor(ui::Window* window, const ui::Message& message) const {
    if (keys_.empty() || !window || message.message != ui::kWmKeyDown) return false;
    const auto it = keys_.find(message.wparam);
    if (it == keys_.end()) return false;
    window->Send(ui::kWmCommand, static_cast<ui::WParam>(it->second), 0);
    return true;
}

bool CPageAccelerators::ExecuteCommand(ui::WParam wparam, ui::LParam lparam) const {
    const auto it = handlers_.find(static_cast<int>(wparam & 0xFFFF));
    if (it == handlers_.end() || !it->second) return false;
    it->second(lparam);
    return true;
}

void SetControlFocusTarget(ControlFocusTarget target) { FocusTarget() = std::move(target); }

bool NotifyControlFocus(ui::Window* control) {
    return FocusTarget() && FocusTarget()(kMsgControlFocus, control) != 0;
}

bool CAccelBehaviour::PreTranslateMessage(const ui::Message& message,
                                          const std::function<bool()>& base) const {
    if (accel_ && accel_->TranslateFor(&window_, message)) return true;
    return base ? base() : false;
}

bool CAccelBehaviour::OnCommand(ui::WParam wparam, ui::LParam lparam,
                                const std::function<bool()>& base) const {
    if (accel_ && accel_->ExecuteCommand(wparam, lparam)) return true;
    return base ? base() : false;
}

bool CAccelBehaviour::OnUserMessage(unsigned message, ui::LParam lparam, ui::LResult& result) {
    if (message != kMsgPageAccelerators) return false;
    accel_ = reinterpret_cast<CPageAccelerators*>(lparam);
    result = 0;
    return true;
}

ui::LResult CRunTimeControl::Send(unsigned message, ui::WParam wparam, ui::LParam lparam) {
    ui::LResult result = 0;
    if (behaviour_.OnUserMessage(message, lparam, result)) return result;
    if (message == ui::kWmKeyDown || message == kWmSysKeyDown)
        return behaviour_.PreTranslateMessage({message, wparam, lparam}, nullptr);
    if (message == ui::kWmCommand)
        return behaviour_.OnCommand(wparam, lparam, [&] {
            baseCommands.push_back(wparam);
            return false;
        });
    return 0;
}

bool IsWindowClass(const ui::Window* window, const std::string& className) {
    return window && window->ClassName() == className;
}

bool IsEnabledWindowOfClass(const ui::Window* handle, const ui::Window* object,
                            const std::string& className) {
    return handle && object && handle->IsWindow() && object->IsWindow() && object->IsEnabled() &&
           object->ClassName() == className;
}

bool IsRadioButton(const ui::Window* w) {
    return IsEnabledWindowOfClass(w, w, kClassButton) && (w->Style() & ui::kBsRadioBit);
}
bool IsComboBox(const ui::Window* w) { return IsEnabledWindowOfClass(w, w, kClassComboBox); }
bool IsTabControl(const ui::Window* w) { return IsEnabledWindowOfClass(w, w, kClassTab); }
bool IsProgressControl(const ui::Window* w) { return IsEnabledWindowOfClass(w, w, kClassProgress); }

void CFocusOrder::Clear() {
    windows_.clear();
    current_ = 0;
}

ui::Window* CFocusOrder::GetCurrentWindow() const {
    return current_ >= 0 && current_ < GetCount() ? windows_[static_cast<std::size_t>(current_)]
                                                  : nullptr;
}

bool CFocusOrder::CollectChildren(ui::Window* window) {
    if (!window || !window->IsWindow()) return false;
    Collect(window, windows_);
    return true;
}

bool CFocusOrder::AddWindow(ui::Window* window) {
    if (!window) return false;
    windows_.push_back(window);
    return true;
}

void CFocusOrder::Append(const CFocusOrder& other) {
    windows_.insert(windows_.end(), other.windows_.begin(), other.windows_.end());
}

void CFocusOrder::SortByPosition() {
    std::stable_sort(windows_.begin(), windows_.end(), [](ui::Window* a, ui::Window* b) {
        const ui::Rect ra = a->ScreenRect(), rb = b->ScreenRect();
        return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
}

bool CFocusOrder::IsFocusStop(int index) const {
    const ui::Window* w = windows_[static_cast<std::size_t>(index)];
    if (!w || !w->IsWindow() || !w->IsEnabled() || !w->IsVisible()) return false;
    if (!(w->Style() & ui::kWsTabStop) || IsProgressControl(w)) return false;
    return !IsRadioButton(w) || w->IsChecked();
}

ui::Window* CFocusOrder::FocusTarget(ui::Window* window) {
    if (IsComboBox(window)) {
        const auto children = window->Children();
        if (!children.empty() && children.front()) return children.front();
    }
    return window;
}

ui::Window* CFocusOrder::Next() {
    const int n = GetCount();
    if (n == 0) return nullptr;
    int pos = current_;
    for (int step = 0; step < n; ++step) {
        pos = pos >= n - 1 ? 0 : pos + 1;
        if (IsFocusStop(pos)) {
            current_ = pos;
            return FocusTarget(windows_[static_cast<std::size_t>(pos)]);
        }
    }
    return nullptr;
}

ui::Window* CFocusOrder::Previous() {
    const int n = GetCount();
    if (n == 0) return nullptr;
    int pos = current_;
    for (int step = 0; step < n; ++step) {
        pos = pos <= 0 ? n - 1 : pos - 1;
        if (IsFocusStop(pos)) {
            current_ = pos;
            return FocusTarget(windows_[static_cast<std::size_t>(pos)]);
        }
    }
    return nullptr;
}

ui::Window* CFocusOrder::PreviousInGroup() {
    ui::Window* current = GetCurrentWindow();
    if (!IsRadioButton(current)) return nullptr;
    if (current->Style() & ui::kWsGroup) return current;
    for (int pos = current_ - 1; pos >= 0; --pos) {
        ui::Window* w = windows_[static_cast<std::size_t>(pos)];
        if (w && w->IsWindow() && !w->IsEnabled()) continue;
        if (!IsRadioButton(w)) return nullptr;
        current_ = pos;
        return w;
    }
    return nullptr;
}

ui::Window* CFocusOrder::NextInGroup() {
    if (!IsRadioButton(GetCurrentWindow())) return nullptr;
    for (int pos = current_ + 1; pos < GetCount(); ++pos) {
        ui::Window* w = windows_[static_cast<std::size_t>(pos)];
        if (w && w->IsWindow() && !w->IsEnabled()) continue;
        if (!IsRadioButton(w)) return nullptr;
        current_ = pos;
        return w;
    }
    return nullptr;
}

void CFocusOrder::SetCurrentByWindow(ui::Window* window) {
    if (!window) return;
    const auto it = std::find(windows_.begin(), windows_.end(), window);
    if (it == windows_.end()) return;
    current_ = static_cast<int>(it - windows_.begin());
    FocusTarget(window)->SetFocus();
}

void CFocusOrder::SetCurrentByIndex(int index) {
    if (index < 0 || index >= GetCount()) return;
    current_ = index;
    if (ui::Window* w = windows_[static_cast<std::size_t>(index)]) w->SetFocus();
}

int CFocusOrder::IndexOf(const ui::Window* window) const {
    const auto it = std::find(windows_.begin(), windows_.end(), window);
    return it == windows_.end() ? 0 : static_cast<int>(it - windows_.begin());
}

ui::Window* CFocusOrder::TakeFocusFrom(ui::Window* window) {
    if (!window) return nullptr;
    const auto it = std::find(windows_.begin(), windows_.end(), window);
    if (it != windows_.end()) current_ = static_cast<int>(it - windows_.begin());
    return FocusTarget(window);
}

}  // namespace station
