// The keyboard swipe capture over (character, tick gap) pairs, a track applied whenever one is
// completed and at the end. An applied track starts with a start character, and a track that
// completes ends with its end character; neither is longer than the capture holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shared/swipe_capture.h"

namespace {

const std::uint8_t kTrack2[16] = {';', '?', '='};
const std::uint8_t kTrack1[16] = {'%', '?', '^'};
std::uint32_t now = 0;

class Card : public orlen::SwipeTarget {
  public:
    std::string track;
    void StoreTrack(const std::uint8_t* text, std::size_t length) override {
        track.assign(reinterpret_cast<const char*>(text), length);
    }
    void ParseTrackData(const std::uint8_t*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orlen::ResetSwipeCapture();
    orlen::SetSwipeHooks({[](std::uint8_t c) -> const std::uint8_t* {
                              return c == ';' ? kTrack2 : c == '%' ? kTrack1 : nullptr;
                          },
                          [] { return now; }});
    now = 0xFFFFF000u;  // across the counter's wrap
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        now += data[i + 1] % 64;
        const int r = orlen::FeedSwipeChar(data[i]);
        if (r < 0 || r > 2) std::abort();
        if (r == 2) {
            Card card;
            orlen::ApplySwipe(&card, nullptr);
            if (card.track.size() < 2 || card.track.size() > 255 || card.track.back() != '?' ||
                (card.track[0] != ';' && card.track[0] != '%'))
                std::abort();
        }
    }
    Card card;
    orlen::ApplySwipe(&card, nullptr);
    if (card.track.size() > 255) std::abort();
    orlen::ResetSwipeCapture();
    return 0;
}
