#include "common/frame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using fwd::Bytes;
using ::testing::ElementsAre;

TEST(Scrambler, ChainsEveryByteAndReverseUndoesIt) {
    EXPECT_THAT(fwd::ScrambleBuffer(Bytes{0x00}), ElementsAre(0x3C));
    EXPECT_THAT(fwd::ScrambleBuffer(Bytes{0x00, 0x00, 0x00, 0xFA}),
                ElementsAre(0x3C, 0x99, 0x3C, 0x63));
    EXPECT_TRUE(fwd::ScrambleBuffer(Bytes{}).empty());
    // A change early in the text changes every scrambled byte after it.
    const Bytes a = fwd::ScrambleBuffer(Bytes{1, 2, 3, 4}),
                b = fwd::ScrambleBuffer(Bytes{0, 2, 3, 4});
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NE(a[i], b[i]) << i;
    Bytes all;
    for (int i = 0; i < 512; ++i) all.push_back(static_cast<std::uint8_t>(i * 7));
    EXPECT_EQ(all, fwd::UnscrambleBuffer(fwd::ScrambleBuffer(all)));
}

TEST(Frame, PrefixIsTheBodyLengthBigEndian) {
    EXPECT_THAT(fwd::BuildFrame(Bytes{0x00}), ElementsAre(0, 0, 0, 1, 0x3C));
    EXPECT_THAT(fwd::BuildFrame(Bytes{}), ElementsAre(0, 0, 0, 0));
    const Bytes frame = fwd::BuildFrame(Bytes(300, 0x41));
    EXPECT_EQ(304u, frame.size());
    EXPECT_THAT(Bytes(frame.begin(), frame.begin() + 4), ElementsAre(0, 0, 1, 0x2C));
}

Bytes Stream(std::initializer_list<Bytes> bodies) {
    Bytes out;
    for (const auto& b : bodies) {
        const Bytes f = fwd::BuildFrame(b);
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

TEST(FrameReader, StreamCutAnywhereGivesTheSameBodiesInOrder) {
    const Bytes first(1000, 0x5A), second = {1, 2, 3};
    const Bytes stream = Stream({first, {}, second});
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
                              std::size_t{999}, stream.size()}) {
        fwd::FrameReader reader;
        std::vector<Bytes> got;
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            reader.Feed(std::span(stream).subspan(at, std::min(piece, stream.size() - at)));
            while (auto body = reader.Take()) got.push_back(*body);
        }
        EXPECT_FALSE(reader.refused());
        ASSERT_EQ(3u, got.size()) << "pieces of " << piece;
        EXPECT_EQ(first, got[0]);
        EXPECT_TRUE(got[1].empty());
        EXPECT_EQ(second, got[2]);
    }
}

TEST(FrameReader, HalfAFrameWaitsAndALengthAboveTheLimitIsRefused) {
    fwd::FrameReader reader;
    const Bytes frame = fwd::BuildFrame(Bytes(10, 7));
    reader.Feed(std::span(frame).first(9));
    EXPECT_FALSE(reader.Take());
    reader.Feed(std::span(frame).subspan(9));
    EXPECT_EQ(Bytes(10, 7), reader.Take());

    const Bytes too_long = {0x00, 0x00, 0x03, 0xE9, 0x41};  // 1001
    reader.Feed(too_long);
    EXPECT_TRUE(reader.refused());
    reader.Feed(fwd::BuildFrame(Bytes{1}));
    EXPECT_FALSE(reader.Take());

    fwd::FrameReader admin(fwd::kAdminBodyLimit);
    const Bytes big = fwd::BuildFrame(Bytes(fwd::kAdminBodyLimit, 1));
    admin.Feed(big);
    EXPECT_EQ(1u, admin.ready());
}

}  // namespace
