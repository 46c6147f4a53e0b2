#include <gtest/gtest.h>

#include "odbc/odbc.h"

namespace {

TEST(ConnectString, ValuesThatWouldChangeTheStringTravelInBraces) {
    const struct {
        const char* value;
        const char* quoted;
    } cases[] = {
        {"TessaroDB", "TessaroDB"}, {"", ""},       {"a;PWD=x", "{a;PWD=x}"},
        {"x}y", "{x}}y}"},          {"{x", "{{x}"}, {" lead", "{ lead}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.quoted, odbc::ConnectStringValue(c.value)) << c.value;
        // Whatever the value holds, it reads back as written and adds no key.
        const std::string text = odbc::ConnectStringItem("DSN", c.value) + ";UID=u";
        EXPECT_EQ(c.value, odbc::FindConnectValue(text, "DSN").value_or("?")) << text;
        EXPECT_EQ("u", odbc::FindConnectValue(text, "uid").value_or("?")) << text;
        EXPECT_FALSE(odbc::FindConnectValue(text, "PWD")) << text;
    }
}

TEST(ConnectString, KeysMatchWithoutCaseAndTheFirstItemCounts) {
    const std::string text = "Driver=SQLite3; database = /tmp/a.db ;junk;DATABASE=/other;Empty=";
    EXPECT_EQ("SQLite3", odbc::FindConnectValue(text, "DRIVER").value_or("?"));
    EXPECT_EQ(" /tmp/a.db ", odbc::FindConnectValue(text, "Database").value_or("?"));
    EXPECT_EQ("", odbc::FindConnectValue(text, "empty").value_or("?"));
    EXPECT_FALSE(odbc::FindConnectValue(text, "junk"));
    EXPECT_FALSE(odbc::FindConnectValue("", "DSN"));
}

}  // namespace
