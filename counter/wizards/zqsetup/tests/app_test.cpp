// The setup program's start: command line, courses, single instance and exit statuses, and the
// wizard course whose set file the engine loads.
#include "engine_load.h"
#include "set_file_lock.h"
#include "setup_app.h"
#include "setup_editor.h"
#include "setup_fixture.h"
#include "setup_strings.h"
#include "setup_wizard.h"
#include "win32/message_box.h"

namespace zqsetup::testing {
namespace {

namespace fs = std::filesystem;

TEST(CommandLine, SwitchesAndTheSetFile) {
    struct Case {
        std::vector<std::string> words;
        std::string file;
        bool wizard, report;
        std::string printer;
    } cases[] = {
        {{}, "", false, false, ""},
        {{"SHOP.SET"}, "SHOP.SET", false, false, ""},
        {{"-w", "SHOP.SET"}, "SHOP.SET", true, false, ""},
        {{"-REP", "LPT2"}, "", false, true, "LPT2"},
        {{"-r", "COM2", "A.SET"}, "A.SET", false, true, "COM2"},
        {{"-Report", "LPT1", "-W"}, "", true, true, "LPT1"},
        {{"-REPORTS", "LPT1"}, "LPT1", false, false, ""},  // not a leading part of REPORT
        {{"-X", "B.SET"}, "B.SET", false, false, ""},
    };
    for (const auto& c : cases) {
        const SetupCommandLine line = ParseSetupCommandLine(c.words);
        EXPECT_EQ(c.file, line.setFile) << c.words.size();
        EXPECT_EQ(c.wizard, line.wizard);
        EXPECT_EQ(c.report, line.reportGiven);
        EXPECT_EQ(c.printer, line.reportPrinter);
    }
}

// Windows that run the wizard and the editor on a script.
struct ScriptedWindows : SetupWindows {
    std::function<void(SetupWizard&)> wizardCourse = [](SetupWizard& w) { w.Cancel(); };
    std::function<void(SetupEditor&)> editorCourse = [](SetupEditor&) {};
    int wizardRuns = 0, editorRuns = 0;
    bool RunWizard(CSetupApp& app, std::unique_ptr<SetupData>& data) override {
        ++wizardRuns;
        SetupWizard w(data, [&app] { return app.NewData(); });
        wizardCourse(w);
        return w.AdvancedEditor();
    }
    void RunEditor(CSetupApp& app) override {
        ++editorRuns;
        SetupEditor editor(app);
        if (editor.Open(app.Lock().Path())) editorCourse(editor);
        editor.Close();
    }
};

struct AppTest : SetupTest {
    ScriptedWindows windows;
    std::vector<std::string> boxes;
    win32::MessageBoxHandler previous;
    bool otherInstance = false;

    void SetUp() override {
        SetupTest::SetUp();
        previous = win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return win32::default_button_answer(r.style);
        });
    }
    void TearDown() override {
        win32::set_message_box_handler(previous);
        SetupTest::TearDown();
    }
    int Run(const std::vector<std::string>& words) {
        CSetupApp app(dir.string(), windows, [this](const std::string&) { return otherInstance; });
        return app.Run(words);
    }
    fs::path SetFile() const { return dir / "VANDRELL.SET"; }
    void WriteExisting() { WriteFile(SetFile(), data.WriteSetFile()); }
};

TEST_F(AppTest, AMissingSetFileWithTheWizardCancelledLeavesNoFile) {
    EXPECT_EQ(kExitDone, Run({}));
    EXPECT_EQ(1, windows.wizardRuns);
    EXPECT_EQ(0, windows.editorRuns);
    EXPECT_FALSE(fs::exists(SetFile()));
}

TEST_F(AppTest, AnExistingSetFileOpensTheEditorUnlessTheWizardIsAsked) {
    WriteExisting();
    EXPECT_EQ(kExitDone, Run({}));
    EXPECT_EQ(0, windows.wizardRuns);
    EXPECT_EQ(1, windows.editorRuns);
    EXPECT_EQ(kExitDone, Run({"-W"}));
    EXPECT_EQ(1, windows.wizardRuns);
    EXPECT_EQ(1, windows.editorRuns);
    EXPECT_TRUE(fs::exists(SetFile()));
}

