#include "answerer/answerer.h"
#include "fixture.h"
#include "storekeep/acquirer_dialogs.h"

namespace {

using storekeep::AcquirerDialog;
using storekeep::DialogEnd;

class DialogTest : public StoreFixture {
  protected:
    void Add(AcquirerDialog& dialog, const std::string& id) {
        ASSERT_TRUE(dialog.SetText(dialog.TerminalEditId(), id));
        dialog.Press(AcquirerDialog::kAdd);
    }
};

TEST_F(DialogTest, ValueChecksTakeDigitsOnlyAndLogWhatTheyRefuse) {
    struct Case {
        const char* text;
        int valid;
        const char* log;
    } cases[] = {{"00123", 1, nullptr},
                 {"12 34", 0, "C266254: Invalid Terminal ID passed"},
                 {"", 0, "C266254: NULL Terminal ID passed"},
                 {nullptr, 0, "C266254: NULL Terminal ID passed"},
                 {"12a", 0, "C266254: Invalid Terminal ID passed"}};
    for (const Case& c : cases) {
        EXPECT_EQ(storekeep::ValidateTerminalID(c.text), c.valid) << (c.text ? c.text : "null");
        if (c.log) {
            EXPECT_NE(Log().find(c.log), std::string::npos) << c.log;
        }
    }
    EXPECT_EQ(storekeep::ValidateMerchantBIN("x"), 0);
    EXPECT_NE(Log().find("Invalid Merchant BIN passed"), std::string::npos);
    EXPECT_EQ(storekeep::ValidateMerchantID(""), 0);
    EXPECT_NE(Log().find("NULL Merchant ID passed"), std::string::npos);
}

TEST_F(DialogTest, TheAcquirerInfoDialogWaitsForAnIdAndKeepsItsValuesOnCancelThenNo) {
    AcquirerDialog dialog(205, "s1", "VISA");
    EXPECT_FALSE(dialog.SetText(AcquirerDialog::kBin, "12a"));
    EXPECT_FALSE(dialog.SetText(AcquirerDialog::kBin, "1234567"));
    ASSERT_TRUE(dialog.SetText(AcquirerDialog::kBin, "123456"));
    ASSERT_TRUE(dialog.SetText(AcquirerDialog::kMerchantId, "42"));
    EXPECT_FALSE(dialog.IsEnabled(AcquirerDialog::kOk));
    EXPECT_FALSE(dialog.IsEnabled(AcquirerDialog::kAdd));
    EXPECT_EQ(dialog.Press(AcquirerDialog::kOk), DialogEnd::kOpen);

    Add(dialog, "002");
    Add(dialog, "001");
    ASSERT_TRUE(dialog.SetText(dialog.TerminalEditId(), "002"));
    EXPECT_FALSE(dialog.IsEnabled(AcquirerDialog::kAdd));  // already listed
    EXPECT_EQ(dialog.DefaultButton(), AcquirerDialog::kOk);
    ASSERT_TRUE(dialog.SetText(dialog.TerminalEditId(), "003"));
    EXPECT_EQ(dialog.DefaultButton(), AcquirerDialog::kAdd);
    dialog.Press(AcquirerDialog::kAdd);
    dialog.Select({2});
    dialog.Press(AcquirerDialog::kDelete);
    EXPECT_EQ(dialog.TerminalIds(), (std::vector<std::string>{"001", "002"}));
    EXPECT_TRUE(dialog.IsEnabled(AcquirerDialog::kOk));

    win32::set_message_box_handler([this](const win32::MessageBoxRequest& box) {
        boxes_.push_back(box.caption + ": " + box.text);
        return win32::kIdNo;
    });
    EXPECT_EQ(dialog.Press(AcquirerDialog::kCancel), DialogEnd::kOpen);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(boxes_[0].starts_with("Warning!: The acquirer information has to be entered"));
    EXPECT_EQ(dialog.Text(AcquirerDialog::kBin), "123456");
    EXPECT_EQ(dialog.TerminalIds().size(), 2u);

    ASSERT_EQ(dialog.Press(AcquirerDialog::kOk), DialogEnd::kOk);
    EXPECT_EQ(dialog.bin + "/" + dialog.merchant_id, "123456/42");
    EXPECT_EQ(dialog.terminal_ids, (std::vector<std::string>{"001", "002"}));
}

TEST_F(DialogTest, AnswersParseAndDriveEitherDialog) {
    answerer::Answer answer;
    std::string error;
    ASSERT_TRUE(answerer::ParseAnswer("202:bin=123456,mid=42,tid=001,002", answer, error));
    EXPECT_EQ(answer.terminal_ids, (std::vector<std::string>{"001", "002"}));
    for (const char* bad : {"203:bin=1", "202:pin=1", "202:bin=1,7"}) {
        EXPECT_FALSE(answerer::ParseAnswer(bad, answer, error)) << bad;
    }

    ASSERT_TRUE(answerer::ParseAnswer("202:bin=123456,mid=42,tid=002,001", answer, error));
    AcquirerDialog stage(202, "s1", "FirstBank");
    EXPECT_EQ(answerer::Drive(stage, answer), win32::kIdOk);
    EXPECT_EQ(stage.terminal_ids, (std::vector<std::string>{"001", "002"}));

    // One the dialog refuses (a BIN too long to type leaves OK disabled) is cancelled; the
    // 205 dialog's question takes the box's default button, Yes.
    ASSERT_TRUE(answerer::ParseAnswer("205:bin=1234567,mid=1,tid=1", answer, error));
    AcquirerDialog info(205, "s1", "VISA");
    EXPECT_EQ(answerer::Drive(info, answer), win32::kIdCancel);
    EXPECT_EQ(boxes_.size(), 1u);

    // Installed: each dialog takes the next answer of its template, none means cancel.
    auto previous = answerer::InstallAnswers({answer});
    AcquirerDialog unanswered(202, "s1", "FirstBank");
    EXPECT_EQ(storekeep::RunAcquirerDialog(unanswered), win32::kIdCancel);
    storekeep::SetAcquirerDialogRunner(previous);
}

}  // namespace
