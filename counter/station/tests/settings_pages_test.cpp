#include "dialogs/settings_pages.h"

#include "station_fixture.h"

namespace station::testing {
namespace {

struct SettingsPagesTest : StationTest {
    struct ReceiptView : PendingView {
        bool flag = true;
        int count = -1;
        std::string message;
        void SetReceiptFlag(bool f) override { flag = f; }
        void SetReceiptCount(int c) override { count = c; }
        void SetReceiptMessage(const std::string& m) override { message = m; }
    } receiptView;
    void SetUp() override {
        StationTest::SetUp();
        frame->AttachView(&receiptView);
    }
};

TEST_F(SettingsPagesTest, SubstationChecksAndStoresTheDirectory) {
    struct Case {
        bool substation;
        std::string directory, drive;
        int number;
        unsigned message;
        std::string stored;
    };
    for (const Case& c : std::vector<Case>{{true, " D:\\REQ ", "F", 12, 0, "D:\\REQ\\"},
                                           {true, "D:\\REQ\\", "f", 1, 0, "D:\\REQ\\"},
                                           {true, "  ", "F", 12, 14010, ""},
                                           {true, "D:\\REQ", "1", 12, 14002, ""},
                                           {true, "D:\\REQ", "FG", 12, 14002, ""},
                                           {true, "D:\\REQ", "F", 0, 14011, ""},
                                           {false, "", "", 0, 0, "old"}}) {
        boxes.clear();
        frame->ChangeSettings([&](StationSettings& s) { s.m_strRequestDir = "old"; });
        CPageSubstation page(*frame);
        page.Open();
        page.substation = c.substation;
        page.directory = c.directory;
        page.drive = c.drive;
        page.number = c.number;
        page.SetModified();
        const bool left = page.OnKillActive();
        EXPECT_EQ(c.message == 0, left) << c.directory << "|" << c.drive;
        EXPECT_EQ(c.message ? std::vector<std::string>{Msg(c.message)} : std::vector<std::string>{},
                  boxes);
        if (!left) continue;
        page.OnOK();
        EXPECT_EQ(c.stored, frame->Settings().m_strRequestDir);
        EXPECT_EQ(c.substation, frame->Settings().m_bMultiUser);
    }
}

TEST_F(SettingsPagesTest, ClerksReceiptAndDevice) {
    frame->ChangeSettings([&](StationSettings& s) { s.m_arrClerks = {"Smith", "Jones"}; });
    CPageClerks clerks(*frame);
    clerks.Open();
    EXPECT_FALSE(clerks.Add("smith"));
    EXPECT_EQ(0, clerks.selected);
    EXPECT_EQ(std::vector<std::string>{Msg(11893)}, boxes);
    EXPECT_FALSE(clerks.IsModified());
    EXPECT_TRUE(clerks.Add("Brown"));
    clerks.selected = 0;
    clerks.Remove();
    clerks.OnOK();
    EXPECT_EQ((std::vector<std::string>{"Jones", "Brown"}), frame->Settings().m_arrClerks);
    EXPECT_EQ("Brown", app->Profile().get_string(S(11650), "Clerk1"));
    std::string name = "  ";
    EXPECT_FALSE(ClerkNameOk(name));
    name = " Lee ";
    EXPECT_TRUE(ClerkNameOk(name));
    EXPECT_EQ("Lee", name);

    app->Profile().write_int(S(11640), S(11635), 25);
    app->Profile().write_string(S(11640), S(11634), " " + std::string(40, 'm') + " ");
    CPageReceipt receipt(*frame);
    receipt.Open();
    EXPECT_EQ(10, receipt.count);
    EXPECT_EQ(std::string(30, 'M'), receipt.message);
    EXPECT_EQ(10, receiptView.count) << "the view gets them as soon as the page shows";
    app->Profile().write_int(S(11640), S(11635), -3);
    CPageReceipt negative(*frame);
    negative.Open();
    EXPECT_EQ(0, negative.count);
    receipt.message = "thanks";
    receipt.SetModified();
    receipt.OnOK();
    EXPECT_EQ("OFF", app->Profile().get_string(S(11640), S(11636)));
    EXPECT_EQ("THANKS", app->Profile().get_string(S(11640), S(11634)));
    EXPECT_FALSE(receiptView.flag);

    frame->ChangeSettings([&](StationSettings& s) {
        s.m_strCardReaderPort = " COM1 ";
        s.m_nCardReaderType = 5;
    });
    CPageDevice device(*frame);
    device.Open();
    EXPECT_EQ(0, device.radio);
    EXPECT_FALSE(device.PortEnabled());
    frame->ChangeSettings([&](StationSettings& s) { s.m_nCardReaderType = 1; });
    CPageDevice reader(*frame);
    reader.Open();
    EXPECT_EQ(2, reader.radio);
    reader.port = " ";
    boxes.clear();
    EXPECT_FALSE(reader.OnKillActive());
    EXPECT_EQ(std::vector<std::string>{Msg(14001)}, boxes);
}

TEST_F(SettingsPagesTest, SheetAppliesOnlyShownAndChangedPages) {
    SettingsSheet settings(*frame);
    settings.sheet.SetActivePage(0);
    settings.modes.training = true;
    settings.modes.SetModified();
    settings.sheet.SetActivePage(2);
    settings.substation.substation = true;
    settings.substation.directory = "";
    settings.substation.SetModified();
    EXPECT_FALSE(settings.sheet.SetActivePage(3)) << "the page's check keeps the user on it";
    EXPECT_EQ(2, settings.sheet.GetActiveIndex());
    EXPECT_FALSE(settings.sheet.OnOK());
    EXPECT_FALSE(frame->Settings().m_bTrainingMode);
    settings.substation.substation = false;
    EXPECT_TRUE(settings.sheet.OnOK());
    EXPECT_TRUE(frame->Settings().m_bTrainingMode);
    EXPECT_FALSE(settings.clock.WasOpened()) << "a page never shown reads nothing";

    settings.sheet.SetActivePage(5);
    const auto& samples = settings.clock.dateSamples;
    EXPECT_EQ(settings.clock.datePictures.size(), samples.size());
    EXPECT_EQ("M/d/yy", settings.clock.datePictures[0]);
    EXPECT_EQ("h:mm:ss tt", settings.clock.timePictures[0]);
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(1, std::count(samples.begin(), samples.end(), samples[i])) << samples[i];
    // Pictures that give the same sample at this hour are listed once.
    settings.clock.timeSelected = static_cast<int>(settings.clock.timePictures.size()) - 1;
    settings.clock.SetModified();
    EXPECT_TRUE(settings.sheet.OnOK());
    EXPECT_EQ(settings.clock.timePictures.back(), frame->Settings().m_strTimeFormat);
    EXPECT_EQ(0u, frame->Settings().m_strTimeFormat.find('H'));
}

}  // namespace
}  // namespace station::testing

