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

// The bitmaps of the animation window: the strip for palette displays or deeper ones, and the
// picture drawn through its mask.
inline constexpr unsigned kAnimationStripPalette = 213, kAnimationStripDeep = 131;
inline constexpr unsigned kAnimationPicture = 133, kAnimationPictureMask = 386;
inline constexpr int kAnimationFrameSide = 50;

// A display of at most 8 bits per pixel takes the palette strip.
inline unsigned StripForDepth(int bitsPerPixel, unsigned palette, unsigned deep) {
    return bitsPerPixel <= 8 ? palette : deep;
}
inline unsigned AnimationStripFor(int bitsPerPixel) {
    return StripForDepth(bitsPerPixel, kAnimationStripPalette, kAnimationStripDeep);
}

// The frame each timer tick draws, going round the strip.
class CAnimationState {
  public:
    static constexpr int kFrames = 18;
    // frames: how many the strip holds; 0: no frames (the strip could not be had).
    explicit CAnimationState(int frames) : frames_(frames) {}
    // The frame a timer tick draws; -1 without frames.
    int Tick();

  private:
    int frames_;
    int counter_ = 0;
};

}  // namespace station
