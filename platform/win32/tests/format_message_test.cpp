#include <gtest/gtest.h>

#include "win32/resource_module.h"

TEST(FormatMessageText, InsertsByNumber) {
    struct Case {
        const char* raw;
        const char* want;
    } cases[] = {
        {"Port %1 of %2!d! failed%3", "Port COM2 of 3 failed"},
        {"%2%1%%", "3COM2%"},
        {"%10 is past the end", " is past the end"},
        {"cut %1%0 here", "cut COM2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, win32::format_message_text(c.raw, {"COM2", "3"})) << c.raw;
}
