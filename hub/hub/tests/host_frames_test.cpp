// Host frames cut from the bytes a host sends, in either framing, however the bytes arrive.
#include "hostlink/host_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orlen::testing {
namespace {

struct Cut {
    std::vector<std::string> messages;
    bool lengthError = false;
};

// Fed in pieces of `step` bytes (0: all at once).
Cut Feed(bool terminated, const std::string& bytes, std::size_t step = 0) {
    CHostFrames frames(terminated);
    Cut cut;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t n = step == 0 ? bytes.size() : std::min(step, bytes.size() - at);
        frames.Append(reinterpret_cast<const std::uint8_t*>(bytes.data() + at), n);
        at += n;
        std::string message;
        for (CHostFrames::Result r; (r = frames.Next(message)) != CHostFrames::kNone;) {
            if (r == CHostFrames::kLengthError) {
                cut.lengthError = true;
                return cut;
            }
            cut.messages.push_back(message);
        }
    }
    return cut;
}

std::string B(const char* text, std::size_t n) { return std::string(text, n); }

TEST(HostFrames, LengthPrefixedFramesAtEveryCut) {
    const std::string ten = "0123456789";
    const std::string frame = B("012\xFF\x00", 5) + ten;
    struct Case {
        std::string bytes;
        std::vector<std::string> messages;
        bool lengthError;
    } const cases[] = {
        {frame, {ten}, false},
        {frame + frame, {ten, ten}, false},
        {B("004\xFF\x00"
           "AB",
           7),
         {"AB"},
         false},
        {B("002\xFF\x00", 5), {""}, false},
        {frame.substr(0, 14), {}, false},
        {B("012\x41\x00", 5) + ten, {}, true},
        {B("0X2\xFF\x00", 5) + ten, {}, true},
        {B("001\xFF\x00", 5), {}, true},
        {frame + B("012\x41\x00", 5), {ten}, true},
    };
    for (const Case& c : cases) {
        for (std::size_t step : {0, 1, 4}) {
            const Cut cut = Feed(false, c.bytes, step);
            EXPECT_EQ(cut.messages, c.messages) << c.bytes.size() << " bytes by " << step;
            EXPECT_EQ(cut.lengthError, c.lengthError) << c.bytes.size() << " bytes by " << step;
        }
    }
}

TEST(HostFrames, TerminatedFramesSkipNoiseAndWaitForBothEndBytes) {
    const std::string end = "\xFF\xFF";
    struct Case {
        std::string bytes;
        std::vector<std::string> messages;
    } const cases[] = {
        {"HELLO-WORLD" + end, {"HELLO-WORLD" + end}},
        {"HELLO" + end, {}},
        {"HELLO" + end + "HELLO-WORLD" + end + "SECOND-ONE" + end,
         {"HELLO-WORLD" + end, "SECOND-ONE" + end}},
        {"ONE-\xFF-TWO" + end, {"ONE-\xFF-TWO" + end}},
        {"HELLO-WORLD\xFF", {}},
    };
    for (const Case& c : cases) {
        for (std::size_t step : {0, 1, 3}) {
            EXPECT_EQ(Feed(true, c.bytes, step).messages, c.messages) << c.bytes << " by " << step;
        }
    }
}

}  // namespace
}  // namespace orlen::testing
