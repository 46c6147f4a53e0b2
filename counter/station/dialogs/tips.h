#pragma once
// The tip of the day from "tips.txt", and the texts of the About box.
#include <cstdio>
#include <string>

#include "common/banner.h"

namespace registry {
class Profile;
}

namespace station {

class CZOVgui32App;

class TipOfTheDay {
  public:
    // The file's place is kept in the profile's section "Tip"; a new modification time starts
    // the tips again from the first.
    TipOfTheDay(registry::Profile& profile, const std::string& path);
    ~TipOfTheDay();
    TipOfTheDay(const TipOfTheDay&) = delete;
    TipOfTheDay& operator=(const TipOfTheDay&) = delete;

    const std::string& Tip() const { return tip_; }
    bool NextEnabled() const { return nextEnabled_; }
    // The check box "show at start-up".
    bool StartUp() const { return startUp_; }
    void Next();
    // The dialog closes with the check box in that state.
    void Close(bool startUp);
    // Whether the tip is wanted at start-up, and the check box's state kept, without reading
    // the tips file.
    static bool WantedAtStartUp(registry::Profile& profile);
    static void StoreStartUp(registry::Profile& profile, bool startUp);

  private:
    registry::Profile& profile_;
    std::FILE* file_ = nullptr;
    std::string tip_;
    bool nextEnabled_ = true;
    bool startUp_ = false;
};

// The file's modification time as the 24-character text of asctime, without its line end.
std::string FileTimeStamp(const std::string& path);

// The About box's lines; an empty engine or item-12 line hides its control.
struct AboutTexts {
    std::string engine, program, item12;
};
// engineText, programText, item12Text: the template's texts of the three controls.
AboutTexts MakeAboutTexts(CZOVgui32App& app, const std::string& programDir,
                          const std::string& engineText, const std::string& programText,
                          const std::string& item12Text);

// The About box's animation: a strip of 24 frames of 82 by 89 pixels drawn at 13,27 every 50 ms;
// the palette strip on displays of at most 8 bits per pixel.
inline constexpr unsigned kAboutStripPalette = 215, kAboutStripDeep = 171;
inline constexpr int kAboutFrames = 24, kAboutFrameWidth = 82, kAboutFrameHeight = 89;
inline constexpr int kAboutFrameX = 13, kAboutFrameY = 27, kAboutTimerMs = 50;
inline unsigned AboutStripFor(int bitsPerPixel) {
    return StripForDepth(bitsPerPixel, kAboutStripPalette, kAboutStripDeep);
}
// The tip dialog's picture beside its heading.
inline constexpr unsigned kTipPicture = 128;

}  // namespace station
