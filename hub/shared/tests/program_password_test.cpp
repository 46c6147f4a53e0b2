#include "shared/program_password.h"

#include <gtest/gtest.h>

#include <map>

#include "win32/message_box.h"

namespace orlen {
namespace {

// The profile in memory; the dialog "typed" through a list of attempts, then Cancel.
class ScriptedUi : public ProgramPasswordUi {
  public:
    std::string ProfileValue(const std::string& entry) override {
        auto found = values.find(entry);
        return found == values.end() ? kNoProgramPassword : found->second;
    }
    bool RunPasswordDialog(CProgramPasswordDlg& dialog) override {
        ++dialogs;
        for (const std::string& attempt : attempts) {
            dialog.SetText(attempt);
            if (dialog.OnOK()) return true;
        }
        return false;
    }
    std::map<std::string, std::string> values;
    std::vector<std::string> attempts;
    int dialogs = 0;
};

class ProgramPasswordTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return win32::default_button_answer(r.style);
        });
    }
    void TearDown() override { win32::set_message_box_handler(previous_); }
    std::vector<std::string> boxes;
    win32::MessageBoxHandler previous_;
};

TEST_F(ProgramPasswordTest, NoPasswordShowsNoDialog) {
    ScriptedUi ui;
    EXPECT_TRUE(CheckProgramPassword(ui, "data3"));
    ui.values["data3"] = "password";
    EXPECT_TRUE(CheckProgramPassword(ui, "data3"));
    EXPECT_EQ(ui.dialogs, 0);
}

TEST_F(ProgramPasswordTest, AnyCaseOfTheTextPassesAndOthersStayInTheDialog) {
    ScriptedUi ui;
    ui.values["data3"] = MakeProgramPassword("abc");
    for (const char* good : {"abc", "ABC", "aBc"}) {
        ui.attempts = {good};
        EXPECT_TRUE(CheckProgramPassword(ui, "data3")) << good;
    }
    EXPECT_TRUE(boxes.empty());
    ui.attempts = {"abd", "", "aBc"};
    EXPECT_TRUE(CheckProgramPassword(ui, "data3"));
    EXPECT_EQ(boxes, (std::vector<std::string>{"Invalid password.", "Invalid password."}));
    ui.attempts = {"abd"};
    EXPECT_FALSE(CheckProgramPassword(ui, "data3")) << "then Cancel";
    // An entry of another name is another password.
    EXPECT_TRUE(CheckProgramPassword(ui, "data4"));
}

TEST_F(ProgramPasswordTest, TheStoredFormHidesTheTextAndKeepsEightCharacters) {
    const std::string value = MakeProgramPassword("abcdefgh");
    EXPECT_NE(value, kNoProgramPassword);
    EXPECT_EQ(value.find("ABC"), std::string::npos);
    EXPECT_EQ(value.rfind("pbkdf2-sha256$", 0), 0u);
    EXPECT_NE(MakeProgramPassword("abcdefgh"), value) << "a fresh salt";
    EXPECT_TRUE(ProgramPasswordMatches(value, "ABCDEFGH"));
    EXPECT_FALSE(ProgramPasswordMatches(value, "ABCDEFG"));
    ScriptedUi ui;
    CProgramPasswordDlg dialog(ui, "data3");
    dialog.SetText("abcdefghi");
    EXPECT_EQ(dialog.Text(), "abcdefgh");
}

TEST_F(ProgramPasswordTest, OnlyTheStoredFormParses) {
    const std::string good = MakeProgramPassword("x");
    ASSERT_TRUE(ParseProgramPassword(good));
    EXPECT_EQ(ParseProgramPassword(good)->salt.size(), 16u);
    const std::string salt(32, 'a'), digest(64, 'b');
    for (const std::string& bad : {
             std::string("password"),
             std::string(""),
             "pbkdf2-sha1$1000$" + salt + "$" + digest,
             "pbkdf2-sha256$0$" + salt + "$" + digest,
             "pbkdf2-sha256$99999999$" + salt + "$" + digest,
             "pbkdf2-sha256$1000$" + salt.substr(2) + "$" + digest,
             "pbkdf2-sha256$1000$" + salt + "$" + digest + "$",
             "pbkdf2-sha256$1000$" + salt + "$" + std::string(64, 'B'),
             "pbkdf2-sha256$-100$" + salt + "$" + digest,
         }) {
        EXPECT_FALSE(ParseProgramPassword(bad)) << bad;
        EXPECT_FALSE(ProgramPasswordMatches(bad, ""));
    }
    EXPECT_TRUE(ParseProgramPassword("pbkdf2-sha256$1000$" + salt + "$" + digest));
}

}  // namespace
}  // namespace orlen
