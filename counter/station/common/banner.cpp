#include "common/banner.h"

#include "shell/station_strings.h"

namespace station {

bool CBannerState::SetBannerKind(int kind) {
    constexpr unsigned kFirstKindName = 13003;
    if (kind < 0 || kind > 3) return false;
    text_ = S(kFirstKindName + static_cast<unsigned>(kind));
    kind_ = kind;
    return true;
}

int CAnimationState::Tick() {
    if (frames_ <= 0) return -1;
    if (counter_ >= frames_) counter_ = 0;
    return counter_++;
}

}  // namespace station
