#pragma once
// The main view's banner (the current list kind's name, in large rotated letters) and its
// animation of 18 frames, without a toolkit.
#include <string>

namespace station {

class CBannerState {
  public:
    // 0 to 3 take the kind's name; other values change nothing (false).
    bool SetBannerKind(int kind);
    int Kind() const { return kind_; }
    const std::string& Text() const { return text_; }
    // The letters' height: kind 2's long name is drawn smaller.
    int FontHeight() const { return kind_ == 2 ? 24 : 32; }

  private:
    int kind_ = -1;
    std::string text_;
};

class CAnimationState {
  public:
    static constexpr int kFrames = 18;
    explicit CAnimationState(bool haveFrames) : haveFrames_(haveFrames) {}
    // The frame a timer tick draws; -1 without frames.
    int Tick();

  private:
    bool haveFrames_;
    int counter_ = 0;
};

}  // namespace station
