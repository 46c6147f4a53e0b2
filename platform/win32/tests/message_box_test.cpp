#include "win32/message_box.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace win32;

TEST(MessageBox, HandlerReceivesEveryBox) {
    std::vector<MessageBoxRequest> boxes;
    auto previous = set_message_box_handler([&](const MessageBoxRequest& r) {
        boxes.push_back(r);
        return kIdRetry;
    });
    EXPECT_EQ(kIdRetry, message_box(0, "text", "caption", kMbRetryCancel | kMbIconError));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("text", boxes[0].text);
    EXPECT_EQ("caption", boxes[0].caption);
    EXPECT_EQ(kMbRetryCancel | kMbIconError, boxes[0].style);
    set_message_box_handler(previous);
}

TEST(MessageBox, DefaultAnswersTheDefaultButton) {
    struct Case {
        unsigned style;
        int answer;
    } cases[] = {
        {kMbOk, kIdOk},
        {kMbYesNo, kIdYes},
        {kMbYesNo | kMbDefButton2, kIdNo},
        {kMbAbortRetryIgnore | kMbDefButton3, kIdIgnore},
        {kMbRetryCancel | kMbIconError, kIdRetry},
        {kMbOkCancel | kMbDefButton2, kIdCancel},
    };
    auto previous = set_message_box_handler(nullptr);
    testing::internal::CaptureStderr();
    for (const auto& c : cases) EXPECT_EQ(c.answer, message_box(0, "t", "c", c.style)) << c.style;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("[c] t"));
    set_message_box_handler(previous);
}

}  // namespace
