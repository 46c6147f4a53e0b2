#include "win32/environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

TEST(EnvironmentTest, ReferencesExpandAsWindowsDoes) {
    ::setenv("ZovExpandRoot", "/srv/win", 1);
    ::unsetenv("ZOV_EXPAND_UNSET");
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"%ZovExpandRoot%\\system32", "/srv/win\\system32"},
        {"%zovexpandroot%", "/srv/win"},  // names without regard to case
        {"a%ZOV_EXPAND_UNSET%b", "a%ZOV_EXPAND_UNSET%b"},
        {"%ZOV_EXPAND_UNSET%ZovExpandRoot%", "%ZOV_EXPAND_UNSET/srv/win"},
        {"100%", "100%"},
        {"%%", "%%"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win32::expand_environment_strings(c.text), c.expanded) << c.text;

    // 1024 characters with the terminator.
    EXPECT_TRUE(win32::expand_environment_strings(std::string(1023, 'x')));
    EXPECT_FALSE(win32::expand_environment_strings(std::string(1024, 'x')));
    EXPECT_FALSE(win32::expand_environment_strings(std::string(1016, 'x') + "%ZovExpandRoot%"));
    ::unsetenv("ZovExpandRoot");
}

}  // namespace
