#include "shared/swipe_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlen {
namespace {

const std::uint8_t kTrack2[16] = {';', '?', '='};
const std::uint8_t kTrack1[16] = {'%', '?', '^'};

class Card : public SwipeTarget {
  public:
    std::string track;
    const std::uint8_t* format = nullptr;
    void StoreTrack(const std::uint8_t* text, std::size_t length) override {
        track.assign(reinterpret_cast<const char*>(text), length);
    }
    void ParseTrackData(const std::uint8_t* f) override { format = f; }
};

class Swipe : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetSwipeCapture();
        SetSwipeHooks({[](std::uint8_t c) -> const std::uint8_t* {
                           return c == ';' ? kTrack2 : c == '%' ? kTrack1 : nullptr;
                       },
                       [this] { return now; }});
    }
    void TearDown() override { ResetSwipeCapture(); }
    // One tick per character; the results of every character.
    std::string Type(const std::string& text) {
        std::string results;
        for (char c : text) {
            ++now;
            results += char('0' + FeedSwipeChar(std::uint8_t(c)));
        }
        return results;
    }
    std::uint32_t now = 1000;
};

TEST_F(Swipe, ATrackAtReaderPaceIsTakenWholeAndApplied) {
    const std::string track = ";4111111111111111=27121010000?";
    EXPECT_EQ(Type(track), std::string(track.size() - 1, '1') + "2");
    Card card;
    EXPECT_EQ(ApplySwipe(&card, nullptr), &card);
    EXPECT_EQ(card.track, track);
    EXPECT_EQ(card.format[0], ';');
    // Applied and ended: the next keystroke is the clerk's.
    now += 100;
    EXPECT_EQ(Type("5"), "0");
}

TEST_F(Swipe, LettersAreStoredUpperCased) {
    Type("%b4111^doe/j?");
    Card card;
    ApplySwipe(&card, nullptr);
    EXPECT_EQ(card.track, "%B4111^DOE/J?");
}

TEST_F(Swipe, PaceAndTrailingWindow) {
    struct Step {
        std::uint32_t gap;
        char c;
        int result;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"no start character", {{1, '4', 0}, {1, '?', 0}}},
        {"a 30-tick gap is still the reader", {{1, ';', 1}, {30, '4', 1}, {1, '?', 2}}},
        {"a 31-tick gap drops the capture, the late character passes", {{1, ';', 1}, {31, '4', 0}, {1, '4', 0}}},
        {"CR and LF after the end are swallowed, a third is not",
         {{1, ';', 1}, {1, '4', 1}, {1, '?', 2}, {31, 'x', 0}}},
        {"a lone start character, then a pause", {{1, ';', 1}, {40, 'a', 0}, {1, 'b', 0}}},
        {"a completed track not applied keeps taking until a deadline passes",
         {{1, ';', 1}, {1, '?', 2}, {1, '\r', 1}, {1, '\n', 1}, {31, 'x', 0}}},
    };
    for (const auto& c : cases) {
        ResetSwipeCapture();
        for (const Step& s : c.steps) {
            now += s.gap;
            EXPECT_EQ(FeedSwipeChar(std::uint8_t(s.c)), s.result) << c.name << " at " << s.c;
        }
    }
    // The whole track must arrive within 1200 ticks, however steady its pace.
    ResetSwipeCapture();
    EXPECT_EQ(Type(";"), "1");
    for (int i = 0; i < 40; ++i) {
        now += 30;
        ASSERT_EQ(FeedSwipeChar('1'), 1) << i;
    }
    now += 1;
    EXPECT_EQ(FeedSwipeChar('1'), 0);
}

TEST_F(Swipe, TrailingCharactersAfterAnAppliedTrack) {
    const struct {
        std::string after;  // one tick apart, right after the track was applied
        std::string results;
    } cases[] = {
        {"\r\n\r", "110"},
        // A new start character in the window starts the next track.
        {";4?", "112"},
    };
    for (const auto& c : cases) {
        ResetSwipeCapture();
        Type(";4111?");
        Card card;
        ApplySwipe(&card, nullptr);
        EXPECT_EQ(Type(c.after), c.results) << c.results;
    }
    // The window closes after 30 ticks.
    ResetSwipeCapture();
    Type(";4?");
    Card card;
    ApplySwipe(&card, nullptr);
    now += 31;
    EXPECT_EQ(FeedSwipeChar('\r'), 0);
}

TEST_F(Swipe, ATrackWithoutItsEndIsDroppedAt255) {
    std::string results = Type(";" + std::string(253, '1'));
    EXPECT_EQ(results, std::string(254, '1'));
    // The 255th character is no end character: the capture ends and that character passes on.
    EXPECT_EQ(Type("1"), "0");
    Card card;
    ApplySwipe(&card, nullptr);
    EXPECT_EQ(card.track, "");

    ResetSwipeCapture();
    Type(";" + std::string(253, '1'));
    EXPECT_EQ(Type("?"), "2");
}

TEST_F(Swipe, ApplyWithoutATransactionMakesOne) {
    Card made;
    EXPECT_EQ(ApplySwipe(nullptr, [&]() -> SwipeTarget* { return &made; }), nullptr);
    Type(";4?");
    EXPECT_EQ(ApplySwipe(nullptr, [&]() -> SwipeTarget* { return &made; }), &made);
    EXPECT_EQ(made.track, ";4?");
}

}  // namespace
}  // namespace orlen
