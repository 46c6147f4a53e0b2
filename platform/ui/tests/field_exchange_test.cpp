#include "ui/field_exchange.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ui/page_controls.h"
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

struct RealCase {
    const char* text;
    bool read;
    double value;
};

// The framework's number reader: blanks and tabs around a decimal number; a zero only when it is
// written with a leading 0.
TEST(FieldExchange, NumbersReadAsTheFrameworkReadsThem) {
    const RealCase cases[] = {
        {" 2.5 ", true, 2.5}, {"\t0.1\t", true, 0.1}, {"0", true, 0},      {"-3", true, -3},
        {"+1.5e2", true, 150}, {"1.", true, 1},       {"0.000", true, 0},   {".5", true, 0.5},
        {".0", false, 9},      {"-0", false, 9},      {"1,5", false, 9},    {"", false, 9},
        {"  ", false, 9},      {"inf", false, 9},     {"0x10", false, 9},   {"1e", false, 9},
        {"1e999", false, 9},   {"2 5", false, 9},
    };
    for (const RealCase& c : cases) {
        double value = 9;
        EXPECT_EQ(ui::ParseReal(c.text, value), c.read) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(ui::FormatReal(0.1), "0.1");
    EXPECT_EQ(ui::FormatReal(0), "0");
    EXPECT_EQ(ui::FormatReal(0.025), "0.025");
}

TEST(FieldExchange, TextLimitStopsTypingAndRefusesALongerText) {
    ui::PageControls controls;
    std::string name = "abc";
    {
        ui::CDataExchange dx = controls.Exchange(false);
        ui::DDX_Text(dx, 1004, name);
        ui::DDV_MaxChars(dx, name, 3);
    }
    controls.Type(1004, "abcdef");
    EXPECT_EQ(controls[1004].text, "abc");
    // A text set by the program is not cut; leaving the page refuses it.
    controls[1004].SetWindowText("abcd");
    Boxes boxes;
    ui::CDataExchange dx = controls.Exchange(true);
    ui::DDX_Text(dx, 1004, name);
    ui::DDV_MaxChars(dx, name, 3);
    EXPECT_TRUE(dx.Failed());
    EXPECT_EQ(dx.FailedControl(), 1004);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Please enter no more than 3 characters."});
}

TEST(FieldExchange, NumberControlsCarryChecksListsAndRadioGroups) {
    ui::PageControls controls;
    int check = 5, index = 2, radio = -1;
    {
        ui::CDataExchange dx = controls.Exchange(false);
        ui::DDX_Check(dx, 1, check);
        ui::DDX_CBIndex(dx, 2, index);
        ui::DDX_Radio(dx, 3, radio);
    }
    EXPECT_EQ(controls[1].value, 1);
    EXPECT_EQ(controls[2].value, 2);
    EXPECT_EQ(controls[3].value, -1);
    controls[1].value = 0;
    controls[3].value = 1;
    ui::CDataExchange dx = controls.Exchange(true);
    ui::DDX_Check(dx, 1, check);
    ui::DDX_Radio(dx, 3, radio);
    EXPECT_EQ(check, 0);
    EXPECT_EQ(radio, 1);
}

}  // namespace