namespace station::testing {
namespace {

TEST_F(SettingsPagesTest, AfterTheSheetTheModesAreFollowed) {
    // Multi-merchant mode switched on: a cancelled selection switches it off again.
    ModesBefore before = ModesOf(*frame);
    frame->ChangeSettings([&](StationSettings& s) { s.m_bMultiMerchant = true; });
    int asked = 0;
    AfterSettingsSheet(*frame, before, [&](bool& result) {
        ++asked;
        result = false;
        return false;
    });
    EXPECT_EQ(1, asked);
    EXPECT_FALSE(frame->Settings().m_bMultiMerchant);
    // Switched off: Cancel at the question keeps it on, and the program goes on.
    frame->ChangeSettings([&](StationSettings& s) { s.m_bMultiMerchant = true; });
    before = ModesOf(*frame);
    frame->ChangeSettings([&](StationSettings& s) { s.m_bMultiMerchant = false; });
    win32::set_message_box_handler(
        [](const win32::MessageBoxRequest&) { return win32::kIdCancel; });
    AfterSettingsSheet(*frame, before, {});
    EXPECT_TRUE(frame->Settings().m_bMultiMerchant);
    EXPECT_FALSE(ui.closed);
    win32::set_message_box_handler([](const win32::MessageBoxRequest&) { return win32::kIdOk; });
    frame->ChangeSettings([&](StationSettings& s) { s.m_bMultiMerchant = false; });
    AfterSettingsSheet(*frame, before, {});
    EXPECT_TRUE(ui.closed) << "OK ends the program after saving";
}

}  // namespace
}  // namespace station::testing
