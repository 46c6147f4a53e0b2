#pragma once
// A page's controls kept in memory: texts, numbers (check boxes, lists, radio groups), the
// enabled state, a list's items and an edit's typing limit, by control id. A page model runs
// its data exchange against them; the window of the page copies them to and from its widgets,
// and tests read and set them as a user would.
#include <map>
#include <string>
#include <vector>

#include "ui/field_exchange.h"

namespace ui {

class PageControls {
  public:
    struct Control final : CEditText, CValueControl {
        std::string GetWindowText() const override { return text; }
        void SetWindowText(const std::string& t) override { text = limited(t); }
        void SetLimitText(int n) override { limit = n; }
        int GetValue() const override { return value; }
        void SetValue(int v) override { value = v; }
        // What typing leaves in the control: no more than the limit.
        std::string limited(const std::string& t) const {
            return typing && limit > 0 && int(t.size()) > limit ? t.substr(0, std::size_t(limit))
                                                                : t;
        }
        std::string text;
        int value = 0;
        bool enabled = true, visible = true;
        int limit = 0;
        bool typing = false;
        std::vector<std::string> items;
        // A selection the model asks of an edit (to -1: the end), taken by its window once.
        bool selectPending = false;
        int selectFrom = 0, selectTo = 0;
    };

    Control& operator[](int id) { return controls_[id]; }
    bool Has(int id) const { return controls_.count(id) != 0; }
    const std::map<int, Control>& All() const { return controls_; }

    // Typing into an edit: its limit holds, as the control's own would.
    void Type(int id, const std::string& text) {
        Control& c = controls_[id];
        c.typing = true;
        c.SetWindowText(text);
        c.typing = false;
    }
    void Enable(int id, bool on) { controls_[id].enabled = on; }
    void Select(int id, int from, int to) {
        Control& c = controls_[id];
        c.selectPending = true;
        c.selectFrom = from;
        c.selectTo = to;
    }
    void Show(int id, bool on) { controls_[id].visible = on; }
    bool IsVisible(int id) const {
        auto it = controls_.find(id);
        return it == controls_.end() || it->second.visible;
    }
    bool IsEnabled(int id) const {
        auto it = controls_.find(id);
        return it == controls_.end() || it->second.enabled;
    }

    // An exchange over these controls.
    CDataExchange Exchange(bool save) {
        return CDataExchange(
            save, [this](int id) -> CEditText* { return &controls_[id]; },
            [this](int id) -> CValueControl* { return &controls_[id]; });
    }

  private:
    std::map<int, Control> controls_;
};

}  // namespace ui
