#pragma once
// A small modeless window with one progress bar, shown while a program works through a list on
// its user-interface thread. Its owner is disabled meanwhile; each step lets pending events run
// so the screen stays alive. The bar's range and step travel in 16 bits, as the bar takes them.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/window_model.h"

namespace fwd {

inline constexpr unsigned kProgressDefaultTextId = 104;
inline constexpr int kProgressBarId = 1003;

class CProgressDlg {
  public:
    // textId 0 takes the default caption string; the string is looked up in the module's table.
    explicit CProgressDlg(unsigned textId = 0, std::string module = {});
    virtual ~CProgressDlg();
    CProgressDlg(const CProgressDlg&) = delete;
    CProgressDlg& operator=(const CProgressDlg&) = delete;

    // owner: the top-level window (the program's main window when none). 0 when the window
    // cannot be made; the owner is then as it was.
    int Create(ui::Window* owner);
    void SetRange(std::int32_t lower, std::int32_t upper);
    int SetStep(std::int32_t step);
    // Lets pending events run, then steps; the position before the step.
    int StepIt();
    void PumpMessages();
    void DestroyWindow();

    bool IsCreated() const { return created_; }
    int Position() const { return position_; }
    int RangeLower() const { return lower_ & 0xFFFF; }
    int RangeUpper() const { return upper_ & 0xFFFF; }
    const std::string& Caption() const { return caption_; }
    unsigned TextId() const { return textId_; }

  protected:
    // The toolkit's part: make and remove the window, show the bar, run pending events.
    virtual bool CreateWindow() { return true; }
    virtual void RemoveWindow() {}
    virtual void ShowBar() {}
    virtual void Pump() {}

  private:
    void OnInitDialog();

    std::string module_;
    unsigned textId_;
    std::int32_t lower_ = 0, upper_ = 100, step_ = 10;
    bool ownerDisabled_ = false;
    ui::Window* owner_ = nullptr;
    bool created_ = false;
    int position_ = 0;
    std::string caption_;
};

}  // namespace fwd
