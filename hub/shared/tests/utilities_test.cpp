#include "shared/utilities.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/message_box.h"

namespace orlen {
namespace {

struct Drawn {
    std::string text;
    int alignment;
};

class RecordingSurface : public PrintSurface {
  public:
    void DrawText(const std::string& text, const TextRect&, int alignment) override {
        drawn.push_back({text, alignment});
    }
    int TextWidth(const std::string& text) override { return 7 * static_cast<int>(text.size()); }
    std::vector<Drawn> drawn;
};

class RecordingUi : public UtilityUi {
  public:
    Cursor CurrentCursor() override { return cursor; }
    void SetCursor(Cursor c) override { cursor = c; }
    bool AskSaveFile(const SaveFileRequest& r, std::string& path) override {
        requests.push_back(r);
        path = "/tmp/" + r.proposed;
        return answer;
    }
    bool HasMessage() override { return waiting > 0; }
    bool RunOneMessage() override {
        --waiting;
        ++ran;
        return !ending;
    }
    bool Idle(int count) override {
        idles.push_back(count);
        return count < 1;
    }
    void PostQuit() override { ++quits; }

    Cursor cursor = Cursor::kArrow;
    std::vector<SaveFileRequest> requests;
    bool answer = true;
    int waiting = 0, ran = 0, quits = 0;
    bool ending = false;
    std::vector<int> idles;
};

class UtilitiesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetPrintSurface(&surface);
        SetUtilityUi(&ui);
        previous = win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return win32::kIdOk;
        });
    }
    void TearDown() override {
        SetPrintSurface(nullptr);
        SetUtilityUi(nullptr);
        win32::set_message_box_handler(previous);
    }
    RecordingSurface surface;
    RecordingUi ui;
    std::vector<std::string> boxes;
    win32::MessageBoxHandler previous;
};

TEST_F(UtilitiesTest, TextBoxCleansItsTextAndRefusesTooLongOnes) {
    const struct {
        std::string in;
        std::string drawn;
    } cases[] = {
        {"A\r\nB", "A\r\nB"},
        {"A\rB\n", "A\r\nB"},
        {"a\tb\x01\xe9!", "a b  !"},
    };
    for (const auto& c : cases) {
        surface.drawn.clear();
        DrawTextBox(reinterpret_cast<const std::uint8_t*>(c.in.data()), static_cast<int>(c.in.size()),
                    {}, 1);
        ASSERT_EQ(surface.drawn.size(), 1u);
        EXPECT_EQ(surface.drawn[0].text, c.drawn);
        EXPECT_EQ(surface.drawn[0].alignment, 1);
    }

    surface.drawn.clear();
    const std::string longest(2016, '\r');
    DrawTextBox(reinterpret_cast<const std::uint8_t*>(longest.data()), 2016, {}, 7);
    ASSERT_EQ(surface.drawn.size(), 1u);
    EXPECT_EQ(surface.drawn[0].text.size(), kTextBoxBuffer);  // CR LF pairs up to the buffer
    EXPECT_EQ(surface.drawn[0].alignment, 0);
    EXPECT_TRUE(boxes.empty());

    const std::string tooLong(2017, 'x');
    DrawTextBox(reinterpret_cast<const std::uint8_t*>(tooLong.data()), 2017, {}, 0);
    DrawTextBox(reinterpret_cast<const std::uint8_t*>(tooLong.data()), 0, {}, 0);
    EXPECT_EQ(surface.drawn.size(), 1u);
    EXPECT_EQ(boxes, std::vector<std::string>{"Software print error - stack overflow"});

    const std::uint8_t width[] = {3, 'a', 'b', 'c'};
    EXPECT_EQ(PStrWidth(width), 21);
}

TEST_F(UtilitiesTest, AddressAndAmountTexts) {
    HubAddress address;
    address.address = htonl(0x0a000102);
    std::uint8_t out[256];
    AddressText(address, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), "10.0.1.2");
    address.SetName("Server");
    AddressText(address, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), "Server");

    char amount[16];
    FormatAmountText(12.345, amount, sizeof amount);
    EXPECT_STREQ(amount, "12.35");
    FormatAmountText(-0.5, amount, sizeof amount);
    EXPECT_STREQ(amount, "-0.50");
}

TEST_F(UtilitiesTest, BusyCursorSaveDialogAndPump) {
    ShowBusyCursor();
    EXPECT_EQ(ui.cursor, Cursor::kAppStarting);
    RestoreCursor();
    EXPECT_EQ(ui.cursor, Cursor::kArrow);

    const std::uint8_t name[] = {9, 'F', 'r', 'o', 'n', 't', '.', 'T', 'R', 'X'};
    std::string path;
    EXPECT_TRUE(AskSaveFileName(name, path));
    ASSERT_EQ(ui.requests.size(), 1u);
    EXPECT_EQ(ui.requests[0].proposed, "Front.txt");
    EXPECT_EQ(ui.requests[0].filter, "All Files (*.*)|*.*|Text Files (*.txt)|*.txt|");
    EXPECT_TRUE(ui.requests[0].overwritePrompt);
    EXPECT_EQ(path, "/tmp/Front.txt");
    ui.answer = false;
    EXPECT_FALSE(AskSaveFileName(name, path));

    ui.waiting = 2;
    EXPECT_EQ(PumpMessages(1), 1);  // the hub's engine mode: nothing runs
    EXPECT_EQ(ui.ran, 0);
    EXPECT_EQ(PumpMessages(2), 0);
    EXPECT_EQ(ui.ran, 2);
    EXPECT_EQ(ui.idles, (std::vector<int>{0, 1, 0, 1}));
    ui.waiting = 3;
    ui.ending = true;
    EXPECT_NE(PumpMessages(2), 0);
    EXPECT_EQ(ui.ran, 3);
    EXPECT_EQ(ui.quits, 1);
}

}  // namespace
}  // namespace orlen
