#include <algorithm>

#include "shell/passwords.h"
#include "station_fixture.h"

namespace station::testing {
namespace {

// The reversible form an earlier installation stored.
std::string OlderForm(std::string password) {
    std::reverse(password.begin(), password.end());
    const std::size_t n = password.size();
    for (std::size_t i = 0; i < n; ++i)
        password[i] = static_cast<char>(password[i] - static_cast<int>(n - i));
    return password;
}

using PasswordTest = StationTest;

TEST_F(PasswordTest, StoredFormIsASaltedHashThatChecksOnlyItsPassword) {
    const auto a = CFeaturePassword::Encode("Secret1");
    const auto b = CFeaturePassword::Encode("Secret1");
    ASSERT_TRUE(a && b);
    EXPECT_GT(a->size(), kMaxPasswordLength);
    EXPECT_NE(*a, *b) << "each value has its own salt";
    EXPECT_EQ(std::string::npos, a->find("Secret1"));
    const CFeaturePassword stored(*a);
    EXPECT_FALSE(stored.IsOlderForm());
    struct Case {
        std::string entered;
        int result;
    };
    for (const Case& c : std::vector<Case>{{"Secret1", 1}, {"secret1", 0}, {"Secret", 0},
                                           {"Secret12", 0}, {"", 2}})
        EXPECT_EQ(c.result, stored.Check(c.entered)) << c.entered;
    EXPECT_EQ(-1, CFeaturePassword().Check("Secret1"));
    EXPECT_EQ(-1, CFeaturePassword("   ").Check(""));
    // A damaged hashed value matches nothing.
    std::string damaged = *a;
    damaged.back() = damaged.back() == '0' ? '1' : '0';
    EXPECT_EQ(0, CFeaturePassword(damaged).Check("Secret1"));
    for (const char* refused : {"", "ab cd", "a-b", "abcdefghijklmnop"})
        EXPECT_FALSE(CFeaturePassword::Encode(refused)) << refused;
    EXPECT_TRUE(CFeaturePassword::Encode("abcdefghijklmno"));
}

TEST_F(PasswordTest, OlderFormIsAcceptedAndReplacedByTheHashedForm) {
    const std::string older = OlderForm("Secret1");
    ASSERT_EQ(7u, older.size());
    EXPECT_TRUE(CFeaturePassword(older).IsOlderForm());
    EXPECT_EQ(1, CFeaturePassword(older).Check("Secret1"));
    EXPECT_EQ(0, CFeaturePassword(older).Check("Secret"));

    const std::string section = S(11620);
    app->Profile().write_string(section, "31860", older);
    std::string shownName;
    auto prompt = [&](PasswordEntry& entry, const std::string& name) {
        shownName = name;
        return entry.OnOk(" Secret1 ").Ok();
    };
    EXPECT_TRUE(CheckStoredPassword(app->Profile(), section, "31860", "Settle", prompt));
    EXPECT_EQ("Settle", shownName);
    const std::string now = app->Profile().get_string(section, "31860");
    EXPECT_GT(now.size(), kMaxPasswordLength);
    EXPECT_EQ(1, CFeaturePassword(now).Check("Secret1"));
    // The hashed value is kept as it is on the next match.
    EXPECT_TRUE(CheckStoredPassword(app->Profile(), section, "31860", "Settle", prompt));
    EXPECT_EQ(now, app->Profile().get_string(section, "31860"));
    // The frame's command gate uses the same check.
    bool settled = false;
    app->m_bEngineReady = true;
    frame->dialogHooks[31860] = [&] { settled = true; };
    frame->passwordPrompt = prompt;
    EXPECT_TRUE(frame->OnCommand(31860));
    EXPECT_TRUE(settled);
}

TEST_F(PasswordTest, DialogChecksComeInTheirOrder) {
    const std::string stored = *CFeaturePassword::Encode("Abc1");
    struct Case {
        std::string a, b, c;
        unsigned message;
        int field;
        bool select;
    };
    // Entry: empty, case difference, match.
    for (const Case& c : std::vector<Case>{{"  ", "", "", 11591, 0, false},
                                           {"abc1", "", "", 11595, 0, true},
                                           {"Abc1", "", "", 0, 0, false}}) {
        PasswordEntry entry{stored, {}};
        const PasswordOutcome o = entry.OnOk(c.a);
        EXPECT_EQ(c.message, o.message) << c.a;
        EXPECT_EQ(c.select, o.select) << c.a;
        EXPECT_TRUE(entry.replacement.empty());
    }
    // No stored value: any entry ends with OK.
    EXPECT_TRUE(PasswordEntry{}.OnOk("x").Ok());
    for (const Case& c : std::vector<Case>{{"", "x", "", 11591, 0, false},
                                           {"ab cd", "ab cd", "", 11597, 0, true},
                                           {"ab-cd", "ab-cd", "", 11597, 0, true},
                                           {"abcd", "", "", 11592, 1, false},
                                           {"abcd", "abcD", "", 11593, 1, true},
                                           {"abcd", " abcd ", "", 0, 0, false}}) {
        CreatePassword create;
        const PasswordOutcome o = create.OnOk(c.a, c.b);
        EXPECT_EQ(c.message, o.message) << c.a << "/" << c.b;
        EXPECT_EQ(c.field, o.field) << c.a << "/" << c.b;
        EXPECT_EQ(c.select, o.select) << c.a << "/" << c.b;
        if (o.Ok()) {
            EXPECT_EQ(1, CFeaturePassword(create.stored).Check("abcd"));
        }
    }
    for (const Case& c : std::vector<Case>{{"", "n", "n", 11594, 0, true},
                                           {"abc1", "n", "n", 11594, 0, true},
                                           {"Abc1", "", "", 11591, 1, false},
                                           {"Abc1", "a-b", "a-b", 11597, 1, true},
                                           {"Abc1", "New2", "", 11592, 2, false},
                                           {"Abc1", "New2", "new2", 11593, 2, true},
                                           {"Abc1", "New2", "New2", 0, 0, false}}) {
        ChangePassword change{stored};
        const PasswordOutcome o = change.OnOk(c.a, c.b, c.c);
        EXPECT_EQ(c.message, o.message) << c.a << "/" << c.b << "/" << c.c;
        EXPECT_EQ(c.field, o.field) << c.a << "/" << c.b << "/" << c.c;
        EXPECT_EQ(c.select, o.select) << c.a << "/" << c.b << "/" << c.c;
        if (o.Ok()) {
            EXPECT_EQ(1, CFeaturePassword(change.stored).Check("New2"));
        } else {
            EXPECT_EQ(stored, change.stored);
        }
    }
}

TEST_F(PasswordTest, ApplicationPasswordAtStartUp) {
    int prompts = 0;
    auto cancel = [&](PasswordEntry&) { return ++prompts, false; };
    EXPECT_TRUE(CheckApplicationPassword(app->Profile(), cancel));
    EXPECT_EQ(0, prompts) << "nothing stored: no prompt";
    app->Profile().write_string("init", "data1", OlderForm("Open1"));
    EXPECT_FALSE(CheckApplicationPassword(app->Profile(), cancel));
    EXPECT_EQ(1, prompts);
    EXPECT_EQ(11591u, ApplicationPasswordOk(app->Profile(), " ").message);
    EXPECT_EQ(11595u, ApplicationPasswordOk(app->Profile(), "open1").message);
    EXPECT_TRUE(ApplicationPasswordOk(app->Profile(), "Open1").Ok());
    EXPECT_EQ(1, CFeaturePassword(app->Profile().get_string("init", "data1")).Check("Open1"));
    EXPECT_FALSE(CFeaturePassword(app->Profile().get_string("init", "data1")).IsOlderForm());
}

TEST_F(PasswordTest, SetupListsCommandsAndPagesAndFollowsTheStoredValue) {
    const std::vector<MenuList> menus = {
        {"&File", {{"&Settle batch...\tCtrl+S", 31860, {}}, {"", 0, {}}, {"E&xit", 57665, {}}}},
        {"&Reports",
         {{"&Print", 0, {{"&Credit...", 31810, {}}, {"&Debit", 31811, {}}, {"C&heck", 31812, {}}}},
          {"Pass&words...", 31803, {}}}},
        {"&Help", {{"&About", 57664, {}}}}};
    const std::vector<ProtectablePage> pages[3] = {{{"Sale", "C1"}, {"Refund", "C3"}}, {}, {}};
    PasswordSetup setup(app->Profile(), menus, pages);
    // Two menus (the last is left out), three list kinds, the application.
    ASSERT_EQ(6u, setup.Forms().size());
    EXPECT_EQ(S(11730) + "File", setup.Forms()[0]);
    EXPECT_EQ(S(11740) + S(13004), setup.Forms()[3]);
    EXPECT_EQ(S(11738), setup.Forms()[5]);
    EXPECT_EQ(std::vector<std::string>{"Settle batch"}, setup.Items());
    EXPECT_EQ(S(11737), setup.ItemLabel());
    setup.ChooseForm(1);
    EXPECT_EQ((std::vector<std::string>{"Print :: Credit", "Print :: Debit", "Print :: Check"}),
              setup.Items());
    EXPECT_TRUE(setup.CanCreate());
    EXPECT_FALSE(setup.CanChange() || setup.CanRemove());
    setup.ChooseItem(1);
    setup.Store(*CFeaturePassword::Encode("Rep0rt"));
    EXPECT_EQ(1, CFeaturePassword(app->Profile().get_string(S(11620), "31811")).Check("Rep0rt"));
    EXPECT_FALSE(setup.CanCreate());
    EXPECT_TRUE(setup.CanChange() && setup.CanRemove());
    setup.ChooseForm(2);
    EXPECT_EQ(S(11735), setup.ItemLabel());
    EXPECT_EQ((std::vector<std::string>{"Sale", "Refund"}), setup.Items());
    setup.ChooseForm(3);
    EXPECT_TRUE(setup.Items().empty());
    EXPECT_FALSE(setup.CanCreate() || setup.CanChange() || setup.CanRemove());
    setup.ChooseForm(5);
    EXPECT_FALSE(setup.ItemsEnabled());
    EXPECT_EQ("", setup.ItemLabel());
    EXPECT_TRUE(setup.CanCreate());
    // A removed password no longer guards its command.
    setup.ChooseForm(1);
    setup.ChooseItem(1);
    setup.Remove();
    EXPECT_TRUE(setup.CanCreate());
    int prompts = 0;
    frame->passwordPrompt = [&](PasswordEntry&, const std::string&) { return ++prompts, false; };
    bool ran = false;
    app->m_bEngineReady = true;
    frame->dialogHooks[31811] = [&] { ran = true; };
    EXPECT_TRUE(frame->OnCommand(31811));
    EXPECT_TRUE(ran);
    EXPECT_EQ(0, prompts);
}

}  // namespace
}  // namespace station::testing
