#include "ui/field_exchange.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "win32/message_box.h"

namespace {

struct Boxes {
    Boxes() {
        win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            texts.push_back(r.text);
            return win32::kIdOk;
        });
    }
    ~Boxes() { win32::set_message_box_handler({}); }
    std::vector<std::string> texts;
};

struct PortCase {
    const char* text;
    bool saved;
    int value;
    const char* box;
};

// The port box of a store dialog: an integer from 0 to 65535.
TEST(FieldExchange, IntegerAndRangeRefuseWithTheFrameworkTexts) {
    const PortCase cases[] = {
        {"1530", true, 1530, nullptr},
        {" 0 ", true, 0, nullptr},
        {"65535", true, 65535, nullptr},
        {"", false, 7, "Please enter an integer."},
        {"15x", false, 7, "Please enter an integer."},
        {"99999999999", false, 7, "Please enter an integer."},
        {"70000", false, 70000, "Please enter an integer between 0 and 65535."},
        {"-1", false, -1, "Please enter an integer between 0 and 65535."},
    };
    for (const PortCase& c : cases) {
        Boxes boxes;
        ui::MemoryEdit port(c.text), other("x");
        std::map<int, ui::CEditText*> controls{{1007, &other}, {1008, &port}};
        ui::CDataExchange dx(true, [&](int id) { return controls[id]; });
        int value = 7;
        ui::DDX_Text(dx, 1008, value);
        ui::DDV_MinMaxInt(dx, value, 0, 65535);
        EXPECT_EQ(dx.Failed(), !c.saved) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        if (c.box) {
            EXPECT_EQ(boxes.texts, std::vector<std::string>{c.box}) << c.text;
            EXPECT_EQ(dx.FailedControl(), 1008);
        } else {
            EXPECT_TRUE(boxes.texts.empty()) << c.text;
        }
    }
}

TEST(FieldExchange, ShowingWritesTheNumber) {
    ui::MemoryEdit port;
    ui::CDataExchange dx(false, [&](int) { return &port; });
    int value = 1530;
    ui::DDX_Text(dx, 1008, value);
    ui::DDV_MinMaxInt(dx, 70000, 0, 65535);
    EXPECT_EQ(port.GetWindowText(), "1530");
    EXPECT_FALSE(dx.Failed());
}

}  // namespace
