#include "events/event_table.h"

#include <gtest/gtest.h>

namespace {

TEST(EventTable, TextsTakeTheirStringsAndLineBreaks) {
    EXPECT_EQ(
        "A transaction was received with an invalid merchant/store number.\nMerchant Number: "
        "999999999999\nStore Number:0011\nSource IP Address: 127.0.0.1",
        fwd::FormatEventText(fwd::kEventInvalidMerchant, {"999999999999", "0011", "127.0.0.1"}));
    // A missing string leaves its place empty.
    EXPECT_EQ("Unable To Login to Database.\nReason: ",
              fwd::FormatEventText(fwd::kEventLoginFailed, {}));
    EXPECT_EQ("", fwd::FormatEventText(0xE0000001, {}));
    const auto& messages = fwd::EventMessages();
    for (std::size_t i = 1; i < messages.size(); ++i) EXPECT_LT(messages[i - 1].id, messages[i].id);
}

}  // namespace