TEST_F(AppTest, AReportPrinterSwitchReachesTheSavedFile) {
    WriteExisting();
    windows.editorCourse = [](SetupEditor& e) { EXPECT_TRUE(e.Save()); };
    EXPECT_EQ(kExitDone, Run({"-REP", "LPT2"}));
    SetupData back = Fresh();
    back.ReadSetFile(ReadFile(SetFile()));
    EXPECT_EQ("LPT2", back.GetFieldText(10, 4));
}

TEST_F(AppTest, ASetFileHeldElsewhereEndsAsTheOtherHolderRequires) {
    WriteExisting();
    SetFileLock held;
    ASSERT_TRUE(held.Open(SetFile().string()));
    otherInstance = true;  // another setup instance came forward
    EXPECT_EQ(224, Run({}));
    EXPECT_TRUE(boxes.empty());
    otherInstance = false;  // held by a program that is not a setup instance
    EXPECT_EQ(kExitDone, Run({}));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(FormatString(4024, "VANDRELL.SET"), boxes[0]);
    EXPECT_EQ(0, windows.editorRuns + windows.wizardRuns);
}

TEST_F(AppTest, MissingDefinitionsEndWithMinusOneAndNoNewFile) {
    fs::remove(dir / kCodeFileName);
    EXPECT_EQ(-1, Run({}));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Unable to open critical data file: " + dir.string() + "/ZQSETUP.cde", boxes[0]);
    EXPECT_FALSE(fs::exists(SetFile()));
    EXPECT_EQ(255, -1 & 0xFF);  // what the station reads
}

TEST_F(AppTest, TheWizardCourseWritesASetFileTheEngineLoads) {
    // A copy of the sample installation without its set file: credit "V", no debit or check
    // guarantee processor, merchant "CORNER SHOP".
    windows.wizardCourse = [](SetupWizard& w) {
        ASSERT_TRUE(w.Next());
        w.ChooseProcessor(Kind::kCredit, 0);
        ASSERT_TRUE(w.Next());
        ASSERT_TRUE(w.Next());  // past the introduction
        const std::map<std::string, std::string> values = {{"Merchant Number", "123456789012"},
                                                           {"Terminal Number", "87654321"}};
        for (int guard = 0; w.Page() == WizardPage::kProcessor && guard < 20; ++guard) {
            for (int s = 0; s < kScreenSlots; ++s) {
                const auto it = values.find(w.Screen()[static_cast<std::size_t>(s)].label);
                if (it != values.end()) w.Type(s, it->second);
            }
            ASSERT_TRUE(w.Next());
        }
        ASSERT_EQ(WizardPage::kMerchant, w.Page());
        w.MerchantPage().name = "CORNER SHOP";
        while (w.Page() != WizardPage::kClosed) ASSERT_TRUE(w.Next());
    };
    EXPECT_EQ(kExitDone, Run({}));
    ASSERT_TRUE(fs::exists(SetFile()));
    const EngineLoad load = LoadInEngine(ReadFile(SetFile()), {"\"UI\",\"1\"", "\"UI\",\"32\""});
    EXPECT_EQ(0, load.initResult);
    EXPECT_EQ((std::vector<std::string>{"Initializing DLL...", "DLL successfully initialized"}),
              load.notices);
    EXPECT_EQ((std::vector<std::string>{"YCORNER SHOP", "YV"}), load.answers);
}

}  // namespace
}  // namespace zqsetup::testing

namespace zqsetup::testing {
namespace {

TEST_F(AppTest, HelpOpensTheHelpFileOrSaysWhereItIsMissing) {
    ::setenv("ZOV_SHELL_OPEN", "true", 1);
    EXPECT_TRUE(OpenSetupHelp(dir.string() + "/"));
    EXPECT_TRUE(boxes.empty());
    fs::remove(dir / "SETUP.HLP");
    EXPECT_FALSE(OpenSetupHelp(dir.string() + "/"));
    ::unsetenv("ZOV_SHELL_OPEN");
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Cannot open SETUP.HLP help file.\nPlease make sure this file exists in\n'" +
                  dir.string() + "/' current working directory.",
              boxes[0]);
}

}  // namespace
}  // namespace zqsetup::testing
